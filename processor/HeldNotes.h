#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// Which MIDI notes the host holds down right now: one byte per note number,
// written by the audio thread and read by the editor's timer without a lock.
class HeldNotes final
{
public:
    static constexpr int numNotes = 128;

    HeldNotes() noexcept;

    // Applies a block's MIDI in buffer order. Never allocates, never blocks.
    void process (const juce::MidiBuffer& midi) noexcept;

    // Applies one raw MIDI event; reads no byte past numBytes.
    void processEvent (const juce::uint8* data, int numBytes) noexcept;

    bool isHeld (int noteNumber) const noexcept;

    // The held note numbers, ascending, each once.
    juce::Array<juce::var> toVarList() const;

    void clearAll() noexcept;

private:
    void applyEvent (const juce::uint8* data, int numBytes) noexcept;

    std::array<std::atomic<std::uint8_t>, numNotes> flags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeldNotes)
};
