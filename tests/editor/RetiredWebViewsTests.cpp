// Retiring a closed editor's web view: it leaves its parent at once, but is
// destroyed only by a message of its own, after every message posted before.

#include "editor/RetiredWebViews.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#if JUCE_LINUX
namespace
{
    // Handles the messages waiting, and those they post, for a while.
    void handleMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }
}

TEST (EditorRetiredWebViews, OutliveTheMessagesPostedBeforeAndNotThoseAfter)
{
    juce::Component editor;
    auto view = std::make_unique<juce::Component>();
    editor.addAndMakeVisible (*view);
    const juce::Component::SafePointer<juce::Component> watched (view.get());

    std::optional<bool> aliveForEarlier, aliveForLater;
    juce::MessageManager::callAsync ([&] { aliveForEarlier = watched != nullptr; });

    RetiredWebViews::retire (std::move (view));

    EXPECT_EQ (editor.getNumChildComponents(), 0);
    EXPECT_NE (watched, nullptr);
    EXPECT_EQ (RetiredWebViews::countWaiting(), 1);

    juce::MessageManager::callAsync ([&] { aliveForLater = watched != nullptr; });
    handleMessages();

    ASSERT_TRUE (aliveForEarlier.has_value() && aliveForLater.has_value());
    EXPECT_TRUE (*aliveForEarlier);
    EXPECT_FALSE (*aliveForLater);
    EXPECT_EQ (watched, nullptr);
    EXPECT_EQ (RetiredWebViews::countWaiting(), 0);
}

TEST (EditorRetiredWebViews, EachGoesWithItsOwnMessage)
{
    auto first = std::make_unique<juce::Component>();
    auto second = std::make_unique<juce::Component>();
    const juce::Component::SafePointer<juce::Component> watchedFirst (first.get()), watchedSecond (second.get());

    RetiredWebViews::retire (std::move (first));

    std::optional<bool> secondAliveBetween;
    juce::MessageManager::callAsync ([&]
    {
        secondAliveBetween = watchedFirst == nullptr && watchedSecond != nullptr;
    });

    RetiredWebViews::retire (std::move (second));
    EXPECT_EQ (RetiredWebViews::countWaiting(), 2);
    handleMessages();

    EXPECT_EQ (secondAliveBetween, std::optional<bool> (true));
    EXPECT_EQ (watchedSecond, nullptr);
    EXPECT_EQ (RetiredWebViews::countWaiting(), 0);
}

TEST (EditorRetiredWebViews, ClosePipesTheirViewLeftOnlyOnceTheViewIsGone)
{
    int fds[2];
    ASSERT_EQ (pipe2 (fds, O_CLOEXEC), 0);
    const auto open = WebViewPipes::openPipes();
    const std::vector<WebViewPipes::End> leftOpen { open.at (fds[0]), open.at (fds[1]) };
    const auto isOpen = [] (int fd) { return fcntl (fd, F_GETFD) != -1; };

    auto view = std::make_unique<juce::Component>();
    const juce::Component::SafePointer<juce::Component> watched (view.get());

    // The view may still use its pipes until it is destroyed.
    std::optional<bool> openWhileViewLives;
    juce::MessageManager::callAsync ([&] { openWhileViewLives = watched != nullptr && isOpen (fds[0]) && isOpen (fds[1]); });

    RetiredWebViews::retire (std::move (view), leftOpen);
    handleMessages();

    EXPECT_EQ (openWhileViewLives, std::optional<bool> (true));
    EXPECT_EQ (watched, nullptr);
    EXPECT_FALSE (isOpen (fds[0]));
    EXPECT_FALSE (isOpen (fds[1]));
}

TEST (EditorRetiredWebViews, ThoseStillWaitingGoWithTheFrameworkAtShutdown)
{
    auto view = std::make_unique<juce::Component>();
    const juce::Component::SafePointer<juce::Component> watched (view.get());

    RetiredWebViews::retire (std::move (view));
    ASSERT_NE (watched, nullptr);

    // As the framework's shutdown deletes it, before its message queue goes.
    RetiredWebViews::deleteInstance();

    EXPECT_EQ (watched, nullptr);
    EXPECT_EQ (RetiredWebViews::countWaiting(), 0);

    // The message posted for it finds nothing left to do.
    handleMessages();
    EXPECT_EQ (RetiredWebViews::countWaiting(), 0);
}
#endif
