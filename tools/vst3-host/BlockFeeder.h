#pragma once

#include "PluginSession.h"

#include <set>

// Plays the part of a host's audio thread: processes one block after another
// at the session's real-time rate, carrying whatever note changes were asked
// for since the previous block.
class BlockFeeder final : private juce::Thread
{
public:
    explicit BlockFeeder (PluginSession&);
    ~BlockFeeder() override;

    void start();
    void stop();

    // From the next block on, exactly these notes are held: note-offs for the
    // ones held now and not listed, note-ons for the new ones.
    void holdNotes (const std::set<int>& notes);

    int blocksProcessed() const noexcept { return blocks.load(); }

private:
    void run() override;

    PluginSession& session;
    juce::CriticalSection lock;
    juce::MidiBuffer pending;
    std::set<int> held;
    std::atomic<int> blocks { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockFeeder)
};
