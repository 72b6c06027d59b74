// The framework's X11 declarations and display, before its headers; they are
// only declared on Linux.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostWindow.h"

namespace HostWindow
{
    bool isViewable (const juce::Component& component)
    {
       #if JUCE_LINUX
        auto* peer = component.getPeer();

        if (peer == nullptr)
            return false;

        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr)
            return true;

        // The map state accounts for every ancestor: a window of the host's
        // that holds ours, unmapped, makes ours unviewable though it is still
        // mapped itself, and nothing tells us. One round trip per call.
        XWindowAttributes attributes {};
        const juce::XWindowSystemUtilities::ScopedXLock lock;

        // A window already gone fails the query (its error stays on the
        // framework's display); the editor is closing then anyway.
        if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display,
                                                                   (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                                                   &attributes) == 0)
            return true;

        return attributes.map_state == IsViewable;
       #else
        juce::ignoreUnused (component);
        return true;
       #endif
    }
}
