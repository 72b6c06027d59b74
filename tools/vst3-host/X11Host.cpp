/*
 * Wraps the Xlib calls the host needs. Each query opens a short-lived DisplayConnection of its
 * own, apart from the framework's, and closes it on return. prepare installs a handler that
 * discards X errors, and exitOnXError later swaps in one that prints the error and ends the
 * process. captureScreen reads root-window pixels and unpacks each one with the image's channel
 * masks.
 */
#include "X11Host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <unistd.h>

namespace X11Host
{
    namespace
    {
        // Returning 0 discards the error, so Xlib carries on instead of ending the process.
        int ignoreError (Display*, XErrorEvent*) { return 0; }

        int exitOnError (Display* display, XErrorEvent* event)
        {
            char text[128] = {};
            XGetErrorText (display, event->error_code, text, (int) sizeof (text));
            std::fprintf (stderr, "X error: %s, request %d.%d, resource 0x%lx; exiting as a GTK host does\n",
                          text, (int) event->request_code, (int) event->minor_code, (unsigned long) event->resourceid);
            std::fflush (stderr);

            // GTK calls exit(1); _exit leaves out the static destructors, which
            // could hang with the framework's threads still running.
            _exit (1);
        }

        // Opens the display named by $DISPLAY and closes it when the object is destroyed, so each
        // return path releases the connection.
        struct DisplayConnection
        {
            DisplayConnection() : display (XOpenDisplay (nullptr)) {}
            ~DisplayConnection() { if (display != nullptr) XCloseDisplay (display); }

            Display* display;
        };

        // Counts trailing zero bits, giving how far a masked channel must be shifted down;
        // 0xff0000 gives 16. A zero mask gives 0.
        int shiftOf (unsigned long mask)
        {
            int shift = 0;

            while (mask != 0 && (mask & 1) == 0)
            {
                mask >>= 1;
                ++shift;
            }

            return shift;
        }
    }

    void prepare()
    {
        XInitThreads();
        XSetErrorHandler (ignoreError);
    }

    void exitOnXError()
    {
        XSetErrorHandler (exitOnError);
    }

    bool isDisplayAvailable()
    {
        // The temporary connection opens and closes within this expression.
        return DisplayConnection().display != nullptr;
    }

    bool setMapped (unsigned long window, bool mapped)
    {
        DisplayConnection connection;

        // Window 0 is None in X, so it is refused rather than sent to the server.
        if (connection.display == nullptr || window == 0)
            return false;

        if (mapped)
            XMapWindow (connection.display, (Window) window);
        else
            XUnmapWindow (connection.display, (Window) window);

        // Done by the server before the caller goes on.
        XSync (connection.display, False);
        return true;
    }

    juce::Image captureScreen (juce::Rectangle<int> area)
    {
        DisplayConnection connection;
        auto* display = connection.display;

        if (display == nullptr || area.isEmpty())
            return {};

        const auto screen = DefaultScreen (display);
        // Clipping to a rectangle at the origin keeps the request inside the root window. An area
        // wholly off-screen becomes empty here.
        area = area.getIntersection ({ DisplayWidth (display, screen), DisplayHeight (display, screen) });

        if (area.isEmpty())
            return {};

        auto* xImage = XGetImage (display, RootWindow (display, screen), area.getX(), area.getY(),
                                  (unsigned int) area.getWidth(), (unsigned int) area.getHeight(),
                                  AllPlanes, ZPixmap);

        if (xImage == nullptr)
            return {};

        const auto redShift = shiftOf (xImage->red_mask);
        const auto greenShift = shiftOf (xImage->green_mask);
        const auto blueShift = shiftOf (xImage->blue_mask);

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = XGetPixel (xImage, x, y);
                // Each channel is masked and shifted down to bit 0, and the cast keeps its low 8
                // bits.
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p & xImage->red_mask) >> redShift),
                                                           (juce::uint8) ((p & xImage->green_mask) >> greenShift),
                                                           (juce::uint8) ((p & xImage->blue_mask) >> blueShift)));
            }
        }

        // The pixels have already been copied into image, so the XImage can be freed before
        // returning.
        XDestroyImage (xImage);
        return image;
    }
}
