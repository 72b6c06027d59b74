/*
 * Runs the session on its own high-priority thread, one block per period of blockSize over
 * sampleRate. holdNotes, called from any other thread, turns a wanted set of notes into note-offs
 * and note-ons in pending. Before each block, run swaps pending out under the same lock.
 */
#include "BlockFeeder.h"

BlockFeeder::BlockFeeder (PluginSession& s)
    : juce::Thread ("host audio"), session (s)
{
}

BlockFeeder::~BlockFeeder()
{
    stop();
}

void BlockFeeder::start()
{
    startThread (juce::Thread::Priority::high);
}

void BlockFeeder::stop()
{
    stopThread (2000);
}

void BlockFeeder::holdNotes (const std::set<int>& notes)
{
    const juce::ScopedLock sl (lock);

    for (auto note : held)
        if (notes.count (note) == 0)
            pending.addEvent (juce::MidiMessage::noteOff (1, note), 0);

    for (auto note : notes)
        if (held.count (note) == 0)
            pending.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

    held = notes;
}

void BlockFeeder::run()
{
    const auto blockMs = 1000.0 * PluginSession::blockSize / PluginSession::sampleRate;
    juce::AudioBuffer<float> audio (2, PluginSession::blockSize);
    juce::MidiBuffer midi;
    auto next = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        midi.clear();

        {
            const juce::ScopedLock sl (lock);
            // Swapping leaves pending empty for the next changes, and the lock is held only for
            // the swap, never during process.
            midi.swapWith (pending);
        }

        audio.clear();
        session.process (audio, midi);
        ++blocks;

        next += blockMs;
        const auto now = juce::Time::getMillisecondCounterHiRes();

        // A host that falls behind does not try to catch up in a burst.
        if (next < now)
            next = now;
        else
            wait ((int) (next - now));
    }
}
