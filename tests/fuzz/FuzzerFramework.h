#pragma once

#include <juce_events/juce_events.h>

// The framework set up once for a fuzzer's whole run.
inline void initialiseFrameworkForFuzzing()
{
    // The processor's state object starts a timer, which needs the framework's
    // message manager, as in a host. Never shut down: libFuzzer leaves through
    // exit(), after the framework's own statics may already be gone.
    juce::initialiseJuce_GUI();

    // Every processor's state object is a timer; while one timer lives, the
    // framework keeps its timer thread, instead of starting and joining a
    // thread for each input.
    struct IdleTimer final : juce::Timer { void timerCallback() override {} };
    static const auto* keepsTimerThread = new IdleTimer();
    juce::ignoreUnused (keepsTimerThread);
}
