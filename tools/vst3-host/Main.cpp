// quillarent-vst3-host: a small console VST3 host standing in for a DAW. It
// loads a built bundle through its real entry points and reports what it sees.

#include "EditorScript.h"
#include "HeadlessEditor.h"
#include "HelperProcesses.h"
#include "PluginSession.h"
#include "Timings.h"
#include "VstFactoryInfo.h"
#include "X11Host.h"

#include <iostream>

namespace
{
    // Declared ahead because state falls back to it on an unknown option before the command table
    // is defined; it prints each command's usage text and returns 2.
    int usage();

    // One line per bus, labelled main for index 0 and aux for the rest; enabled or disabled is the
    // bus's default flag, not whether it is enabled now after PluginSession::load enabled every
    // bus.
    juce::String describeBuses (juce::AudioProcessor& p, bool isInput)
    {
        juce::String text;

        for (int i = 0; i < p.getBusCount (isInput); ++i)
        {
            auto* bus = p.getBus (isInput, i);
            text << (isInput ? "input" : "output") << " bus \"" << bus->getName() << "\" "
                 << bus->getCurrentLayout().getDescription() << (bus->isEnabledByDefault() ? " enabled" : " disabled")
                 << (i == 0 ? " main" : " aux") << "\n";
        }

        return text;
    }

    void printMidi (const juce::MidiBuffer& midi)
    {
        // Events come out in buffer order, each with its sample position within the block.
        for (const auto metadata : midi)
            std::cout << "  midi @" << metadata.samplePosition << ": "
                      << metadata.getMessage().getDescription() << "\n";
    }

    // Reads the factory straight from the module first, so its classes are printed even when the
    // framework then fails to load the plug-in; either failure gives exit code 1.
    int info (const juce::File& bundle)
    {
        juce::String error;
        const auto factory = readFactoryInfo (bundle, error);

        if (! factory)
        {
            std::cerr << error << "\n";
            return 1;
        }

        std::cout << factory->describe();

        auto [session, loadError] = PluginSession::load (bundle);

        if (session == nullptr)
        {
            std::cerr << loadError << "\n";
            return 1;
        }

        auto& p = session->instance();
        std::cout << "name \"" << p.getName() << "\" instrument=" << (session->description().isInstrument ? 1 : 0)
                  << " acceptsMidi=" << (p.acceptsMidi() ? 1 : 0) << " producesMidi=" << (p.producesMidi() ? 1 : 0)
                  << " parameters=" << p.getParameters().size() << " editor=" << (p.hasEditor() ? 1 : 0) << "\n"
                  << describeBuses (p, true) << describeBuses (p, false);
        return 0;
    }

    int play (const juce::File& bundle, const juce::StringArray& notes)
    {
        auto [session, error] = PluginSession::load (bundle);

        if (session == nullptr)
        {
            std::cerr << error << "\n";
            return 1;
        }

        // Every note-on and note-off sits at sample 0 of its block, on channel 1, the note-ons at
        // velocity 100; a note that is not a number reads as 0.
        juce::MidiBuffer on, off;

        for (const auto& n : notes)
        {
            on.addEvent (juce::MidiMessage::noteOn (1, n.getIntValue(), (juce::uint8) 100), 0);
            off.addEvent (juce::MidiMessage::noteOff (1, n.getIntValue()), 0);
        }

        std::cout << "block 1 out:\n";
        printMidi (session->processMidi (on));
        std::cout << "block 2 out:\n";
        printMidi (session->processMidi (off));
        return 0;
    }

    int state (const juce::File& bundle, const juce::StringArray& args)
    {
        auto [session, error] = PluginSession::load (bundle);

        if (session == nullptr)
        {
            std::cerr << error << "\n";
            return 1;
        }

        // Options are taken in pairs and in the given order, so "--load a --save b" saves what was
        // just restored; a last option without a file is ignored, and an unknown one ends with the
        // usage text and exit code 2.
        for (int i = 0; i + 1 < args.size(); i += 2)
        {
            const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (args[i + 1]));

            if (args[i] == "--load")
            {
                juce::MemoryBlock block;

                if (! file.loadFileAsData (block))
                {
                    std::cerr << "cannot read " << file.getFullPathName() << "\n";
                    return 1;
                }

                session->restoreState (block);
            }
            else if (args[i] == "--save")
            {
                if (! file.replaceWithData (session->saveState().getData(), session->saveState().getSize()))
                {
                    std::cerr << "cannot write " << file.getFullPathName() << "\n";
                    return 1;
                }
            }
            else
            {
                return usage();
            }
        }

