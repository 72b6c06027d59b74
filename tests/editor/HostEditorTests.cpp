// The system end to end: each built bundle in the test host, its editor open
// on an X display (the tests run under Xvfb), MIDI played through block
// processing, and what the screen shows read back as a person would see it.

#include "HostDriver.h"
#include "PluginSession.h"
#include "ScreenReading.h"

#include <gtest/gtest.h>

namespace
{
    struct BundleCase
    {
        const char* name;
        const char* path;
    };

    const BundleCase bundles[] = {
        { "MidiEffect", QUILLARENT_MIDI_BUNDLE },
        { "Instrument", QUILLARENT_INSTRUMENT_BUNDLE },
    };

    // Where the page puts things in the editor at its default size, 1280 x 852.
    namespace Layout
    {
        const juce::Rectangle<int> chordName { 440, 195, 440, 80 };
        const juce::Rectangle<int> notesBox { 692, 376, 228, 34 };
        const juce::Point<int> enharmonicSwitch { 84, 278 };

        // The keyboard's white keys, C2 to B5, read below the black keys.
        constexpr int firstKeyboardNote = 36;
        constexpr float keyboardLeft = 34.5f, whiteKeyWidth = 1211.0f / 28.0f;
        constexpr int whiteKeyProbeY = 790;

        juce::Point<int> whiteKey (int note)
        {
            static constexpr int whiteIndexInOctave[] { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
            const auto octave = (note - firstKeyboardNote) / 12;
            const auto index = octave * 7 + whiteIndexInOctave[note % 12];
            return { juce::roundToInt (keyboardLeft + ((float) index + 0.5f) * whiteKeyWidth), whiteKeyProbeY };
        }
    }

    bool isLitKey (juce::Colour c)      { return c.getBlue() > 150 && c.getRed() < 100; }
    bool isUnlitWhiteKey (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }

    // The chord name's colour while keys are held; it dims to grey on release.
    bool isAmber (juce::Colour c)
    {
        return c.getRed() > 150 && c.getGreen() > 100 && c.getBlue() < 110 && c.getRed() - c.getBlue() > 90;
    }

    constexpr double pageTimeoutSeconds = 60.0;

    bool hasDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

    juce::File shotsFolder (const juce::String& name)
    {
        auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("editor-shots").getChildFile (name);
        folder.createDirectory();
        return folder;
    }

    // "Test-Bundle", from the running test's name "Test/Bundle".
    juce::String testName()
    {
        return juce::String (testing::UnitTest::GetInstance()->current_test_info()->name()).replaceCharacter ('/', '-');
    }

    // Takes screenshots until one satisfies the check or the time is up; the
    // last one is kept for a person to look at.
    struct Screen
    {
        explicit Screen (HostDriver& h) : host (h), folder (shotsFolder (testName())) {}

        juce::Image shot (const juce::String& name)
        {
            last = folder.getChildFile (name + ".png");
            const auto reply = host.send ("shot " + last.getFullPathName());
            EXPECT_TRUE (reply.startsWith ("shot ")) << reply;
            return ScreenReading::load (last);
        }

        juce::Image waitFor (const juce::String& name, std::function<bool (const juce::Image&)> check,
                             double timeoutSeconds = 30.0)
        {
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;

            for (;;)
            {
                auto image = shot (name);

                if (image.isValid() && check (image))
                    return image;

                if (juce::Time::getMillisecondCounterHiRes() > deadline)
                {
                    ADD_FAILURE() << "the screen never showed " << name << "; last screenshot: " << last.getFullPathName();
                    return image;
                }

                juce::Thread::sleep (100);
            }
        }

        HostDriver& host;
        juce::File folder, last;
    };

    juce::String chordNameOn (const juce::Image& image)
    {
        return ScreenReading::squeezed (ScreenReading::readLine (image, Layout::chordName));
    }

    // The "Notes" box: the held pitch classes as the enharmonic setting spells them.
    juce::String notesOn (const juce::Image& image)
    {
        return ScreenReading::squeezed (ScreenReading::readLine (image, Layout::notesBox, 0.6f));
    }

