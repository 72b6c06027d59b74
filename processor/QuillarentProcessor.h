#pragma once

#include "Deliverable.h"
#include "HeldNotes.h"

#include <juce_audio_processors/juce_audio_processors.h>

class QuillarentProcessor final : public juce::AudioProcessor
{
public:
    explicit QuillarentProcessor (Deliverable);
    ~QuillarentProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The settings record as a new object, for the page's "getSettings".
    juce::var getSettings();

    // Writes every property of an object into the state tree, for the page's
    // "updateSettings"; anything else is ignored.
    void applySettings (const juce::var& settings);

    HeldNotes heldNotes;
    juce::AudioProcessorValueTreeState treeState;

private:
    static BusesProperties makeBuses();
    static std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

    const Deliverable deliverable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillarentProcessor)
};
