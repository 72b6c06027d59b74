#pragma once

#include <juce_graphics/juce_graphics.h>

// The X server as the test host needs it, apart from the framework's own use.
namespace X11Host
{
    // Call before the framework starts. Makes Xlib thread-safe and replaces
    // its default error handler, which ends the process: on a server without
    // a window manager the framework asks for atoms that do not exist there.
    void prepare();

    // From now on an X error ends the process with exit code 1, as the
    // handler of a GTK host (Ardour, say) does: a plug-in's X errors must
    // never reach its host's handler. Prints the error first.
    void exitOnXError();

    // Whether an X server can be reached through $DISPLAY.
    bool isDisplayAvailable();

    // Unmaps or maps a window through a connection of its own, as another
    // program (a window manager, a DAW's toolkit) would: the window's owner
    // learns of it only from the X server. False if it cannot be done.
    bool setMapped (unsigned long window, bool mapped);

    // What the screen shows in an area of the root window, as a person would
    // see it, native child windows included. Invalid if it cannot be read.
    juce::Image captureScreen (juce::Rectangle<int> area);
}
