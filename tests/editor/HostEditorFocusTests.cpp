// The keyboard in the page, as a person uses it on a desktop: under a window
// manager, which focuses the top-level window on every click in it, a click
// in the page gives the page the keyboard, every time, and typed keys land in
// the chord search. Each test runs the test host on its own X display (see
// --own-display) and starts a window manager there.

#include "EditorScenario.h"
#include "HostDriver.h"
#include "ScreenReading.h"

#include <gtest/gtest.h>

namespace
{
    // Where the page puts things in the editor at its default size, 1280 x 852.
    namespace Layout
    {
        const juce::Point<int> searchField { 210, 167 };
        const juce::Rectangle<int> searchText { 72, 146, 220, 42 };

        // Elsewhere in the page: the chord's name, and an empty stretch of the
        // settings panel's card.
        const juce::Point<int> elsewhere[] { { 660, 235 }, { 200, 420 } };
    }

    constexpr double pageTimeoutSeconds = 60.0;

    // A chord name to type in each round, each unlike the one before, so that
    // a round whose keys went astray shows the last round's name.
    const char* const typedNames[] { "Cmaj7", "Dm", "G7", "Am", "Fmaj7", "Em", "Bdim", "Caug" };

    juce::File shotsFolder()
    {
        const auto name = juce::String (testing::UnitTest::GetInstance()->current_test_info()->name()).replaceCharacter ('/', '-');
        auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("editor-shots").getChildFile (name);
        folder.createDirectory();
        return folder;
    }

    // The field's text; the caret, blinking after it, is no part of it.
    juce::String searchTextOn (const juce::Image& image)
    {
        return ScreenReading::squeezed (ScreenReading::readLine (image, Layout::searchText)).trimCharactersAtEnd ("|lI!");
    }

    // Openbox on the test's own display, as a desktop has a window manager;
    // ended with the test.
    class WindowManager
    {
    public:
        WindowManager()
        {
            if (! process.start (juce::StringArray { "openbox", "--sm-disable" }, 0))
                return;

            // Running once it has claimed the screen.
            for (int i = 0; i < 100 && ! running; ++i)
            {
                juce::ChildProcess xprop;

                if (xprop.start (juce::StringArray { "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }))
                    running = xprop.readAllProcessOutput().contains ("window id");

                if (! running)
                    juce::Thread::sleep (100);
            }
        }

        ~WindowManager() { process.kill(); }

        bool isRunning() const noexcept { return running; }

    private:
        juce::ChildProcess process;
        bool running = false;
    };
}

class HostEditorFocus : public EditorScenario {};

//==============================================================================
TEST_P (HostEditorFocus, EveryClickInThePageGivesTheSearchFieldTheKeys)
{
    const WindowManager windowManager;
    ASSERT_TRUE (windowManager.isRunning()) << "openbox did not start";

    HostDriver host (GetParam().path);
    ASSERT_TRUE (host.isRunning());
    ASSERT_TRUE (host.openingReply().startsWith ("open 1280x852 ")) << host.openingReply();

    const auto page = host.send ("wait-page " + juce::String (pageTimeoutSeconds));
    ASSERT_TRUE (page.startsWith ("page shown")) << page;

    // The window manager places and decorates the window after it shows; a
    // click before that lands where the window was.
    ASSERT_EQ (host.send ("sleep 2"), "slept 2");

    const auto folder = shotsFolder();
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + "," + juce::String (p.y); };
    int heldText = 0;
    juce::StringArray missed;

    for (int round = 0; round < (int) std::size (typedNames); ++round)
    {
        const juce::String name (typedNames[round]);
        SCOPED_TRACE ("round " + juce::String (round + 1) + ", typing " + name);

        // Somewhere else in the page first, then into the field.
        ASSERT_TRUE (host.send ("click " + at (Layout::elsewhere[round % 2])).startsWith ("clicked"));
        ASSERT_TRUE (host.send ("click " + at (Layout::searchField)).startsWith ("clicked"));

        // A person's hand goes from the mouse to the keys; what the field held
        // is replaced by the new name.
        ASSERT_EQ (host.send ("sleep 0.5"), "slept 0.5");
        ASSERT_EQ (host.send ("key ctrl+a"), "pressed ctrl+a");
        ASSERT_EQ (host.send ("type " + name), "typed " + name);

        // The page draws the keys within a few frames; a busy machine may
        // take some seconds.
        const auto shotFile = folder.getChildFile ("round-" + juce::String (round + 1) + ".png");
        juce::String shown;

        for (int attempt = 0; attempt < 50 && shown != name; ++attempt)
        {
            juce::Thread::sleep (100);
            const auto reply = host.send ("shot " + shotFile.getFullPathName());
            ASSERT_TRUE (reply.startsWith ("shot ")) << reply;
            shown = searchTextOn (ScreenReading::load (shotFile));
        }

        if (shown == name)
            ++heldText;
        else
            missed.add (juce::String (round + 1) + ": '" + shown + "'");
    }

    EXPECT_EQ (heldText, (int) std::size (typedNames))
        << "rounds whose typing did not reach the field (round: what it showed): " << missed.joinIntoString (", ")
        << "; pictures in " << folder.getFullPathName();

    const auto exitCode = host.finish();
    ASSERT_TRUE (exitCode.has_value()) << "the host did not end";
    EXPECT_EQ (*exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorFocus, testing::ValuesIn (builtBundles), bundleName);