    // B flat, D, F, A held: "Bb D F A" with flats, "A# D F A" with sharps. OCR
    // tells the letters apart surely, the accidentals less so.
    bool showsFlats (const juce::Image& image)
    {
        const auto notes = notesOn (image);
        return notes.startsWith ("B") && notes.endsWith ("DFA") && ! notes.containsChar ('#');
    }

    bool showsSharps (const juce::Image& image)
    {
        const auto notes = notesOn (image);
        return notes.startsWith ("A") && notes.endsWith ("DFA");
    }

    int amberInChordName (const juce::Image& image)
    {
        return ScreenReading::countPixels (image, Layout::chordName, isAmber);
    }

    juce::Colour pixelAt (const juce::Image& image, juce::Point<int> p)
    {
        return image.getPixelAt (p.x, p.y);
    }

    void expectOpenedAtDefaultSize (const HostDriver& host)
    {
        ASSERT_TRUE (host.isRunning());
        ASSERT_TRUE (host.openingReply().startsWith ("open 1280x852 ")) << host.openingReply();
        EXPECT_TRUE (host.openingReply().endsWith ("resizable=1")) << host.openingReply();
    }

    void waitForPage (HostDriver& host)
    {
        const auto reply = host.send ("wait-page " + juce::String (pageTimeoutSeconds));
        ASSERT_TRUE (reply.startsWith ("page shown")) << reply;
    }

    juce::Rectangle<int> parseArea (const juce::String& text)
    {
        const auto numbers = juce::StringArray::fromTokens (text.trim(), " ", "");
        return { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue() };
    }

    juce::Point<int> parseSize (const juce::String& reply)
    {
        const auto size = reply.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
        return { size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                 size.fromFirstOccurrenceOf ("x", false, false).getIntValue() };
    }

    // A host state whose settings record holds the given XML, as a project
    // saved with those settings would: made by the bundle itself, in-process.
    juce::File savedStateWith (const BundleCase& bundle, const juce::String& xml)
    {
        juce::String error;
        auto session = PluginSession::load (juce::File (bundle.path), error);

        if (session == nullptr)
        {
            ADD_FAILURE() << error;
            return {};
        }

        juce::MemoryBlock component;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), component);
        session->restoreState (PluginSession::withComponentState (session->saveState(), component));

        const auto file = shotsFolder (testName()).getChildFile ("saved-state.bin");
        const auto state = session->saveState();
        file.replaceWithData (state.getData(), state.getSize());
        return file;
    }

    void expectCleanExit (HostDriver& host)
    {
        const auto exitCode = host.finish();
        ASSERT_TRUE (exitCode.has_value()) << "the host did not end";
        EXPECT_EQ (*exitCode, 0) << "a negative code is the signal that ended the host";
        EXPECT_TRUE (host.taggedProcesses().isEmpty()) << "processes of the host outlived it";
    }
}

class HostEditorWindow : public testing::TestWithParam<BundleCase> {};
class HostEditorNotes : public testing::TestWithParam<BundleCase> {};
class HostEditorSettings : public testing::TestWithParam<BundleCase> {};
class HostEditorLifecycle : public testing::TestWithParam<BundleCase> {};

//==============================================================================
TEST_P (HostEditorWindow, OpensAtItsSizeShowsThePageAndClampsResizes)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);

    // The page, not a blank view: its own words on screen.
    Screen screen (host);
    const auto page = screen.waitFor ("page", [] (const juce::Image& image)
    {
        const auto text = ScreenReading::readAll (image);
        return ScreenReading::countColours (image, 1000) >= 1000
            && text.contains ("Enharmonic") && text.contains ("Octave");
    });
    EXPECT_EQ (page.getWidth(), 1280);
    EXPECT_EQ (page.getHeight(), 852);

    const auto screenReply = host.send ("screen");
    ASSERT_TRUE (screenReply.startsWith ("screen ")) << screenReply;
    const auto usable = parseArea (screenReply.fromFirstOccurrenceOf ("usable", false, false));
    const auto maxWidth = juce::roundToInt ((float) usable.getWidth() * 0.8f);
    const auto maxHeight = juce::roundToInt ((float) usable.getHeight() * 0.8f);

    for (const auto* asked : { "4000x4000", "100x100", "1000x400", "700x1000", "1280x852" })
    {
        const auto reply = host.send ("resize " + juce::String (asked));
        SCOPED_TRACE (juce::String (asked) + " -> " + reply);
        ASSERT_TRUE (reply.startsWith ("resized ")) << reply;
        const auto got = parseSize (reply);

        EXPECT_GE (got.x, 640);
        EXPECT_GE (got.y, 426);
        EXPECT_LE (got.x, maxWidth);
        EXPECT_LE (got.y, maxHeight);
        EXPECT_NEAR ((double) got.x / got.y, 1280.0 / 852.0, 0.01);
    }

    EXPECT_EQ (host.send ("resize 100x100"), "resized 640x426 resizable=1");
    EXPECT_EQ (host.send ("resize 1280x852"), "resized 1280x852 resizable=1");
    EXPECT_EQ (host.send ("size"), "size 1280x852 resizable=1");

    expectCleanExit (host);
}

