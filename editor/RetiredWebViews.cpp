// The framework's X11 declarations (Linux and BSD only), for the plug-in's own
// display connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "RetiredWebViews.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
    void findEmbeddings (juce::Component& component, juce::Array<juce::XEmbedComponent*>& found)
    {
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&component))
            found.add (embedding);

        for (auto* child : component.getChildren())
            findEmbeddings (*child, found);
    }

    // The X windows directly inside the window that shows the component: while
    // it is shown, each embedding's own window is one of them.
    std::vector<::Window> windowsInsidePeer (const juce::Component& component)
    {
        std::vector<::Window> windows;
        auto* peer = component.getPeer();
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();

        if (peer == nullptr || display == nullptr)
            return windows;

        auto& x = *juce::X11Symbols::getInstance();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        ::Window root = 0, parent = 0, * children = nullptr;
        unsigned int count = 0;

        if (x.xQueryTree (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                          &root, &parent, &children, &count) != 0
            && children != nullptr)
        {
            windows.assign (children, children + count);
            x.xFree (children);
        }

        return windows;
    }

    // Events that the display connection has received but the framework has
    // not yet handled wait in its queue, sometimes for long. An embedding that
    // let go of its window would take one back when it handles a queued
    // notice of a window put into its own (as when it first took it), and
    // post messages again: such notices for these windows are dropped.
    void dropQueuedEmbeddingNotices (const std::vector<::Window>& windows)
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();

        if (windows.empty() || display == nullptr)
            return;

        auto& x = *juce::X11Symbols::getInstance();
        const juce::XWindowSystemUtilities::ScopedXLock lock;

        // Everything the server has sent so far, into the queue.
        x.xSync (display, False);

        XEvent event;

        for (auto window : windows)
            for (auto type : { ReparentNotify, CreateNotify })
                while (x.xCheckTypedWindowEvent (display, window, type, &event) != False) {}
    }

    // Every embedding in the component's tree lets go of the window it embeds
    // for good: it takes none of that window's events any more, so it posts
    // nothing more for it.
    void stopEmbedding (juce::Component& view)
    {
        juce::Array<juce::XEmbedComponent*> embeddings;
        findEmbeddings (view, embeddings);

        if (embeddings.isEmpty())
            return;

        // Found while the view is still shown, before the embeddings' own
        // windows leave the one that shows it.
        const auto windows = windowsInsidePeer (view);

        for (auto* embedding : embeddings)
            embedding->removeClient();

        dropQueuedEmbeddingNotices (windows);
    }
}
#endif

void RetiredWebViews::retire (std::unique_ptr<juce::Component> view)
{
    if (view == nullptr)
        return;

   #if JUCE_LINUX || JUCE_BSD
    stopEmbedding (*view);
   #endif

    if (auto* parent = view->getParentComponent())
        parent->removeChildComponent (view.get());

   #if JUCE_LINUX || JUCE_BSD
    auto* keeper = getInstance();
    const auto serial = keeper->nextSerial++;
    keeper->waiting[serial] = std::move (view);

    // Handled after every message posted before it. If the keeper has gone
    // first, at shutdown, it took the view with it.
    const auto posted = juce::MessageManager::callAsync ([serial]
    {
        if (auto* k = getInstanceWithoutCreating())
            k->destroy (serial);
    });

    if (! posted)
        keeper->destroy (serial);
   #else
    view.reset();
   #endif
}

int RetiredWebViews::countWaiting()
{
    if (auto* keeper = getInstanceWithoutCreating())
        return (int) keeper->waiting.size();

    return 0;
}

RetiredWebViews::~RetiredWebViews()
{
    clearSingletonInstance();
    waiting.clear();
}

void RetiredWebViews::destroy (juce::uint64 serial)
{
    const auto it = waiting.find (serial);

    if (it == waiting.end())
        return;

    // Out of the table before it goes, in case its destruction comes back here.
    [[maybe_unused]] const auto retired = waiting.extract (it);
}
