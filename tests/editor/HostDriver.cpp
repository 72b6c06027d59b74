/*
 * Starts the test host as a child process with its standard input and output on pipes, and drives
 * it by writing one step per line and reading one reply line per step. The constructor builds the
 * child's arguments and environment, forks and execs, then reads the opening reply, so steps can
 * only follow construction. Replies are read through a byte buffer kept between calls, which holds
 * anything read past the first newline. A fresh UUID, set in the child's environment, marks the
 * host and everything it starts, so that /proc can be searched for them later. finish ends the
 * host with a "quit" step, and the destructor falls back to SIGKILL.
 */
#include "HostDriver.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// The test process's own environment, copied into the child's except for names that the launch
// replaces.
extern char** environ;

namespace
{
    // The variable that carries the tag; a child process inherits it unless it clears its
    // environment.
    constexpr const char* tagVariable = "QUILLARENT_HOST_TAG";
}

// Each driver gets a new UUID, so one driver's search never finds another driver's processes.
HostDriver::HostDriver (const juce::String& bundlePath, const juce::StringArray& options, const HostLaunch& launch)
    : tag (juce::Uuid().toString())
{
    juce::StringArray arguments { launch.executable, "editor", bundlePath };
    arguments.addArray (options);
    arguments.add ("--stdin");

    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls until exec.
    std::vector<std::string> argStrings, envStrings;

    for (const auto& a : arguments)
        argStrings.push_back (a.toStdString());

    // A variable given in the launch replaces the inherited one of that name.
    const auto isReplaced = [&launch] (const char* inherited)
    {
        // The name keeps its '=', so inherited "DISPLAY=:0" is replaced by a launch "DISPLAY=:99"
        // but not by "DISPLAY_X=1".
        const auto name = juce::String (inherited).upToFirstOccurrenceOf ("=", true, false);

        for (const auto& variable : launch.environment)
            if (variable.startsWith (name))
                return true;

        return false;
    };

    for (auto** e = environ; *e != nullptr; ++e)
        if (! isReplaced (*e))
            envStrings.emplace_back (*e);

    for (const auto& variable : launch.environment)
        envStrings.push_back (variable.toStdString());

    // The tag goes in last, after the launch variables, so a launch cannot drop it.
    envStrings.push_back (std::string (tagVariable) + "=" + tag.toStdString());

    std::vector<char*> argv, envp;

    // These pointers must stay valid until execve, so nothing is added to argStrings or envStrings
    // after this.
    for (auto& s : argStrings) argv.push_back (s.data());
    for (auto& s : envStrings) envp.push_back (s.data());

    argv.push_back (nullptr);
    envp.push_back (nullptr);

    int in[2], out[2];

    // If a pipe cannot be made, pid stays -1, isRunning is false, and post refuses every step.
    if (pipe2 (in, O_CLOEXEC) != 0 || pipe2 (out, O_CLOEXEC) != 0)
        return;

    pid = fork();

    if (pid == 0)
    {
        // dup2 clears close-on-exec on the copies, so only stdin and stdout survive the exec and
        // the pipes' other ends do not.
        dup2 (in[0], STDIN_FILENO);
        dup2 (out[1], STDOUT_FILENO);
        execve (argv[0], argv.data(), envp.data());
        // Reached only if execve fails; _exit skips the parent's exit handlers, and finish then
        // reports 127.
        _exit (127);
    }

    // The parent closes the child's ends, so a read on fromHost sees end of file once the host and
    // its children close theirs.
    close (in[0]);
    close (out[1]);
    toHost = in[1];
    fromHost = out[0];

    if (pid < 0)
        return;

    // The editor opens before any step; allow for a slow first start.
    opening = readLine (120.0);
}

HostDriver::~HostDriver()
{
    // Gives the host 30 s to quit on its own; if it does not, it is killed and reaped so that no
    // zombie remains.
    if (pid > 0 && ! finish (30.0).has_value())
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }

    // A failed test leaves nothing running into the next one; a stopped
    // process ends on SIGKILL too.
    for (auto left : taggedProcesses())
        kill (left, SIGKILL);

    if (toHost >= 0) close (toHost);
    if (fromHost >= 0) close (fromHost);
}

