/*
 * Checks how the processor's held-note table follows the MIDI given to processBlock, read back
 * through heldList as an ascending list of note numbers. A table of byte sequences is fed block by
 * block to a fresh processor, and each must leave exactly the listed notes held. Further tests
 * hold all 128 notes at once and clear them again. They also require that audio and MIDI leave
 * processBlock exactly as they came in, and that calls other than processBlock leave the table
 * alone.
 */
#include "processor/QuillarentProcessor.h"
#include "support/MidiBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>

namespace
{
    // Turns the var list into plain ints, so gtest can compare it with a std::vector and print
    // both sides when they differ.
    std::vector<int> heldList (const HeldNotes& notes)
    {
        std::vector<int> result;

        for (const auto& v : notes.toVarList())
            result.push_back ((int) v);

        return result;
    }

    using Bytes = std::vector<juce::uint8>;

    // One row of the sequence table. name becomes the gtest case name through the lambda at the
    // instantiation. blocks are processed in order, with each inner byte list one event.
    // expectedHeld is the whole held list afterwards, ascending.
    struct SequenceCase
    {
        const char* name;
        std::vector<std::vector<Bytes>> blocks; // each inner list is one block
        std::vector<int> expectedHeld;
    };

    const std::vector<int> allNotesExcept60 = []
    {
        std::vector<int> v;

        for (int n = 0; n < 128; ++n)
            if (n != 60)
                v.push_back (n);

        return v;
    }();

    // Status bytes follow MIDI: the high nibble is the message kind and the low nibble the
    // channel, so 0x9f is a note-on on channel 16 and 0xb5 a controller on channel 6. The rows pin
    // these rules: a note's flag ignores channel and how many note-ons came, and one note-off
    // clears it. Controllers 120 and 123 clear every note on any channel and with any value. Note
    // numbers from 128 and note events shorter than three bytes change nothing.
    std::vector<SequenceCase> sequenceCases()
    {
        // OffThenOnInOneBlock ends held while OnThenOffInOneBlock ends clear, so events are
        // applied one at a time in buffer order rather than summed per block.
        return {
            { "NoteOnSets",                  { { { 0x90, 60, 100 } } },                                 { 60 } },
            { "NoteOffClears",               { { { 0x90, 60, 100 } }, { { 0x80, 60, 64 } } },           {} },
            { "VelocityZeroNoteOnClears",    { { { 0x90, 60, 100 } }, { { 0x90, 60, 0 } } },            {} },
            { "NoteOffOfUnheldNote",         { { { 0x80, 61, 0 } } },                                   {} },
            { "OffOnOtherChannelClears",     { { { 0x90, 60, 100 }, { 0x91, 60, 100 } }, { { 0x81, 60, 0 } } }, {} },
            { "TwoOnsOneOffClears",          { { { 0x90, 60, 100 }, { 0x90, 60, 90 }, { 0x80, 60, 0 } } }, {} },
            { "OnThenOffInOneBlock",         { { { 0x90, 62, 1 }, { 0x80, 62, 0 } } },                  {} },
            { "OffThenOnInOneBlock",         { { { 0x80, 62, 0 }, { 0x90, 62, 1 } } },                  { 62 } },
            { "AllNotesOffAnyChannel",       { { { 0x90, 1, 9 }, { 0x9f, 127, 9 } }, { { 0xb5, 123, 0 } } }, {} },
            { "AllSoundOffAnyValue",         { { { 0x90, 1, 9 }, { 0x90, 64, 9 } }, { { 0xb0, 120, 77 } } }, {} },
            { "OtherModeControllersKeep",    { { { 0x90, 64, 9 }, { 0xb0, 121, 0 }, { 0xb0, 124, 0 }, { 0xb0, 125, 0 },
                                                 { 0xb0, 126, 0 }, { 0xb0, 127, 0 } } },              { 64 } },
            { "SustainPedalIsIgnored",       { { { 0xb0, 64, 127 }, { 0x90, 60, 100 }, { 0x80, 60, 0 } } }, {} },
            { "OtherMessagesKeep",           { { { 0x90, 48, 100 }, { 0xe0, 0, 64 }, { 0xd0, 60 }, { 0xa0, 48, 0 },
                                                 { 0xc0, 5 }, { 0xf8 }, { 0xfa }, { 0xfe },
                                                 { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 } } },            { 48 } },
            { "NoteNumbersFrom128Ignored",   { { { 0x90, 128, 100 }, { 0x90, 200, 100 }, { 0x90, 255, 1 } } }, {} },
            { "NoteOffFrom128KeepsOthers",   { { { 0x90, 0, 100 }, { 0x80, 128, 0 } } },                { 0 } },
            { "ShortNoteEventsIgnored",      { { { 0x90 }, { 0x90, 60 }, { 0x80, 61 } } },              {} },
            { "ShortNoteOffKeepsHeld",       { { { 0x90, 61, 100 } }, { { 0x80, 61 } } },              { 61 } },
            { "EmptyBlockKeeps",             { { { 0x90, 70, 100 } }, {} },                             { 70 } },
            { "EdgesOfTheRange",             { { { 0x90, 0, 1 }, { 0x90, 127, 127 } } },                { 0, 127 } },
            { "ClearAllThenOnInOneBlock",    { { { 0x90, 10, 5 }, { 0xb0, 123, 0 }, { 0x90, 11, 5 } } }, { 11 } },
        };
    }
}

