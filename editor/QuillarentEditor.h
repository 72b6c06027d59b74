#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

class QuillarentProcessor;

class QuillarentEditor final : public juce::AudioProcessorEditor
{
public:
    explicit QuillarentEditor (QuillarentProcessor&);
    ~QuillarentEditor() override;

    void resized() override;

private:
    QuillarentProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillarentEditor)
};
