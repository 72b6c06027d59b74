// One thread processes MIDI blocks, as the host's audio thread does, while
// another reads the held-note list, as the editor's timer does, with checks on
// what the reader sees. Built with ThreadSanitizer by scripts/fuzz.sh tsan too,
// which then reports any data race.

#include "processor/QuillarentProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // Only even notes from 36 to 94 are ever played, so a reader seeing any
    // other note has read something the writer never wrote.
    bool isPlayable (int note)
    {
        return note >= 36 && note <= 94 && note % 2 == 0;
    }

    std::vector<juce::MidiBuffer> makeBlocks (int numBlocks)
    {
        std::vector<juce::MidiBuffer> blocks;
        juce::Random random (1234);

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::MidiBuffer midi;

            for (int i = 0; i < 24; ++i)
            {
                const auto note = 36 + 2 * random.nextInt (30);
                const auto channel = 1 + random.nextInt (16);

                if (random.nextInt (40) == 0)
                    midi.addEvent (juce::MidiMessage::allNotesOff (channel), i);
                else if (random.nextBool())
                    midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + random.nextInt (127))), i);
                else
                    midi.addEvent (juce::MidiMessage::noteOff (channel, note), i);
            }

            blocks.push_back (std::move (midi));
        }

        // The last block leaves a known chord.
        juce::MidiBuffer last;
        last.addEvent (juce::MidiMessage::allSoundOff (1), 0);

        for (const auto note : { 40, 48, 86 })
            last.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 1);

        blocks.push_back (std::move (last));
        return blocks;
    }
}

TEST (ProcessorConcurrency, TimerReadsHeldNotesWhileAudioThreadProcessesBlocks)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    processor.prepareToPlay (48000.0, 64);

    auto blocks = makeBlocks (3000);
    std::atomic<bool> readerStarted { false }, writerDone { false };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> audio (2, 64);
        audio.clear();

        while (! readerStarted.load())
            std::this_thread::yield();

        for (auto& midi : blocks)
            processor.processBlock (audio, midi);

        writerDone = true;
    });

    int reads = 0;
    int badLists = 0;
    int unplayableNotes = 0;

    auto readOnce = [&]
    {
        // What the editor's timer does on each tick: the list, ascending.
        const auto notes = processor.heldNotes.toVarList();
        int previous = -1;

        for (const auto& value : notes)
        {
            const int note = (int) value;

            if (note <= previous)
                ++badLists;

            if (! isPlayable (note))
                ++unplayableNotes;

            previous = note;
        }

        for (int note = 0; note < HeldNotes::numNotes; ++note)
            if (processor.heldNotes.isHeld (note) && ! isPlayable (note))
                ++unplayableNotes;

        ++reads;
    };

    readerStarted = true;

    while (! writerDone.load())
        readOnce();

    audioThread.join();
    readOnce();

    EXPECT_GE (reads, 1);
    EXPECT_EQ (badLists, 0);
    EXPECT_EQ (unplayableNotes, 0);

    const auto finalNotes = processor.heldNotes.toVarList();
    EXPECT_EQ (finalNotes, (juce::Array<juce::var> { 40, 48, 86 }));
}
