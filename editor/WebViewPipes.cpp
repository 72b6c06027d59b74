/*
 * On Linux, lists the process's pipe descriptors from /proc/self/fd, compares a list taken before
 * a web view is made with one taken after, and later closes the ends it found. Each end is known
 * by its number and by the device and inode of its pipe, so a number that now names something else
 * is never closed. On other platforms every list is empty and nothing is closed.
 */
#include "WebViewPipes.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <dirent.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace WebViewPipes
{
    namespace
    {
        std::optional<End> pipeEnd (int fd)
        {
           #if JUCE_LINUX
            struct stat info {};

            if (fstat (fd, &info) != 0 || ! S_ISFIFO (info.st_mode))
                return std::nullopt;

            return End { fd, (unsigned long long) info.st_dev, (unsigned long long) info.st_ino };
           #else
            juce::ignoreUnused (fd);
            return std::nullopt;
           #endif
        }
    }

    Snapshot openPipes()
    {
        Snapshot pipes;

       #if JUCE_LINUX
        std::vector<int> fds;

        if (auto* dir = opendir ("/proc/self/fd"))
        {
            const auto own = dirfd (dir);

            // atoi gives 0 for "." and "..", so the dot test keeps them from being taken as
            // descriptor 0.
            while (auto* entry = readdir (dir))
                if (const auto fd = std::atoi (entry->d_name); fd >= 0 && entry->d_name[0] != '.' && fd != own)
                    fds.push_back (fd);

            closedir (dir);
        }

        // Checked only after closedir, when the directory's own descriptor is already gone.
        for (auto fd : fds)
            if (const auto end = pipeEnd (fd))
                pipes[fd] = *end;
       #endif

        return pipes;
    }

    std::vector<End> openedByOneWebView (const Snapshot& before, const Snapshot& after)
    {
        std::vector<End> opened;
        std::map<std::pair<unsigned long long, unsigned long long>, int> endsPerPipe;

        for (const auto& [fd, end] : after)
        {
            if (const auto it = before.find (fd); it != before.end() && it->second == end)
                continue;

            opened.push_back (end);
            ++endsPerPipe[{ end.device, end.inode }];
        }

        // Four new ends over three distinct pipes means one pipe holds two of them, as in 1 + 1 +
        // 2.
        if (opened.size() != 4 || endsPerPipe.size() != 3)
            return {};

        for (const auto& [pipe, ends] : endsPerPipe)
            if (ends > 2)
                return {};

        return opened;
    }

    int closeStillOpen (const std::vector<End>& ends)
    {
        int closed = 0;

       #if JUCE_LINUX
        for (const auto& end : ends)
            if (pipeEnd (end.fd) == std::optional<End> (end) && close (end.fd) == 0)
                ++closed;
       #endif

        return closed;
    }
}
