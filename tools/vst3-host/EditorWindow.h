#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A top-level window holding a hosted plug-in's editor, sized to it, as a
// DAW shows a plug-in window.
class EditorWindow final : public juce::DocumentWindow
{
public:
    EditorWindow (const juce::String& title, std::unique_ptr<juce::AudioProcessorEditor> editor);
    ~EditorWindow() override;

    juce::AudioProcessorEditor& editor() { return *pluginEditor; }

    // Called when the user closes the window.
    std::function<void()> onCloseRequest;

    void closeButtonPressed() override;

private:
    std::unique_ptr<juce::AudioProcessorEditor> pluginEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindow)
};
