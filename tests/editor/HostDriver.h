#pragma once

#include <juce_core/juce_core.h>

// Which host program to run, and variables added to its environment (each
// replacing an inherited one of its name).
struct HostLaunch
{
    juce::String executable { QUILLARENT_VST3_HOST };
    juce::StringArray environment;
};

// Runs the test host's "editor" command as a child process and drives it step
// by step through its standard input, reading one reply line per step. Every
// process started below it carries a tag in its environment, so that what
// survives the host can be found afterwards.
class HostDriver final
{
public:
    HostDriver (const juce::String& bundlePath, const juce::StringArray& options = {}, const HostLaunch& launch = {});
    ~HostDriver();

    bool isRunning() const noexcept { return pid > 0; }
    int processId() const noexcept { return pid; }

    // The reply to the opening of the editor, which the host does first.
    const juce::String& openingReply() const noexcept { return opening; }

    // Sends one step and returns its reply; empty if the host ended or gave
    // no reply within the time.
    juce::String send (const juce::String& step, double timeoutSeconds = 120.0);

    // Sends one step without waiting; its reply is read by readReply.
    bool post (const juce::String& step);
    juce::String readReply (double timeoutSeconds = 120.0);

    // Ends the steps and waits for the host to exit: its exit code, or the
    // negated signal that ended it, or nothing if it did not end in time.
    std::optional<int> finish (double timeoutSeconds = 60.0);

    // Kills the host outright, as a crash would, and waits for it.
    void killHost();

    // Waits until no process carrying this host's tag is alive; false if
    // some still are when the time is up.
    bool waitUntilNoTaggedProcess (double timeoutSeconds);

    // Every thread's stack in the host, by gdb, for a host that stopped
    // answering; empty if gdb is missing.
    juce::String threadStacks() const;

    // Processes still alive, anywhere on the system, that carry this host's
    // tag: the host itself or anything it started.
    juce::Array<int> taggedProcesses() const;

private:
    juce::String readLine (double timeoutSeconds);

    int pid = -1;
    int toHost = -1, fromHost = -1;
    juce::String tag, opening;
    std::string buffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostDriver)
};
