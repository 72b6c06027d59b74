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
