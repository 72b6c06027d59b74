#include "Timings.h"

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
           "      loads the plug-in and opens its editor once; prints as JSON the milliseconds the load took\n"
           "      and those from opening the editor until the screen showed the page (null with --no-editor;\n"
           "      the editor needs an X display). Run it again for more samples: each load is a first one.\n";
}

int Timings::execute()
{
    // From the bundle's path to an instance ready to play, as a DAW opening a project.
    const auto loadStart = now();
    session = PluginSession::load (bundle, error);
    const auto loadMs = now() - loadStart;

    if (session == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }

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
              << ", \"firstPaintMs\": " << (firstPaintMs >= 0.0 ? juce::String (firstPaintMs, 1) : juce::String ("null"))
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
        }
    });

    if (window == nullptr)
        error = "the plug-in made no editor";

    while (window != nullptr && firstPaintMs < 0.0 && ! threadShouldExit())
    {
        if (showsPage (X11Host::captureScreen (area)))
        {
            firstPaintMs = now() - start;
        }
        else if (now() - start > timeoutSeconds * 1000.0)
        {
            error = "the editor still showed a blank view after " + juce::String (timeoutSeconds) + " s";
            break;
        }
        else
        {
            juce::Thread::sleep (pollMilliseconds);
        }
    }

    juce::MessageManager::getInstance()->stopDispatchLoop();
}

