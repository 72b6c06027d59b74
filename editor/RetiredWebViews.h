#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

// Where an editor's web view goes when the editor closes, to be destroyed a
// moment later rather than at once.
//
// On Linux the framework's web view shows the page through an XEmbedComponent,
// which answers every resize of the embedded window by posting a message that
// calls back into the component through a plain pointer. A component destroyed
// while such a message still waits leaves it to call into freed memory when it
// is handled, on the host's loop or on the plug-in's own message thread, and
// the host crashes. So the web view first stops taking events from the window
// it embeds (and drops queued ones that would hand that window back), after
// which it posts no more such messages, and is destroyed by a message of its
// own: the message queue is first in, first out, so every message posted
// before has been handled by then. One still waiting when the framework shuts
// down in the module goes with the framework's other objects deleted at
// shutdown, before its windowing system; no message is handled after that.
//
// On other platforms the web view is destroyed at once. Message thread only.
class RetiredWebViews final : private juce::DeletedAtShutdown
{
public:
    // Takes the web view (or any component holding one) out of its parent and
    // destroys it once the messages waiting now have been handled.
    static void retire (std::unique_ptr<juce::Component> view);

    // How many retired web views are still waiting to be destroyed.
    static int countWaiting();

    ~RetiredWebViews() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL_INLINE (RetiredWebViews)

private:
    RetiredWebViews() = default;

    void destroy (juce::uint64 serial);

    std::map<juce::uint64, std::unique_ptr<juce::Component>> waiting;
    juce::uint64 nextSerial = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RetiredWebViews)
};
