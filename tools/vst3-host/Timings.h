#pragma once

#include "EditorWindow.h"
#include "PluginSession.h"

// The host's "timings" command, for the benchmark script: how long one plug-in
// takes to load, and how long its editor takes from being opened to showing
// the page. Prints one line of JSON.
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
    double firstPaintMs = -1.0;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Timings)
};