class ProcessorHeldNotesSequence : public testing::TestWithParam<SequenceCase> {};

// Each row gets a fresh processor with no prepareToPlay call, so no row sees another's notes.
// Events get positions 0, 1, 2 and so on, which keeps MidiBuffer's order equal to the table's
// order.
TEST_P (ProcessorHeldNotesSequence, LeavesExpectedFlagsAfterEachSequence)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    juce::AudioBuffer<float> audio (2, 64);

    for (const auto& block : GetParam().blocks)
    {
        juce::MidiBuffer midi;
        int position = 0;

        for (const auto& event : block)
            midi.addEvent (event.data(), (int) event.size(), position++);

        processor.processBlock (audio, midi);
    }

    EXPECT_EQ (heldList (processor.heldNotes), GetParam().expectedHeld);
}

// A failure then reads, for example,
// Table/ProcessorHeldNotesSequence.LeavesExpectedFlagsAfterEachSequence/NoteOffClears.
INSTANTIATE_TEST_SUITE_P (Table, ProcessorHeldNotesSequence, testing::ValuesIn (sequenceCases()),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ProcessorHeldNotes, NewProcessorHoldsNothingAndAllNotesCanBeHeld)
{
    QuillarentProcessor processor ({ "Quillarent MIDI", true });
    EXPECT_TRUE (heldList (processor.heldNotes).empty());

    juce::MidiBuffer midi;

    // Notes arrive from 127 down to 0, each on channel 1 + n % 16. A sorted result of 128 entries
    // therefore shows that the list is ordered by note number, not by arrival, and that channel
    // plays no part.
    for (int n = 127; n >= 0; --n)
        midi.addEvent (juce::MidiMessage::noteOn (1 + n % 16, n, (juce::uint8) 100), 0);

    juce::AudioBuffer<float> audio (2, 16);
    processor.processBlock (audio, midi);

    const auto held = heldList (processor.heldNotes);
    ASSERT_EQ (held.size(), 128u);
    EXPECT_TRUE (std::is_sorted (held.begin(), held.end()));

    // 0xb3 with controller 120 is all sound off on channel 4, and this single message must clear
    // flags set on all sixteen channels.
    auto allSoundOff = midiFrom ({ { 0xb3, 120, 0 } });
    processor.processBlock (audio, allSoundOff);
    EXPECT_TRUE (heldList (processor.heldNotes).empty());
}

TEST (ProcessorHeldNotes, AudioAndMidiPassUnchanged)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    juce::AudioBuffer<float> audio (2, 128);
    juce::Random random (42);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    // A copy taken before processing. The same buffer goes into processBlock, so any write to it
    // shows up against this copy.
    const juce::AudioBuffer<float> audioBefore (audio);

    std::vector<juce::uint8> sysex (3000, 0x11);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;

    // 0x95 with note 130 lies outside the 0 to 127 note range; the table ignores it, but it must
    // still pass through, and so must the 3000-byte system-exclusive message added next.
    auto midi = midiFrom ({ { 0x90, 60, 100 }, { 0xb0, 123, 0 }, { 0x80, 60 }, { 0x95, 130, 1 } });
    midi.addEvent (sysex.data(), (int) sysex.size(), 90);
    const auto midiBefore = midi;

    processor.processBlock (audio, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_EQ (audio.getSample (ch, i), audioBefore.getSample (ch, i));

    ASSERT_EQ (midi.getNumEvents(), midiBefore.getNumEvents());

    // The event counts were checked equal just above, so stepping both iterators together never
    // runs b past its end.
    for (auto a = midi.begin(), b = midiBefore.begin(); a != midi.end(); ++a, ++b)
    {
        const auto ea = *a;
        const auto eb = *b;
        ASSERT_EQ (ea.samplePosition, eb.samplePosition);
        ASSERT_EQ (ea.numBytes, eb.numBytes);
        ASSERT_EQ (std::memcmp (ea.data, eb.data, (size_t) ea.numBytes), 0);
    }
}

// After two notes are held, preparing, releasing, changing program, and saving then restoring the
// state must all leave notes 40 and 47 held.
TEST (ProcessorHeldNotes, OnlyMidiChangesTheTable)
{
    QuillarentProcessor processor ({ "Quillarent", false });
    juce::AudioBuffer<float> audio (2, 32);
    auto midi = midiFrom ({ { 0x90, 40, 100 }, { 0x90, 47, 100 } });
    processor.processBlock (audio, midi);

    processor.prepareToPlay (44100.0, 256);
    processor.releaseResources();
    processor.setCurrentProgram (3);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (heldList (processor.heldNotes), (std::vector<int> { 40, 47 }));
}
