// A window's refresh timer on Linux rests while the window has nothing to
// draw, so that an idle or hidden editor stops waking the host's GUI thread;
// what the timer drives must still happen when there is work: a repaint is
// painted and a vblank listener is called.

// Before X11's declarations, whose macros (None, Bool) it would not survive.
#include <gtest/gtest.h>

// The framework's X11 declarations, to ask for its display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <unistd.h>

#if JUCE_LINUX
namespace
{
    struct CountingComponent final : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkgrey);
            ++paints;
        }

        int paints = 0;
    };

    // Context switches of every thread of this process but the message
    // thread, whose dispatch loop sleeps a millisecond at a time by itself.
    long long wakeupsOfOtherThreads()
    {
        long long total = 0;
        const auto self = juce::String (getpid());

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            if (task.getFileName() == self)
                continue;

            for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
                if (line.contains ("ctxt_switches:"))
                    total += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        }

        return total;
    }

    // Wakeups per second of the other threads while the message thread
    // dispatches for half a second.
    double wakeupsPerSecondWhileDispatching()
    {
        const auto before = wakeupsOfOtherThreads();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        return (double) (wakeupsOfOtherThreads() - before) * 2.0;
    }

    bool dispatchUntil (const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return true;
    }

    // The timer at the display's rate wakes the framework's timer thread at
    // least a hundred times a second (under Xvfb, which names no rate); at
    // rest the other threads hardly wake at all.
    constexpr double restingWakeupsPerSecond = 20.0;

    // The backing image is let go three seconds after the last paint, and
    // only then may the timer rest.
    bool restsWithin (int timeoutMs)
    {
        return dispatchUntil ([] { return wakeupsPerSecondWhileDispatching() < restingWakeupsPerSecond; }, timeoutMs);
    }
}

class LinuxPeerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
            GTEST_SKIP() << "needs an X display: run under xvfb-run";
    }
};

TEST_F (LinuxPeerTest, RefreshTimerRestsWhenIdleAndWakesForWork)
{
    CountingComponent window;
    window.setBounds (0, 0, 300, 200);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    ASSERT_TRUE (dispatchUntil ([&] { return window.paints > 0; }, 5000)) << "never painted";
    EXPECT_TRUE (restsWithin (8000)) << "the refresh timer kept waking the process with nothing to draw";

    // A repaint asked for while the timer rests is painted.
    const auto paintsBefore = window.paints;
    window.repaint();
    EXPECT_TRUE (dispatchUntil ([&] { return window.paints > paintsBefore; }, 2000)) << "the repaint was never painted";

    // A vblank listener added while the timer rests is called, and keeps the
    // timer running for as long as it listens.
    ASSERT_TRUE (restsWithin (8000));
    int vBlanks = 0;
    {
        juce::VBlankAttachment attachment (&window, [&] { ++vBlanks; });
        EXPECT_TRUE (dispatchUntil ([&] { return vBlanks >= 10; }, 2000)) << "the listener was called " << vBlanks << " times";
        const auto before = vBlanks;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        EXPECT_GT (vBlanks, before) << "the listener stopped being called while it listened";
    }

    // Once it is gone, the timer rests again.
    EXPECT_TRUE (restsWithin (8000));
}
#endif
