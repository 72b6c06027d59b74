#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Asks a plug-in whether it has an editor, as hosts do before they ever show
// one: the framework's hasEditor() creates the plug-in's view and releases it
// at once, which is also what Ardour's own check does. Message thread only.
namespace EditorProbe
{
    struct Result
    {
        int times = 0;
        bool hasEditor = false;
        double slowestMs = 0.0;
    };

    Result probe (juce::AudioPluginInstance&, int times);
}
