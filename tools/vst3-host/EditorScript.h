#pragma once

#include "BlockFeeder.h"
#include "EditorWindow.h"
#include "PluginSession.h"

// The host's "editor" command: loads one plug-in, feeds it blocks as an audio
// thread would, opens its editor in a window and works through a list of
// steps against it, one reply line per step on standard output. The steps run
// on a thread of their own while the message thread runs the window; whatever
// touches the plug-in's window or state is handed to the message thread.
class EditorScript final : private juce::Thread
{
public:
    // Steps come from the arguments ("--notes 60,64,67 --shot a.png ...") and,
    // with readInput, then from standard input, one per line ("notes 60,64,67").
    EditorScript (const juce::File& bundle, const juce::StringArray& arguments);
    ~EditorScript() override;

    // Runs until the steps are done; the process's exit code.
    int execute();

    static juce::String usage();

private:
    struct Step
    {
        juce::String command, argument;
    };

    // One step the script knows, as the framework's ConsoleApplication keeps
    // its commands: the name, what follows it, and what it does, in the usage
    // text's words (a new line goes on below the first); reply does it and
    // gives the reply line. A step without a reply ends the script.
    struct Command
    {
        juce::String name, arguments, description;
        std::function<juce::String (EditorScript&, const juce::String& argument)> reply;
    };

    static const std::vector<Command>& commands();

    void run() override;
    bool perform (const Step&, bool stopOnError);

    // Runs a function on the message thread and waits for it, between two
    // rounds of the message loop, when no message is being handled.
    void betweenRounds (std::function<void()>);
    void doWorkBetweenRounds();

    // On the message thread.
    juce::String openEditor();

    // From the steps' thread: the first closes the editor's window, then
    // deletes the editor; the second also releases the plug-in.
    void closeEditor();
    void removePlugin();
    juce::Rectangle<int> editorScreenArea();
    juce::Image captureEditor();

    // The steps' replies that need the plug-in or its window.
    juce::String holdNotes (const juce::String& list);
    juce::String waitForPage (double timeoutSeconds);
    juce::String shoot (const juce::File&);
    juce::String click (const juce::String& where);
    juce::String editorSize (bool resize, const juce::String& size);
    juce::String screenAreas();
    juce::String save (const juce::File&);
    juce::String load (const juce::File&);
    juce::String cycle (int times);
    juce::String closeUnserved (double timeoutSeconds);
    juce::String mapWindow (bool mapped);
    juce::String waitUntilClosed();
    juce::String probeEditor (int times);

    const juce::File bundle;
    juce::File initialState;
    juce::Array<Step> steps;
    bool readInput = false, keepModule = false;

    std::unique_ptr<PluginSession> session;
    std::unique_ptr<BlockFeeder> feeder;
    std::unique_ptr<EditorWindow> window;
    std::atomic<bool> closeRequested { false };

    static constexpr int loopSpellMs = 20;
    juce::CriticalSection workLock;
    std::vector<std::function<void()>> workBetweenRounds;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorScript)
};
