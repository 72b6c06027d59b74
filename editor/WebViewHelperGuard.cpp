#include "WebViewHelperGuard.h"

#include <juce_core/juce_core.h>

#include <fstream>
#include <iterator>

#if JUCE_LINUX
 #include <poll.h>
 #include <sys/prctl.h>
 #include <csignal>
 #include <unistd.h>
#endif

namespace WebViewHelperGuard
{
    // How the framework starts its helper: "... --juce-gtkwebkitfork-child
    // <fd to read commands from> <fd to write replies to> [user agent]".
    static constexpr const char* helperFlag = "--juce-gtkwebkitfork-child";

    std::optional<int> commandPipeFromArguments (const std::vector<std::string>& arguments)
    {
        for (size_t i = 0; i + 2 < arguments.size(); ++i)
        {
            if (arguments[i] != helperFlag)
                continue;

            const auto& text = arguments[i + 1];

            if (text.empty() || text.size() > 9 || text.find_first_not_of ("0123456789") != std::string::npos)
                return std::nullopt;

            return std::stoi (text);
        }

        return std::nullopt;
    }

    bool isPipeWriterGone (int fd)
    {
       #if JUCE_LINUX
        pollfd p { fd, POLLIN, 0 };
        return poll (&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
       #else
        juce::ignoreUnused (fd);
        return false;
       #endif
    }

   #if JUCE_LINUX
    namespace
    {
        std::vector<std::string> ownArguments()
        {
            std::ifstream in ("/proc/self/cmdline", std::ios::binary);
            const std::string all { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };

            std::vector<std::string> arguments;

            for (size_t start = 0; start < all.size();)
            {
                const auto end = all.find ('\0', start);
                arguments.push_back (all.substr (start, end == std::string::npos ? std::string::npos : end - start));

                if (end == std::string::npos)
                    break;

                start = end + 1;
            }

            return arguments;
        }

        void exitAtOnce (int)
        {
            _exit (0);
        }
    }
   #endif

    bool endWithHostIfHelper()
    {
       #if JUCE_LINUX
        const auto pipe = commandPipeFromArguments (ownArguments());

        if (! pipe.has_value())
            return false;

        prctl (PR_SET_PDEATHSIG, SIGKILL);

        // The host asks a helper that is slow to quit to end with SIGTERM, then
        // waits for it to have exited, and would wait forever, at full CPU,
        // for one that the signal killed instead. So it exits.
        std::signal (SIGTERM, exitAtOnce);

        if (isPipeWriterGone (*pipe))
            _exit (0);

        return true;
       #else
        return false;
       #endif
    }
}
