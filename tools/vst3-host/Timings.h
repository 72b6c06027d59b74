#pragma once

#include "EditorWindow.h"
#include "PluginSession.h"

// The host's "timings" command, for the benchmark script: how long one plug-in
// takes to load, and how long its editor takes from being opened to showing
// the page and its text. Prints one line of JSON.
class Timings final : private juce::Thread
{
public:
    Timings (const juce::File& bundle, const juce::StringArray& arguments);
    ~Timings() override;

    // Runs the measurements; the process's exit code.
    int execute();

    static const char* usage();

private:
    // Opens the editor and waits until the screen shows the page.
    void run() override;

    const juce::File bundle;
    bool openEditor = true;
    double timeoutSeconds = 60.0;

    std::unique_ptr<PluginSession> session;
    std::unique_ptr<EditorWindow> window;
    static constexpr int probeCount = 10;
    double probeSlowestMs = -1.0, windowMs = -1.0, firstPaintMs = -1.0, firstTextMs = -1.0, allTextMs = -1.0;
    int probeHelpers = 0, openHelpers = 0;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Timings)
};
