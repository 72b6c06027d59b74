#pragma once

#include <juce_events/juce_events.h>

// Runs a function on the message thread and waits for it; for a thread of the
// host's own that drives the plug-in while the message thread runs its windows.
inline void onMessageThread (std::function<void()> function)
{
    juce::WaitableEvent done;

    juce::MessageManager::callAsync ([&]
    {
        function();
        done.signal();
    });

    done.wait (-1);
}
