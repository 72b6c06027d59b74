// Arbitrary bytes to the processor's state restore, then saving again.
//
// A restore must either leave the state as it was, or produce a state that
// saves and restores to itself: restoring the saved block, in this processor
// or a new one, gives the same block again. A restore never touches the
// held-note table, and it runs on a thread with a small stack, as a host's
// worker thread may be, so that deep recursion shows at a size the fuzzer
// reaches. After it the page's "getSettings" still answers JSON with the five
// keys. The same bytes, read as a record the page sends, are applied to a new
// processor: whatever its names and values, the state saved after it
// restores, in a new processor, to a state that saves the same block.
// Any violation aborts, so libFuzzer keeps the input.

#include "FuzzerFramework.h"
#include "processor/QuillarentProcessor.h"
#include "processor/Settings.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
    [[noreturn]] void fail (const char* what, const juce::MemoryBlock& first, const juce::MemoryBlock& second)
    {
        std::fprintf (stderr, "state restore property violated: %s\n", what);
        std::fprintf (stderr, "first block (%d bytes):  %s\n", (int) first.getSize(), juce::Base64::toBase64 (first.getData(), first.getSize()).toRawUTF8());
        std::fprintf (stderr, "second block (%d bytes): %s\n", (int) second.getSize(), juce::Base64::toBase64 (second.getData(), second.getSize()).toRawUTF8());
        std::abort();
    }

    // Every saved block has the binary XML layout: magic, length, text, zero.
    void checkLayout (const juce::MemoryBlock& block)
    {
        const auto* bytes = static_cast<const char*> (block.getData());
        const auto size = block.getSize();

        if (size < 9
            || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356
            || (size_t) juce::ByteOrder::littleEndianInt (bytes + 4) != size - 9
            || bytes[size - 1] != 0)
            fail ("a saved block does not have the state block's layout", block, block);
    }

    juce::MemoryBlock saved (QuillarentProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        checkLayout (block);
        return block;
    }

    // Hosts restore on threads of their own, whose stacks may be far smaller
    // than a main thread's 8 MB.
    constexpr size_t restoreStackBytes = 256 * 1024;

    void restoreOnWorkerThread (QuillarentProcessor& processor, const void* data, int size)
    {
        struct Restore final : juce::Thread
        {
            Restore (QuillarentProcessor& p, const void* d, int s)
                : juce::Thread ("restore", restoreStackBytes), processor (p), data (d), size (s) {}

            void run() override { processor.setStateInformation (data, size); }

            QuillarentProcessor& processor;
            const void* data;
            int size;
        };

        Restore thread (processor, data, size);

        if (! thread.startThread())
            std::abort();

        thread.waitForThreadToExit (-1);
    }

    void restore (QuillarentProcessor& processor, const juce::MemoryBlock& block)
    {
        restoreOnWorkerThread (processor, block.getData(), (int) block.getSize());
    }

    // What the page's settings call receives: JSON of an object with exactly
    // the five keys, in UTF-8.
    void checkSettingsAnswer (QuillarentProcessor& processor)
    {
        const auto text = juce::JSON::toString (processor.getSettings(), true);
        const auto bytes = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        juce::var parsed;

        if (! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())
            || ! juce::JSON::parse (text, parsed).wasOk()
            || parsed.getDynamicObject() == nullptr
            || parsed.getDynamicObject()->getProperties().size() != (int) Settings::record().size())
            fail ("the settings answer is not JSON of the five keys", bytes, bytes);
    }

    std::vector<int> heldList (const HeldNotes& notes)
    {
        std::vector<int> result;

        for (const auto& v : notes.toVarList())
            result.push_back ((int) v);

        return result;
    }

    void setUpProcessor (QuillarentProcessor& processor)
    {
        // A non-default starting point, so that an input which restores the
        // defaults counts as a change.
        auto settings = std::make_unique<juce::DynamicObject>();
        settings->setProperty (SettingIds::enharmonic, "flats");
        settings->setProperty ("zoom", 1.5);
        processor.applySettings (juce::var (settings.release()));

        juce::AudioBuffer<float> audio (2, 8);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100), 1);
        processor.processBlock (audio, midi);
    }
}

namespace
{
    // Fields split at zero bytes, taken in pairs: a name, its bytes read as
    // Latin-1 code points, and a value whose first byte picks its type.
    juce::var recordFrom (const uint8_t* data, size_t size)
    {
        std::vector<juce::String> fields (1);

        for (size_t i = 0; i < size && fields.size() <= 64; ++i)
        {
            if (data[i] == 0)
                fields.emplace_back();
            else
                fields.back() += juce::String::charToString ((juce::juce_wchar) data[i]);
        }

        auto record = std::make_unique<juce::DynamicObject>();

        for (size_t i = 0; i + 1 < fields.size(); i += 2)
        {
            const auto& valueField = fields[i + 1];
            const auto kind = valueField.isEmpty() ? 0 : (int) valueField[0] % 8;
            const auto rest = valueField.substring (1);
            juce::var value;

            switch (kind)
            {
                case 0:  value = rest; break;
                case 1:  value = rest.getIntValue(); break;
                case 2:  value = rest.getLargeIntValue(); break;
                case 3:  value = rest.getIntValue() / 7.0; break;
                case 4:  value = rest.isNotEmpty(); break;
                case 5:  value = juce::Array<juce::var> { rest }; break;
                case 6:  value = new juce::DynamicObject(); break;
                default: break;
            }

            record->setProperty (fields[i], value);
        }

        return juce::var (record.release());
    }

    void checkAppliedRecordRestores (const uint8_t* data, size_t size)
    {
        QuillarentProcessor processor ({ "Quillarent", false });
        processor.applySettings (recordFrom (data, size));
        const auto written = saved (processor);

        QuillarentProcessor fresh ({ "Quillarent MIDI", true });
        restore (fresh, written);
        const auto restored = saved (fresh);

        if (restored != written)
            fail ("a state written by the page does not restore", written, restored);

        for (const auto& entry : Settings::record())
            if (fresh.treeState.state[entry.id].toString() != processor.treeState.state[entry.id].toString())
                fail ("a setting written by the page came back changed", written, restored);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseFrameworkForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return -1;

    QuillarentProcessor processor ({ "Quillarent", false });
    setUpProcessor (processor);

    const auto heldBefore = heldList (processor.heldNotes);
    const auto before = saved (processor);

    restoreOnWorkerThread (processor, data, (int) size);

    if (heldList (processor.heldNotes) != heldBefore)
        fail ("restore changed the held notes", before, saved (processor));

    checkSettingsAnswer (processor);

    checkAppliedRecordRestores (data, size);

    const auto after = saved (processor);

    if (after == before)
        return 0;

    // Changed: the new state must be a fixed point of save and restore.
    restore (processor, after);
    const auto again = saved (processor);

    if (again != after)
        fail ("restoring the saved state in the same processor changed it", after, again);

    QuillarentProcessor fresh ({ "Quillarent MIDI", true });
    restore (fresh, after);
    const auto elsewhere = saved (fresh);

    if (elsewhere != after)
        fail ("restoring the saved state in a new processor gave another state", after, elsewhere);

    if (! fresh.treeState.state.isEquivalentTo (processor.treeState.state))
        fail ("the two restored trees differ", after, elsewhere);

    return 0;
}