//==============================================================================
TEST_P (HostEditorNotes, LiveNotesShowTheChordAndReleaseDimsIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);
    Screen screen (host);

    const std::vector<int> held { 48, 60, 64, 67, 71 };
    const std::vector<int> notHeld { 50, 62, 65, 69, 72 };

    ASSERT_EQ (host.send ("notes 48,60,64,67,71"), "holding 48,60,64,67,71");

    const auto lit = screen.waitFor ("held", [&] (const juce::Image& image)
    {
        for (auto note : held)
            if (! isLitKey (pixelAt (image, Layout::whiteKey (note))))
                return false;

        return chordNameOn (image).startsWith ("Cmaj7");
    });

    for (auto note : held)
        EXPECT_TRUE (isLitKey (pixelAt (lit, Layout::whiteKey (note)))) << "note " << note;

    for (auto note : notHeld)
        EXPECT_TRUE (isUnlitWhiteKey (pixelAt (lit, Layout::whiteKey (note)))) << "note " << note;

    EXPECT_TRUE (chordNameOn (lit).startsWith ("Cmaj7")) << chordNameOn (lit);
    EXPECT_GT (amberInChordName (lit), 50);

    // Release: the keys go dark at once, the name stays but dims.
    ASSERT_EQ (host.send ("notes -"), "holding");

    const auto released = screen.waitFor ("released", [&] (const juce::Image& image)
    {
        for (auto note : held)
            if (! isUnlitWhiteKey (pixelAt (image, Layout::whiteKey (note))))
                return false;

        return amberInChordName (image) == 0 && chordNameOn (image).startsWith ("Cmaj7");
    });

    EXPECT_EQ (amberInChordName (released), 0);
    EXPECT_TRUE (chordNameOn (released).startsWith ("Cmaj7")) << chordNameOn (released);

    // A new chord replaces it.
    ASSERT_EQ (host.send ("notes 57,60,64"), "holding 57,60,64");
    const auto next = screen.waitFor ("next", [&] (const juce::Image& image)
    {
        return amberInChordName (image) > 50 && chordNameOn (image).startsWith ("Am");
    });
    EXPECT_TRUE (chordNameOn (next).startsWith ("Am")) << chordNameOn (next);

    expectCleanExit (host);
}

//==============================================================================
TEST_P (HostEditorSettings, FlatsSavedBeforeOpeningShowOnThePage)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    const auto state = savedStateWith (GetParam(), "<Parameters enharmonic=\"flats\" showInversions=\"1\" "
                                                   "keyLabels=\"octaves\" maxAlternatives=\"10\" showHelpBar=\"0\"/>");
    ASSERT_TRUE (state.existsAsFile());

    HostDriver host (GetParam().path, { "--state", state.getFullPathName() });
    expectOpenedAtDefaultSize (host);
    waitForPage (host);
    Screen screen (host);

    // B flat, D, F, A: spelt "Bb D F A" with flats, "A# D F A" with sharps.
    ASSERT_EQ (host.send ("notes 58,62,65,69"), "holding 58,62,65,69");
    const auto image = screen.waitFor ("flats", showsFlats);
    EXPECT_TRUE (showsFlats (image)) << notesOn (image);

    expectCleanExit (host);
}

