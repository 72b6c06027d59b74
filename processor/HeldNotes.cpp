#include "HeldNotes.h"

HeldNotes::HeldNotes() noexcept
{
    clearAll();
}

void HeldNotes::process (const juce::MidiBuffer& midi) noexcept
{
    // The raw bytes, not juce::MidiMessage: a message copies a long
    // system-exclusive event onto the heap, which the audio thread must avoid.
    for (const auto metadata : midi)
        applyEvent (metadata.data, metadata.numBytes);
}

void HeldNotes::processEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (data != nullptr && numBytes >= 1)
        applyEvent (data, numBytes);
}

// Inlined into the block loop, where a call per event costs as much as the
// work itself. Events from a MIDI buffer always hold at least one byte.
forcedinline void HeldNotes::applyEvent (const juce::uint8* data, int numBytes) noexcept
{
    const auto status = data[0];

    // Note off (0x8n) and note on (0x9n) differ only in bit 4. Tested first
    // and without further branches: almost every event in a block is one.
    if ((status & 0xe0) == 0x80)
    {
        // A note event is three bytes; a shorter one has no velocity to read.
        if (numBytes < 3 || data[1] >= numNotes)
            return;

        // On only for a note-on with a velocity above zero.
        const auto isOn = (std::uint8_t) (((status >> 4) & 1) & (data[2] != 0 ? 1 : 0));
        flags[data[1]].store (isOn, std::memory_order_relaxed);
        return;
    }

    // All notes off (123) and all sound off (120).
    if ((status & 0xf0) == 0xb0 && numBytes >= 2 && (data[1] == 120 || data[1] == 123))
        clearAll();
}

bool HeldNotes::isHeld (int noteNumber) const noexcept
{
    return juce::isPositiveAndBelow (noteNumber, numNotes)
        && flags[(size_t) noteNumber].load (std::memory_order_relaxed) != 0;
}

juce::Array<juce::var> HeldNotes::toVarList() const
{
    juce::Array<juce::var> notes;

    for (int note = 0; note < numNotes; ++note)
        if (flags[(size_t) note].load (std::memory_order_relaxed) != 0)
            notes.add (note);

    return notes;
}

void HeldNotes::clearAll() noexcept
{
    for (auto& flag : flags)
        flag.store (0, std::memory_order_relaxed);
}