juce::String HostDriver::send (const juce::String& step, double timeoutSeconds)
{
    return post (step) ? readLine (timeoutSeconds) : juce::String();
}

bool HostDriver::post (const juce::String& step)
{
    // This is false after finish or killHost, or if the start failed.
    if (pid <= 0 || toHost < 0)
        return false;

    const auto line = step.toStdString() + "\n";
    // A short write counts as failure; with SIGPIPE ignored, a write to a host that has gone fails
    // here rather than ending the test.
    return write (toHost, line.data(), line.size()) == (ssize_t) line.size();
}

juce::String HostDriver::readReply (double timeoutSeconds)
{
    return readLine (timeoutSeconds);
}

juce::String HostDriver::readLine (double timeoutSeconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;

    for (;;)
    {
        // A line already buffered is returned without polling; if one read brought two replies,
        // the second waits here for the next call.
        if (const auto end = buffer.find ('\n'); end != std::string::npos)
        {
            const auto line = buffer.substr (0, end);
            buffer.erase (0, end + 1);
            return juce::String::fromUTF8 (line.c_str()).trim();
        }

        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();

        if (left <= 0)
            return {};

        pollfd fd { fromHost, POLLIN, 0 };

        // Waits at most 1 s per poll; a timeout or an interrupted poll loops back to check the
        // deadline again.
        if (poll (&fd, 1, (int) juce::jmin (left, 1000.0)) <= 0)
            continue;

        char chunk[4096];
        const auto got = read (fromHost, chunk, sizeof (chunk));

        // End of file or a read error returns empty; any partial line stays in the buffer.
        if (got <= 0)
            return {};

        buffer.append (chunk, (size_t) got);
    }
}

std::optional<int> HostDriver::finish (double timeoutSeconds)
{
    if (pid <= 0)
        return {};

    if (toHost >= 0)
    {
        // The write may fail if the host has gone; closing stdin also gives the host end of file.
        [[maybe_unused]] auto written = write (toHost, "quit\n", 5);
        close (toHost);
        toHost = -1;
    }

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;

    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        int status = 0;

        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            // A host ended by a signal gives its negated number, for example -9 after SIGKILL.
            return WIFEXITED (status) ? WEXITSTATUS (status) : -WTERMSIG (status);
        }

        juce::Thread::sleep (50);
    }

    return {};
}

void HostDriver::killHost()
{
    if (pid <= 0)
        return;

    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    pid = -1;
}

bool HostDriver::waitUntilNoTaggedProcess (double timeoutSeconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;

    while (! taggedProcesses().isEmpty())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        juce::Thread::sleep (100);
    }

    return true;
}

juce::String HostDriver::threadStacks() const
{
    juce::ChildProcess gdb;

    // gdb attaches in batch mode and prints up to 30 frames for every thread; the result is empty
    // if there is no host or gdb cannot start.
    if (pid <= 0 || ! gdb.start (juce::StringArray { "gdb", "-p", juce::String (pid), "-batch", "-ex", "thread apply all bt 30" }))
        return {};

    return gdb.readAllProcessOutput();
}

juce::Array<int> HostDriver::taggedProcesses() const
{
    const auto marker = std::string (tagVariable) + "=" + tag.toStdString();
    juce::Array<int> found;

    if (auto* dir = opendir ("/proc"))
    {
        while (auto* entry = readdir (dir))
        {
            // Non-numeric entries such as "self" give 0 from atoi and are skipped.
            const auto id = std::atoi (entry->d_name);

            if (id <= 0)
                continue;

            // An environ file that cannot be read (another user's process, or one that has just
            // ended) gives empty text, so it never matches.
            std::ifstream in ("/proc/" + std::to_string (id) + "/environ");
            std::stringstream text;
            text << in.rdbuf();
            const auto environment = text.str();

            // Variables are separated by zero bytes.
            for (size_t start = 0; start < environment.size();)
            {
                const auto end = environment.find ('\0', start);
                const auto variable = environment.substr (start, end == std::string::npos ? std::string::npos : end - start);

                // The whole "name=value" entry must match, so a variable that only starts with the
                // marker is not counted.
                if (variable == marker)
                {
                    found.add (id);
                    break;
                }

                if (end == std::string::npos)
                    break;

                start = end + 1;
            }
        }

        closedir (dir);
    }

    return found;
}
