// The framework's XEmbedComponent, which shows the web view's page on Linux:
// destroyed at any time, it leaves no message to call into freed memory, and
// the X errors it meets on windows already gone never reach the process's
// handler, which in a plug-in is the host's.

// Before X11's declarations, whose macros (None, Bool) it would not survive.
#include <gtest/gtest.h>

// The framework's X11 declarations, for windows of the test's own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_extra/juce_gui_extra.h>

#if JUCE_LINUX
namespace
{
    // Run through CTest, the C library fills freed memory with garbage and
    // keeps no per-thread cache of freed blocks, so that a use after free
    // reads nonsense instead of the values the block happened to keep.
    bool freedMemoryHoldsGarbage()
    {
        const auto tunables = juce::SystemStats::getEnvironmentVariable ("GLIBC_TUNABLES", {});
        return tunables.contains ("glibc.malloc.tcache_count=0") && tunables.contains ("glibc.malloc.perturb=");
    }

    // A window of the test's own, on the framework's display.
    ::Window createWindow (::Display* display)
    {
        auto& x = *juce::X11Symbols::getInstance();
        const auto root = x.xRootWindow (display, x.xDefaultScreen (display));
        XSetWindowAttributes attributes {};
        const auto window = x.xCreateWindow (display, root, 0, 0, 200, 100, 0, CopyFromParent, InputOutput,
                                             nullptr, 0, &attributes);
        x.xSync (display, False);
        return window;
    }

    // The process's X error handler, as a host has it, counting what reaches it.
    std::atomic<int> errorsReachingTheProcessHandler { 0 };

    int countError (::Display*, XErrorEvent*)
    {
        ++errorsReachingTheProcessHandler;
        return 0;
    }
}

class XEmbedComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        display = juce::XWindowSystem::getInstance()->getDisplay();

        if (display == nullptr)
            GTEST_SKIP() << "needs an X display: run under xvfb-run";
    }

    ::Display* display = nullptr;
};

TEST_F (XEmbedComponentTest, ResizeQueuedBeforeDestructionIsHarmless)
{
    if (! freedMemoryHoldsGarbage())
        GTEST_SKIP() << "needs GLIBC_TUNABLES=glibc.malloc.tcache_count=0:glibc.malloc.perturb=165 (run through ctest)";

    const auto client = createWindow (display);

    {
        // Embeds the window; it does not follow the window's size.
        juce::XEmbedComponent embedding (client, false, false);
        embedding.setSize (300, 150);

        // The window is resized: the embedding queues a message that sizes it
        // back, as it does when it reads such a notice from the server.
        XEvent event {};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.display = display;
        event.xconfigure.event = client;
        event.xconfigure.window = client;
        event.xconfigure.width = 200;
        event.xconfigure.height = 100;
        ASSERT_TRUE (juce::juce_handleXEmbedEvent (nullptr, &event));

        // Destroyed while that message still waits.
    }

    // Handled after the embedding has gone, the message must find it gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    auto& x = *juce::X11Symbols::getInstance();
    x.xDestroyWindow (display, client);
    x.xSync (display, False);
}

TEST_F (XEmbedComponentTest, ErrorsOnAWindowThatWentFirstStayFromTheProcessHandler)
{
    auto& x = *juce::X11Symbols::getInstance();
    const auto previous = x.xSetErrorHandler (countError);
    errorsReachingTheProcessHandler = 0;

    {
        // The embedded window goes first, as a web view's page window does
        // when its process quits or its parent is destroyed; the embedding
        // then lets go of it, on its way out.
        const auto client = createWindow (display);
        juce::XEmbedComponent embedding (client, false, false);
        x.xDestroyWindow (display, client);
        x.xSync (display, False);
    }

    // And a plain query on a window that no longer exists.
    const auto gone = createWindow (display);
    x.xDestroyWindow (display, gone);
    XWindowAttributes attributes;
    EXPECT_EQ (x.xGetWindowAttributes (display, gone, &attributes), 0);
    x.xSync (display, False);

    x.xSetErrorHandler (previous);
    EXPECT_EQ (errorsReachingTheProcessHandler.load(), 0);
}
#endif
