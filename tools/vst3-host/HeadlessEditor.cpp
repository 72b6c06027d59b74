/*
 * Loads a plug-in as a render or scan would and asks for its editor without ever showing it. It
 * keeps empty blocks playing for about a second (20 rounds of 50 ms). Then it prints whether an
 * editor was created and how many descendant processes were still running. That count is taken
 * before the editor and the session are deleted.
 */
#include "HeadlessEditor.h"

#include "HelperProcesses.h"
#include "PluginSession.h"

#include <iostream>

namespace HeadlessEditor
{
    int run (const juce::File& bundle)
    {
        auto [session, error] = PluginSession::load (bundle);

        if (session == nullptr)
        {
            std::cerr << error << "\n";
            return 1;
        }

        auto& plugin = session->instance();
        const auto hasEditor = plugin.hasEditor();
        // createEditorIfNeeded is called only when the plug-in says it has an editor. The editor
        // is owned here, so it is deleted before the session it came from.
        std::unique_ptr<juce::AudioProcessorEditor> editor (hasEditor ? plugin.createEditorIfNeeded() : nullptr);

        // A moment for whatever the editor started to end, as blocks play on.
        for (int i = 0; i < 20; ++i)
        {
            session->processMidi ({});
            juce::Thread::sleep (50);
        }

        const auto created = editor != nullptr;
        const auto running = HelperProcesses::descendants().size();
        editor.reset();
        session.reset();

        std::cout << "headless hasEditor=" << (hasEditor ? 1 : 0) << " editor=" << (created ? 1 : 0)
                  << " children-running=" << running << std::endl;
        return 0;
    }

    const char* usage()
    {
        return "  quillarent-vst3-host headless-editor <bundle.vst3>\n"
               "      as a render or a scan with no display: asks for the editor, creates it unshown and\n"
               "      deletes it; prints how many child processes it left running\n";
    }
}