        // Prints the component block as text, skipping its first 8 bytes and showing at most 1024
        // after them: the length is min(size, 1032) - 8, so a 300-byte block shows bytes 8 to 299,
        // and a 5000-byte block shows bytes 8 to 1031.
        const auto component = PluginSession::componentState (session->saveState());
        std::cout << "component state, " << component.getSize() << " bytes:\n"
                  << juce::String::fromUTF8 (static_cast<const char*> (component.getData()) + 8,
                                             (int) juce::jmin ((size_t) component.getSize(), (size_t) 8 + 1024) - 8)
                  << "\n";
        return 0;
    }

    int editor (const juce::File& bundle, const juce::StringArray& args)
    {
        // Checked before the script is built, so without a display the command ends at once with
        // exit code 1.
        if (! X11Host::isDisplayAvailable())
        {
            std::cerr << "the editor needs an X display ($DISPLAY)\n";
            return 1;
        }

        return EditorScript (bundle, args).execute();
    }

    // The host's commands, each with its part of the usage text; the
    // arguments are those after the bundle.
    struct Command
    {
        juce::String name, usage;
        // Gets the bundle and the arguments after it; its result is the process's exit code.
        std::function<int (const juce::File& bundle, const juce::StringArray& arguments)> run;
    };

    const std::vector<Command>& commands()
    {
        // Built once, on the first call; its order is the order of the usage text. The info and
        // headless-editor commands ignore their arguments.
        static const std::vector<Command> table {
            { "info", "  quillarent-vst3-host info <bundle.vst3>\n"
                      "      the factory's class information, buses and MIDI flags\n",
              [] (const juce::File& bundle, const juce::StringArray&) { return info (bundle); } },
            { "play", "  quillarent-vst3-host play <bundle.vst3> <note> [<note> ...]\n"
                      "      note-ons through one block, note-offs through the next; prints the MIDI out\n",
              play },
            { "state", "  quillarent-vst3-host state <bundle.vst3> [--load <file>] [--save <file>]\n"
                       "      restores and/or saves the host's state of one instance; prints the component's block\n",
              state },
            { "editor", EditorScript::usage(), editor },
            { "timings", Timings::usage(),
              [] (const juce::File& bundle, const juce::StringArray& args) { return Timings (bundle, args).execute(); } },
            { "headless-editor", HeadlessEditor::usage(),
              [] (const juce::File& bundle, const juce::StringArray&) { return HeadlessEditor::run (bundle); } },
        };

        return table;
    }

    int usage()
    {
        std::cerr << "usage:\n";

        for (const auto& command : commands())
            std::cerr << command.usage;

        std::cerr << "  --sigpipe-default, with any command\n"
                     "      leaves SIGPIPE at its default, which ends the host, as in most hosts\n";
        return 2;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // removeString takes out every occurrence, so the option may appear anywhere on the command
    // line, before or after the command's own arguments.
    const auto sigpipeDefault = args.contains ("--sigpipe-default");
    args.removeString ("--sigpipe-default");

    // At least a command name and a bundle are needed.
    if (args.size() < 2)
        return usage();

    // Both before the framework starts: it and the plug-ins' web views use X
    // and start helper processes from the first window on.
    HelperProcesses::prepare (! sigpipeDefault);
    X11Host::prepare();

    // Lives until main returns, so the message manager exists for whichever command runs.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto name = args[0];
    // Relative paths are taken from the working directory; an absolute path is used as it stands.
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
    args.removeRange (0, 2);

    const auto& table = commands();
    // Matched by exact name; a name that matches no command gives the usage text and exit code 2.
    const auto command = std::find_if (table.begin(), table.end(), [&] (const Command& c) { return c.name == name; });

    if (command == table.end())
        return usage();

    return command->run (bundle, args);
}
