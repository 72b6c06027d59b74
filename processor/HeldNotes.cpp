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
        processEvent (metadata.data, metadata.numBytes);
}

void HeldNotes::processEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 1)
        return;

    const auto kind = data[0] & 0xf0;

    if (kind == 0x90 || kind == 0x80)
    {
        // A note event is three bytes; a shorter one has no velocity to read.
        if (numBytes < 3)
            return;

        const int note = data[1];

        if (note >= numNotes)
            return;

        const bool isOn = kind == 0x90 && data[2] != 0;
        flags[(size_t) note].store (isOn ? 1 : 0, std::memory_order_relaxed);
        return;
    }

    if (kind == 0xb0 && numBytes >= 2 && (data[1] == 120 || data[1] == 123))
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
