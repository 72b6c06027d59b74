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

    // Writes the properties of an object into the state tree, for the page's
    // "updateSettings", leaving out any that the saved state cannot hold;
    // anything but an object is ignored.
    void applySettings (const juce::var& settings);

    // How many restores have replaced the state tree so far. An open editor
    // compares it on its ticks to tell its page to read the settings again.
    juce::uint32 getRestoreCount() const noexcept { return restoreCount.load (std::memory_order_acquire); }

    HeldNotes heldNotes;
    juce::AudioProcessorValueTreeState treeState;

private:
    static BusesProperties makeBuses();

    const Deliverable deliverable;

    // Held by each of the four settings and state operations for the whole of
    // its work on the state tree: the page writes on the message thread while
    // a host may save or restore on a thread of its own, and the tree is not
    // safe to share. The state object's own lock guards only its copy and its
    // replace, not a write, and holding one lock across a whole record keeps a
    // save from catching half of it. The audio thread never takes it.
    juce::CriticalSection stateLock;

    // Counted after the new tree is in place, so that whoever sees the new
    // count reads the new tree. A restore may come on any thread.
    std::atomic<juce::uint32> restoreCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillarentProcessor)
};
