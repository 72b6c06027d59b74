#include "processor/QuillarentProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

// The block handler runs on the host's audio thread: it must not touch the heap,
// also not for a long system-exclusive message.
TEST (ProcessorRealtime, BlockProcessingNeverAllocates)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    juce::AudioBuffer<float> audio (2, 512);
    audio.clear();

    std::vector<juce::uint8> sysex (4096, 0x22);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;

    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    for (int i = 0; i < 256; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 90), i);

    midi.addEvent (sysex.data(), (int) sysex.size(), 300);
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 400);

    AllocationCounter counter;

    for (int block = 0; block < 10; ++block)
        processor.processBlock (audio, midi);

    EXPECT_EQ (counter.count(), 0u);
}

TEST (ProcessorRealtime, CounterSeesAnAllocation)
{
    AllocationCounter counter;
    auto p = std::make_unique<int> (1);
    EXPECT_GE (counter.count(), 1u);
}
