#include "Timings.h"

#include "EditorProbe.h"
#include "HelperProcesses.h"
#include "MessageThread.h"
#include "X11Host.h"

#include <iostream>
#include <set>

namespace
{
    // As the editor command's wait-page: a picture with fewer colours than
    // this is still the blank view, a flat background perhaps with an edge.
    constexpr int pageColourCount = 64;

    // Between two looks at the screen; with the capture itself this bounds
    // how late a first paint is seen. Looking much more often slows the X
    // server that the web view draws through.
    constexpr int pollMilliseconds = 50;

    double now() { return juce::Time::getMillisecondCounterHiRes(); }

    bool showsPage (const juce::Image& image)
    {
        if (! image.isValid())
            return false;

        std::set<juce::uint32> colours;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                if (colours.insert (pixels.getPixelColour (x, y).getARGB()).second && (int) colours.size() >= pageColourCount)
                    return true;

        return false;
    }

    // Pixels in an area of the editor that satisfy the predicate.
    int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> predicate)
    {
        area = area.getIntersection (image.getBounds());
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += predicate (pixels.getPixelColour (x, y)) ? 1 : 0;

        return count;
    }

    // Where the page, at the editor's default size, has text in each of its
    // typefaces: until a face has loaded, its text is not drawn at all. The
    // first is a setting's label ("Enharmonic spelling", light on grey); the
    // last are the title ("Quillarent", partly amber) and a panel's heading
    // ("CHORD DISPLAY", grey on black).
    bool showsFirstText (const juce::Image& image)
    {
        return countPixels (image, { 110, 266, 160, 26 }, [] (juce::Colour c) { return c.getPerceivedBrightness() > 0.7f; }) > 150;
    }

    bool showsAllText (const juce::Image& image)
    {
        const auto amber = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 128 && c.getBlue() < 90; };
        const auto heading = [] (juce::Colour c) { return c.getPerceivedBrightness() > 0.37f; };
        return countPixels (image, { 70, 22, 160, 40 }, amber) > 200
            && countPixels (image, { 447, 110, 145, 20 }, heading) > 200;
    }

    // The processes that the web views started, WebKit's own apart: one per
    // opening of the editor.
    int countWebViewHelpers()
    {
        HelperProcesses::reapEnded();
        int count = 0;

        for (auto pid : HelperProcesses::descendants())
            if (! HelperProcesses::nameOf (pid).startsWith ("WebKit"))
                ++count;

        return count;
    }

    juce::String jsonNumber (double value)
    {
        return value >= 0.0 ? juce::String (value, 1) : juce::String ("null");
    }
}

Timings::Timings (const juce::File& b, const juce::StringArray& arguments)
    : juce::Thread ("host timings"), bundle (b)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--no-editor")
            openEditor = false;
        else if (arguments[i] == "--timeout" && i + 1 < arguments.size())
            timeoutSeconds = arguments[++i].getDoubleValue();
    }
}

Timings::~Timings()
{
    stopThread (-1);
}

const char* Timings::usage()
{
    return "  quillarent-vst3-host timings <bundle.vst3> [--no-editor] [--timeout <s>]\n"
           "      loads the plug-in, asks 10 times whether it has an editor (as hosts do before showing one),\n"
           "      then opens its editor once; prints as JSON the milliseconds the load took, the slowest of\n"
           "      the 10 answers and the helper processes they left, and those from asking for the editor to\n"
           "      its window, to the first paint of the page, to its first text and to text in every typeface,\n"
           "      with the helper processes then running (null with --no-editor; the editor needs an X\n"
           "      display). Run it again for more samples: each load is a first one.\n";
}

int Timings::execute()
{
    // From the bundle's path to an instance ready to play, as a DAW opening a project.
    const auto loadStart = now();
    auto loaded = PluginSession::load (bundle);
    const auto loadMs = now() - loadStart;

    if (! loaded)
    {
        std::cerr << loaded.error << "\n";
        return 1;
    }

    session = std::move (loaded.session);

    if (openEditor)
    {
        if (! X11Host::isDisplayAvailable())
        {
            error = "the editor needs an X display ($DISPLAY)";
        }
        else
        {
            startThread();
            juce::MessageManager::getInstance()->runDispatchLoop();
            stopThread (-1);
        }
    }

    // Both released once the message loop has stopped. Released from a
    // message, the plug-in can take the framework's hosting run loop with it
    // while a callback for one of the plug-in's file descriptors, ready in the
    // same poll, is still to be called with it, which crashes now and then; and
    // no message posted for the editor's window is handled after it is gone.
    window.reset();
    session.reset();
    HelperProcesses::endAll();

    std::cout << "{\"bundle\": " << juce::JSON::toString (bundle.getFullPathName())
              << ", \"loadMs\": " << juce::String (loadMs, 1)
              << ", \"probeSlowestMs\": " << jsonNumber (probeSlowestMs)
              << ", \"probeHelpers\": " << probeHelpers
              << ", \"windowMs\": " << jsonNumber (windowMs)
              << ", \"firstPaintMs\": " << jsonNumber (firstPaintMs)
              << ", \"firstTextMs\": " << jsonNumber (firstTextMs)
              << ", \"allTextMs\": " << jsonNumber (allTextMs)
              << ", \"helpers\": " << openHelpers
              << "}" << std::endl;

    if (error.isNotEmpty())
    {
        std::cerr << error << "\n";
        return 1;
    }

    return 0;
}

void Timings::run()
{
    // As a host checks for an editor before it shows one.
    onMessageThread ([&] { probeSlowestMs = EditorProbe::probe (session->instance(), probeCount).slowestMs; });
    probeHelpers = countWebViewHelpers();

    double start = 0.0;
    juce::Rectangle<int> area;

    onMessageThread ([&]
    {
        start = now();

        if (auto* editor = session->instance().createEditorIfNeeded())
        {
            window = std::make_unique<EditorWindow> (session->instance().getName(),
                                                     std::unique_ptr<juce::AudioProcessorEditor> (editor));
            area = juce::Desktop::getInstance().getDisplays().logicalToPhysical (window->editor().getScreenBounds());
            windowMs = now() - start;
        }
    });

    if (window == nullptr)
        error = "the plug-in made no editor";

    while (window != nullptr && allTextMs < 0.0 && ! threadShouldExit())
    {
        const auto image = X11Host::captureScreen (area);
        const auto elapsed = now() - start;

        if (firstPaintMs < 0.0 && showsPage (image))
            firstPaintMs = elapsed;

        if (firstTextMs < 0.0 && firstPaintMs >= 0.0 && showsFirstText (image))
            firstTextMs = elapsed;

        if (firstTextMs >= 0.0 && showsAllText (image))
        {
            allTextMs = elapsed;
            break;
        }

        if (elapsed > timeoutSeconds * 1000.0)
        {
            error = firstPaintMs < 0.0 ? "the editor still showed a blank view after " + juce::String (timeoutSeconds) + " s"
                                       : "the page still lacked some text after " + juce::String (timeoutSeconds) + " s";
            break;
        }

        juce::Thread::sleep (pollMilliseconds);
    }

    openHelpers = countWebViewHelpers();
    juce::MessageManager::getInstance()->stopDispatchLoop();
}
