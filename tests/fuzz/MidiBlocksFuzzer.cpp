// Block processing under hostile MIDI: any status, any length, note numbers of
// 128 and up, long system-exclusive, interleaved with the processor's other
// operations.
//
// After every step the held-note table must equal a model of the rules kept
// here: a note-on with a velocity sets its note's flag; a note-off, or a
// note-on with velocity 0, clears it; controller 120 or 123 clears all; note
// numbers of 128 and up and note events shorter than three bytes change
// nothing; nothing but MIDI changes the table. Each block's audio and MIDI
// must come back bit for bit as they went in. Any violation aborts.
//
// The input is read front to back (past its end, every byte reads as 0):
//   byte 0             bit 0 picks the build (1: the MIDI effect)
//   then steps, each starting with a byte whose value modulo 5 picks:
//   0 block of events  count (1 byte, mod 49); per event: position (2 bytes),
//                      event; then the audio
//   1 block of records count (1 byte, mod 49); per record: position (4 bytes),
//                      event (an empty one becomes one zero byte); then the audio
//   2 single event     event, then a byte c: c < 128 passes the event's own
//                      length, otherwise (c mod (length + 3)) - 2, so also 0, -1, -2
//   3 lifecycle        3 bytes: sample rate, block size, program
//   4 save and restore no bytes
//   event              byte L: below 0xf0, the next L mod 13 bytes; otherwise a
//                      long event: length (2 bytes), first, filling and last byte
//   audio              channels (1 byte, mod 4), samples (2 bytes, mod 301),
//                      4 bytes seeding the samples' bit patterns
// Numbers of 2 or 4 bytes are little-endian.

