#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuillarentProcessor;

// Stands in for the editor in the sanitizer builds, which leave out the web
// view: the processor only needs a constructor to name, and nothing there opens
// an editor.
class QuillarentEditor final : public juce::AudioProcessorEditor
{
public:
    explicit QuillarentEditor (QuillarentProcessor&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillarentEditor)
};
