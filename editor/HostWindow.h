#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the host does with the window that holds the editor.
namespace HostWindow
{
    // Whether the component's window can be seen: false while the host has
    // hidden it, or a window of its own that holds it, without telling the
    // plug-in (DAWs hide a plug-in's window rather than close its editor).
    // On Linux one X query on the framework's display; elsewhere always true,
    // the framework's own visibility being all there is to go by.
    bool isViewable (const juce::Component&);
}
