#pragma once

#include <juce_core/juce_core.h>

// The processes that the plug-ins' web views start below the host. A
// plug-in's web-view helper may outlive its host or, dying first, get its host
// killed by SIGPIPE (the unpatched framework's did both); the host guards
// against both, unless asked to leave SIGPIPE at its default as most hosts
// do, and leaves none of them behind.
namespace HelperProcesses
{
    // Call first thing: ignores SIGPIPE (unless asked to leave it at its
    // default, as most hosts do) and adopts orphaned descendants, so that a
    // helper's own children stay within reach of endAll.
    void prepare (bool ignoreSigpipe = true);

    // The process ids below this process, children first.
    juce::Array<int> descendants();

    // Reaps the children that have ended: the web view's processes that the
    // host adopted when their parent ended before them.
    void reapEnded();

    // Waits up to the given time for every descendant to end by itself,
    // reaping them; true if none is left.
    bool waitForAllToEnd (double timeoutSeconds);

    // Asks every descendant to end, waits for them a while, then kills the
    // rest and reaps them all.
    void endAll();

    // A process's short name, as the kernel keeps it (at most 15 characters).
    juce::String nameOf (int pid);

    // A process's resident memory in kilobytes; 0 once it has gone.
    juce::int64 residentKilobytes (int pid);

    // Sends a signal to every descendant whose short name starts with the
    // prefix; the number signalled.
    int signalDescendants (const juce::String& namePrefix, int signal);

    // A file under /proc, read whole (they report a size of 0).
    juce::String readProcFile (const std::string& path);

    // The numeric entries of a folder under /proc: process or thread ids.
    std::vector<int> listNumericEntries (const char* folder);
}
