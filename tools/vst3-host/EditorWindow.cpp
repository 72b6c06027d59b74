// The framework's X11 declarations (Linux and BSD only), for its display connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "EditorWindow.h"

#include <juce_gui_extra/juce_gui_extra.h>

#if JUCE_LINUX || JUCE_BSD
namespace
{
    // The embedding lets go of the plug-in's window for good: it takes none of
    // its events any more. Events that the display connection has received
    // but the framework has not yet handled wait in its queue, sometimes for
    // long; a queued notice of the plug-in's window being made or put inside
    // the embedding's own window would hand it back, so those are dropped.
    void stopEmbedding (juce::XEmbedComponent& embedding)
    {
        embedding.removeClient();

        auto* display = juce::XWindowSystem::getInstance()->getDisplay();

        if (display == nullptr)
            return;

        auto& x = *juce::X11Symbols::getInstance();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        const auto window = (::Window) embedding.getHostWindowID();

        // Everything the server has sent so far, into the queue.
        x.xSync (display, False);

        XEvent event;

        for (auto type : { ReparentNotify, CreateNotify })
            while (x.xCheckTypedWindowEvent (display, window, type, &event) != False) {}
    }
}
#endif

EditorWindow::EditorWindow (const juce::String& title, std::unique_ptr<juce::AudioProcessorEditor> editor)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton),
      pluginEditor (std::move (editor))
{
    // Without a window manager a native title bar takes no room, so the
    // editor starts at the window's top-left corner.
    setUsingNativeTitleBar (true);
    setContentNonOwned (pluginEditor.get(), true);
    setTopLeftPosition (0, 0);
    setVisible (true);
}

EditorWindow::~EditorWindow()
{
    // The editor goes first, while the window that shows it still exists.
    clearContentComponent();
    pluginEditor.reset();
}

void EditorWindow::stopShowing()
{
    // The framework's editor embeds the plug-in's window in an XEmbedComponent,
    // which answers each resize of that window by posting a message that calls
    // back into it through a plain pointer; deleted while one waits, the host
    // would crash when it is handled. Letting go of the window, as the editor
    // does first when it is deleted, ends such messages; the caller deletes
    // this only in a later message, after any still waiting.
   #if JUCE_LINUX || JUCE_BSD
    for (auto* child : pluginEditor->getChildren())
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (child))
            stopEmbedding (*embedding);
   #endif

    setVisible (false);
    clearContentComponent();
}

void EditorWindow::closeButtonPressed()
{
    if (onCloseRequest != nullptr)
        onCloseRequest();
}