TEST_P (HostEditorSettings, ClickedSwitchReachesTheProcessorAndTheSavedState)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);
    Screen screen (host);

    const auto stateFile = screen.folder.getChildFile ("state.bin");
    const auto before = host.send ("save " + stateFile.getFullPathName());
    ASSERT_TRUE (before.contains ("enharmonic=\"sharps\"")) << before;

    ASSERT_EQ (host.send ("notes 58,62,65,69"), "holding 58,62,65,69");
    screen.waitFor ("sharps", showsSharps);

    const auto clicked = host.send ("click " + juce::String (Layout::enharmonicSwitch.x) + ","
                                    + juce::String (Layout::enharmonicSwitch.y));
    ASSERT_TRUE (clicked.startsWith ("clicked")) << clicked;

    // The page sends the change through "updateSettings"; the next save holds it.
    juce::String saved;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;

    for (;;)
    {
        saved = host.send ("save " + stateFile.getFullPathName());

        if (saved.contains ("enharmonic=\"flats\"") || juce::Time::getMillisecondCounterHiRes() > deadline)
            break;

        juce::Thread::sleep (100);
    }

    EXPECT_TRUE (saved.contains ("enharmonic=\"flats\"")) << saved;
    EXPECT_TRUE (saved.contains ("showInversions=\"1\" keyLabels=\"octaves\" maxAlternatives=\"10\" showHelpBar=\"0\"")) << saved;

    const auto image = screen.waitFor ("flats", showsFlats);
    EXPECT_TRUE (showsFlats (image)) << notesOn (image);

    expectCleanExit (host);

    // The saved state carries the change into the next session.
    HostDriver next (GetParam().path, { "--state", stateFile.getFullPathName() });
    expectOpenedAtDefaultSize (next);
    EXPECT_TRUE (next.send ("save " + stateFile.getFullPathName()).contains ("enharmonic=\"flats\""));
    expectCleanExit (next);
}

//==============================================================================
TEST_P (HostEditorLifecycle, OpenAndCloseTwentyTimes)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);
    ASSERT_EQ (host.send ("close"), "closed");

    // Each opening waits for its page, then closes it again.
    ASSERT_EQ (host.send ("cycle 20", 20 * (pageTimeoutSeconds + 10)), "cycled 20");

    // Closed, no web-view process is left, and the plug-in goes on playing:
    // a timer still ticking into a destroyed web view would crash the host.
    const auto helpers = host.send ("wait-helpers 30");
    EXPECT_TRUE (helpers.startsWith ("helpers gone")) << helpers;
    EXPECT_EQ (host.send ("notes 60,64,67,71"), "holding 60,64,67,71");
    EXPECT_EQ (host.send ("sleep 3"), "slept 3");
    EXPECT_TRUE (host.send ("save " + shotsFolder (testName()).getChildFile ("state.bin").getFullPathName())
                     .startsWith ("saved"));

    // Opened once more, it shows the page as the first time.
    ASSERT_TRUE (host.send ("open").startsWith ("open 1280x852"));
    waitForPage (host);
    Screen screen (host);
    screen.waitFor ("reopened", [] (const juce::Image& i) { return chordNameOn (i).startsWith ("Cmaj7"); });

    expectCleanExit (host);
}

TEST_P (HostEditorLifecycle, RemovedPluginLeavesTheHostRunning)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);

    // The last instance goes and its module unloads; WebKit must not go with
    // it while its threads still run.
    ASSERT_EQ (host.send ("remove"), "removed");
    EXPECT_EQ (host.send ("sleep 10"), "slept 10");
    EXPECT_TRUE (host.send ("wait-helpers 30").startsWith ("helpers gone"));

    expectCleanExit (host);
}

static std::string bundleName (const testing::TestParamInfo<BundleCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorWindow, testing::ValuesIn (bundles), bundleName);
INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorNotes, testing::ValuesIn (bundles), bundleName);
INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorSettings, testing::ValuesIn (bundles), bundleName);
INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorLifecycle, testing::ValuesIn (bundles), bundleName);
