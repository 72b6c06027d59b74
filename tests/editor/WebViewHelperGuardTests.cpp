// How a web-view helper recognises itself and notices that its host has gone.

#include "editor/WebViewHelperGuard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

// Each case pairs an argument list with the pipe expected from it. The pipe is the number right
// after the fork-child flag, and only when a second number follows as the reply pipe. Text that is
// not a number, is empty or is too big for an int yields nothing. So do a host's own command line
// and no arguments at all.
TEST (EditorWebViewHelperGuard, FindsTheCommandPipeOnlyInTheHelpersArguments)
{
    using Args = std::vector<std::string>;

    const struct
    {
        Args arguments;
        std::optional<int> pipe;
    } cases[] {
        { { "/tmp/_juce_linux_subprocess_1", "/x/Quillarent.so", "juce_gtkWebkitMain", "/x/Quillarent.so",
            "--juce-gtkwebkitfork-child", "17", "20", "agent" }, 17 },
        { { "host", "--juce-gtkwebkitfork-child", "5", "8" }, 5 },
        { { "host", "--juce-gtkwebkitfork-child", "5" }, std::nullopt },   // no reply pipe
        { { "host", "--juce-gtkwebkitfork-child", "x5", "8" }, std::nullopt },
        { { "host", "--juce-gtkwebkitfork-child", "", "8" }, std::nullopt },
        { { "host", "--juce-gtkwebkitfork-child", "99999999999999", "8" }, std::nullopt },
        { { "quillarent-vst3-host", "editor", "Quillarent.vst3" }, std::nullopt },
        { {}, std::nullopt },
    };

    for (const auto& c : cases)
    {
        // All cases run in one test, so the trace names the argument list that failed.
        SCOPED_TRACE (testing::PrintToString (c.arguments));
        EXPECT_EQ (WebViewHelperGuard::commandPipeFromArguments (c.arguments), c.pipe);
    }
}

TEST (EditorWebViewHelperGuard, SeesThePipeWriterGoEvenWithUnreadCommands)
{
    int fds[2];
    ASSERT_EQ (pipe2 (fds, O_CLOEXEC), 0);

    EXPECT_FALSE (WebViewHelperGuard::isPipeWriterGone (fds[0]));

    // A command sent just before the host died is still waiting to be read.
    ASSERT_EQ (write (fds[1], "init", 4), 4);
    // Unread bytes alone do not mean the writer has gone: only closing the write end, next, does.
    EXPECT_FALSE (WebViewHelperGuard::isPipeWriterGone (fds[0]));

    close (fds[1]);
    EXPECT_TRUE (WebViewHelperGuard::isPipeWriterGone (fds[0]));
    close (fds[0]);
}
