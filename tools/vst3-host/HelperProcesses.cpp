/*
 * Finds and controls the processes this host has started by reading Linux's /proc. Each process's
 * parent comes from its stat file, and descendants walks those links breadth-first from this
 * process. prepare makes the host a child subreaper, so a helper whose own parent ended is
 * reparented here and still counted. Ended children stay as zombies until reapAll or reapEnded
 * waits on them. waitForAllToEnd and endAll reap and re-scan until no descendant remains.
 */
#include "HelperProcesses.h"

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace HelperProcesses
{
    namespace
    {
        // "pid (name) state ppid ...": the name may hold spaces and
        // parentheses, so the fields are read after the last ')'.
        juce::StringArray statFields (int pid)
        {
            const auto stat = readProcFile ("/proc/" + std::to_string (pid) + "/stat");
            return juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        }

        int parentOf (int pid)
        {
            const auto fields = statFields (pid);
            // A process that ended between listing and reading yields fewer than two fields. It is
            // filed under -1, which the walk from this process never reaches.
            return fields.size() > 1 ? fields[1].getIntValue() : -1;
        }

        void reapAll()
        {
            // Waits without blocking on every ended child, so zombies stop appearing in /proc and
            // in descendants.
            while (waitpid (-1, nullptr, WNOHANG) > 0) {}
        }
    }

    juce::String readProcFile (const std::string& path)
    {
        std::ifstream in (path);
        std::stringstream text;
        text << in.rdbuf();
        return juce::String::fromUTF8 (text.str().c_str());
    }

    std::vector<int> listNumericEntries (const char* folder)
    {
        std::vector<int> ids;

        if (auto* dir = opendir (folder))
        {
            while (auto* entry = readdir (dir))
                if (const auto id = std::atoi (entry->d_name); id > 0)
                    ids.push_back (id);

            closedir (dir);
        }

        return ids;
    }

    void prepare (bool ignoreSigpipe)
    {
        if (ignoreSigpipe)
            std::signal (SIGPIPE, SIG_IGN);

        prctl (PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    }

    juce::Array<int> descendants()
    {
        std::map<int, juce::Array<int>> children;

        for (auto pid : listNumericEntries ("/proc"))
            children[parentOf (pid)].add (pid);

        juce::Array<int> result;
        juce::Array<int> queue { (int) getpid() };

        while (! queue.isEmpty())
        {
            const auto pid = queue.removeAndReturn (0);

            for (auto child : children[pid])
            {
                result.add (child);
                queue.add (child);
            }
        }

        return result;
    }

    void reapEnded()
    {
        for (auto pid : listNumericEntries ("/proc"))
        {
            const auto fields = statFields (pid);

            // fields[0] is the state letter, so only zombies whose parent is this process are
            // waited on; live children are left alone.
            if (fields.size() > 1 && fields[0] == "Z" && fields[1].getIntValue() == (int) getpid())
                waitpid (pid, nullptr, WNOHANG);
        }
    }

    bool waitForAllToEnd (double timeoutSeconds)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;

        for (;;)
        {
            reapAll();

            if (descendants().isEmpty())
                return true;

            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;

            juce::Thread::sleep (50);
        }
    }

    juce::String nameOf (int pid)
    {
        return readProcFile ("/proc/" + std::to_string (pid) + "/comm").trim();
    }

    juce::int64 residentKilobytes (int pid)
    {
        for (const auto& line : juce::StringArray::fromLines (readProcFile ("/proc/" + std::to_string (pid) + "/status")))
            if (line.startsWith ("VmRSS:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        return 0;
    }

    int signalDescendants (const juce::String& namePrefix, int signal)
    {
        int count = 0;

        for (auto pid : descendants())
            if (nameOf (pid).startsWith (namePrefix) && kill (pid, signal) == 0)
                ++count;

        return count;
    }

    void endAll()
    {
        // Each descendant gets SIGTERM first, then up to 50 rounds of 100 ms, about five seconds,
        // to end.
        for (auto pid : descendants())
            kill (pid, SIGTERM);

        for (int i = 0; i < 50; ++i)
        {
            reapAll();

            if (descendants().isEmpty())
                return;

            juce::Thread::sleep (100);
        }

        // Whatever is left is killed outright, then reaped for up to about one second.
        for (auto pid : descendants())
            kill (pid, SIGKILL);

        for (int i = 0; i < 50 && ! descendants().isEmpty(); ++i)
        {
            juce::Thread::sleep (20);
            reapAll();
        }
    }
}
