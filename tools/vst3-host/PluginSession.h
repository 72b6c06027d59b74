#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One plug-in instance loaded from a VST3 bundle through the framework's
// hosting, prepared for stereo processing, as a DAW would drive it.
class PluginSession final
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    // What loading gives: the session, or the reason there is none.
    struct Loaded
    {
        std::unique_ptr<PluginSession> session;
        juce::String error;

        explicit operator bool() const noexcept { return session != nullptr; }
    };

    static Loaded load (const juce::File& bundle);

    ~PluginSession();

    juce::AudioPluginInstance& instance() { return *plugin; }
    const juce::PluginDescription& description() const { return pluginDescription; }

    // Runs one block; audio and MIDI are replaced by what the plug-in leaves.
    void process (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);

    // Runs one block of silence carrying the given MIDI.
    juce::MidiBuffer processMidi (const juce::MidiBuffer& midi);

    juce::MemoryBlock saveState();
    void restoreState (const juce::MemoryBlock& state);

    // The audio component's own state inside the host's saved state: what the
    // plug-in wrote, followed by the VST3 client's trailer.
    static juce::MemoryBlock componentState (const juce::MemoryBlock& hostState);

    // The host's saved state with the component's part replaced.
    static juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component);

private:
    PluginSession (std::unique_ptr<juce::AudioPluginInstance>, juce::PluginDescription);

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::PluginDescription pluginDescription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSession)
};