#include "FuzzerFramework.h"
#include "processor/QuillarentProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    enum class Step
    {
        blockOfEvents,      // a block built as a host builds it, with MidiBuffer::addEvent
        blockOfRawRecords,  // a block whose records are written directly: any first byte, any length
        singleEvent,        // one event straight to the table, of any length, also 0 or negative
        lifecycle,          // prepare, release, program change
        saveAndRestore,     // a round trip of the saved state
        numSteps
    };

    class Reader
    {
    public:
        Reader (const uint8_t* d, size_t n) : data (d), size (n) {}

        bool atEnd() const { return position >= size; }

        juce::uint8 byte() { return atEnd() ? 0 : data[position++]; }

        juce::uint32 number (int numBytes)
        {
            juce::uint32 value = 0;

            for (int i = 0; i < numBytes; ++i)
                value |= (juce::uint32) byte() << (8 * i);

            return value;
        }

        std::vector<juce::uint8> bytes (size_t count)
        {
            count = std::min (count, size - std::min (size, position));
            std::vector<juce::uint8> result (data + position, data + position + count);
            position += count;
            return result;
        }

    private:
        const uint8_t* data;
        size_t size;
        size_t position = 0;
    };

    // The framework's buffer sums an event's length and its 6-byte header in 16
    // bits when it inserts, so events it accepts through addEvent stay below that.
    constexpr int longestInsertedEvent = 65535 - 6;
    constexpr int longestRecord = 65535;

    [[noreturn]] void fail (const char* what, int note = -1)
    {
        std::fprintf (stderr, "held-note property violated: %s (note %d)\n", what, note);
        std::abort();
    }

    class Model
    {
    public:
        void apply (const juce::uint8* data, int numBytes)
        {
            if (data == nullptr || numBytes < 1)
                return;

            const auto status = data[0] & 0xf0;

            if ((status == 0x90 || status == 0x80) && numBytes >= 3)
            {
                if (data[1] < 128)
                    held[data[1]] = status == 0x90 && data[2] != 0;

                return;
            }

            if (status == 0xb0 && numBytes >= 2 && (data[1] == 120 || data[1] == 123))
                held.fill (false);
        }

        void apply (const juce::MidiBuffer& midi)
        {
            for (const auto metadata : midi)
                apply (metadata.data, metadata.numBytes);
        }

        void check (const HeldNotes& notes) const
        {
            for (int note = 0; note < HeldNotes::numNotes; ++note)
                if (notes.isHeld (note) != held[(size_t) note])
                    fail (held[(size_t) note] ? "a note the rules hold is not held" : "a note is held that the rules do not allow", note);

            for (const int outside : { -1, 128, 255, 256, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
                if (notes.isHeld (outside))
                    fail ("a note number outside 0 to 127 counts as held", outside);

            int previous = -1;
            size_t count = 0;

            for (const auto& value : notes.toVarList())
            {
                const int note = (int) value;

                if (! value.isInt() || note <= previous || note >= HeldNotes::numNotes || ! held[(size_t) note])
                    fail ("the held-notes list is not the held notes in ascending order", note);

                previous = note;
                ++count;
            }

            if (count != (size_t) std::count (held.begin(), held.end(), true))
                fail ("the held-notes list misses held notes");
        }

    private:
        std::array<bool, HeldNotes::numNotes> held {};
    };

    std::vector<juce::uint8> eventBytes (Reader& input, int longest)
    {
        // Mostly short events taken from the input; sometimes a long one whose
        // bytes repeat a pattern, so that a small input can describe it.
        const auto lengthByte = input.byte();

        if (lengthByte < 0xf0)
            return input.bytes (lengthByte % 13u);

        const auto length = 1 + (int) (input.number (2) % (juce::uint32) longest);
        const auto first = input.byte();
        const auto fill = input.byte();
        const auto last = input.byte();

        std::vector<juce::uint8> bytes ((size_t) length, fill);
        bytes.front() = first;
        bytes.back() = length > 1 ? last : first;
        return bytes;
    }

    juce::MidiBuffer blockOfEvents (Reader& input)
    {
        juce::MidiBuffer midi;
        const auto numEvents = input.byte() % 49;

        for (int i = 0; i < numEvents && ! input.atEnd(); ++i)
        {
            const auto position = (int) input.number (2);
            const auto bytes = eventBytes (input, longestInsertedEvent);

            if (! bytes.empty())
                midi.addEvent (bytes.data(), (int) bytes.size(), position);
        }

        return midi;
    }

    juce::MidiBuffer blockOfRawRecords (Reader& input)
    {
        // The buffer's own layout: 32-bit sample position, 16-bit length, bytes.
        // Appending keeps it well formed whatever the bytes are.
        juce::MidiBuffer midi;
        const auto numEvents = input.byte() % 49;

        for (int i = 0; i < numEvents && ! input.atEnd(); ++i)
        {
            const auto position = (juce::int32) input.number (4);
            auto bytes = eventBytes (input, longestRecord);

            if (bytes.empty())
                bytes.push_back (0);

            juce::uint8 header[6];
            juce::writeUnaligned<juce::int32> (header, position);
            juce::writeUnaligned<juce::uint16> (header + 4, (juce::uint16) bytes.size());
            midi.data.addArray (static_cast<const juce::uint8*> (header), (int) sizeof (header));
            midi.data.addArray (bytes.data(), (int) bytes.size());
        }

        return midi;
    }

    juce::AudioBuffer<float> audioFor (Reader& input)
    {
        // Any bit patterns, NaNs and denormals included; compared as bits.
        const auto numChannels = input.byte() % 4;
        const auto numSamples = (int) (input.number (2) % 301);
        juce::AudioBuffer<float> audio (numChannels, numSamples);
        juce::Random random ((juce::int64) input.number (4));

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            auto* samples = audio.getWritePointer (channel);

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto bits = (juce::uint32) random.nextInt();
                std::memcpy (samples + i, &bits, sizeof (bits));
            }
        }

        return audio;
    }

    void processBlockAndCheck (QuillarentProcessor& processor, Model& model, juce::MidiBuffer& midi,
                               Reader& input)
    {
        auto audio = audioFor (input);
        const juce::AudioBuffer<float> audioBefore (audio);
        const auto midiBefore = midi.data;
        const auto* const* channelsBefore = audio.getArrayOfReadPointers();

        model.apply (midi);
        processor.processBlock (audio, midi);

        if (midi.data != midiBefore)
            fail ("the block's MIDI changed");

        if (audio.getNumChannels() != audioBefore.getNumChannels()
            || audio.getNumSamples() != audioBefore.getNumSamples()
            || audio.getArrayOfReadPointers() != channelsBefore)
            fail ("the block's audio buffer changed shape");

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            if (std::memcmp (audio.getReadPointer (channel), audioBefore.getReadPointer (channel),
                             sizeof (float) * (size_t) audio.getNumSamples()) != 0)
                fail ("the block's audio changed", channel);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseFrameworkForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Reader input (data, size);
    const auto isMidiEffect = (input.byte() & 1) != 0;
    QuillarentProcessor processor ({ isMidiEffect ? "Quillarent MIDI" : "Quillarent", isMidiEffect });
    Model model;
    model.check (processor.heldNotes);

    while (! input.atEnd())
    {
        switch ((Step) (input.byte() % (int) Step::numSteps))
        {
            case Step::blockOfEvents:
            {
                auto midi = blockOfEvents (input);
                processBlockAndCheck (processor, model, midi, input);
                break;
            }

            case Step::blockOfRawRecords:
            {
                auto midi = blockOfRawRecords (input);
                processBlockAndCheck (processor, model, midi, input);
                break;
            }

            case Step::singleEvent:
            {
                auto bytes = eventBytes (input, longestRecord);
                const auto c = input.byte();
                const auto claimed = c < 128 ? (int) bytes.size() : c % ((int) bytes.size() + 3) - 2;
                const auto* pointer = bytes.empty() ? nullptr : bytes.data();
                model.apply (pointer, claimed);
                processor.heldNotes.processEvent (pointer, claimed);
                break;
            }

            case Step::lifecycle:
                processor.prepareToPlay (input.byte() < 128 ? 44100.0 : 96000.0, 16 * input.byte());
                processor.setCurrentProgram ((juce::int8) input.byte());
                processor.releaseResources();
                break;

            case Step::saveAndRestore:
            {
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), (int) state.getSize());
                break;
            }

            case Step::numSteps:
                break;
        }

        model.check (processor.heldNotes);
    }

    return 0;
}
