// The system end to end: each built bundle in the test host, its editor open
// on an X display (the tests run under Xvfb), MIDI played through block
// processing, and what the screen shows read back as a person would see it.

#include "EditorScenario.h"
#include "HostDriver.h"
#include "LeakReport.h"
#include "PluginSession.h"
#include "ScreenReading.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

namespace
{
    // Where the page puts things in the editor at its default size, 1280 x 852.
    namespace Layout
    {
        const juce::Rectangle<int> chordName { 440, 195, 440, 80 };
        const juce::Rectangle<int> notesBox { 692, 376, 228, 34 };
        const juce::Point<int> enharmonicSwitch { 84, 278 };
        const juce::Point<int> helpBarSwitch { 84, 358 };
        const juce::Rectangle<int> helpBar { 30, 810, 500, 32 };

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
        auto [session, error] = PluginSession::load (juce::File (bundle.path));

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

    // Saves the host's state into the file until its XML holds the text (a
    // change the page sends arrives a little later) or the time is up; the
    // last reply.
    juce::String saveUntilItHolds (HostDriver& host, const juce::File& file, const juce::String& text)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;

        for (;;)
        {
            const auto saved = host.send ("save " + file.getFullPathName());

            if (saved.contains (text) || juce::Time::getMillisecondCounterHiRes() > deadline)
                return saved;

            juce::Thread::sleep (100);
        }
    }

    juce::String clickAt (HostDriver& host, juce::Point<int> p)
    {
        return host.send ("click " + juce::String (p.x) + "," + juce::String (p.y));
    }

    // "memory host=<kB> fds=<n> <name>:<pid>=<kB> ...": the host's resident
    // memory and descriptors, and the framework's helper processes' memory
    // (WebKit's own processes apart).
    struct Memory
    {
        juce::int64 hostKb = 0, fds = 0, helpersKb = 0;
    };

    Memory parseMemory (const juce::String& reply)
    {
        EXPECT_TRUE (reply.startsWith ("memory ")) << reply;
        Memory memory;

        for (const auto& token : juce::StringArray::fromTokens (reply.fromFirstOccurrenceOf (" ", false, false), " ", ""))
        {
            const auto value = token.fromLastOccurrenceOf ("=", false, false).getLargeIntValue();

            if (token.startsWith ("host="))
                memory.hostKb = value;
            else if (token.startsWith ("fds="))
                memory.fds = value;
            else if (! token.startsWith ("WebKit"))
                memory.helpersKb += value;
        }

        return memory;
    }

    // Waits until the chord name on screen begins with the given text.
    void expectChordShown (HostDriver& host, const juce::String& shotName, const juce::String& chord)
    {
        Screen screen (host);
        const auto image = screen.waitFor (shotName, [&] (const juce::Image& i) { return chordNameOn (i).startsWith (chord); });
        EXPECT_TRUE (chordNameOn (image).startsWith (chord)) << chordNameOn (image);
    }

    // Openings may leave nothing open behind them. One-off descriptors (a
    // library opening something once) are allowed a few; a leak per opening
    // would show as many times the number of openings.
    void expectNoDescriptorGrowth (HostDriver& host, const Memory& before, const Memory& after)
    {
        constexpr int oneOffAllowance = 8;
        EXPECT_LE (after.fds, before.fds + oneOffAllowance) << before.fds << " then " << after.fds << "; " << host.send ("fds");
    }

    void expectHelpersGone (HostDriver& host)
    {
        const auto reply = host.send ("wait-helpers 30");
        EXPECT_TRUE (reply.startsWith ("helpers gone")) << reply;
    }

    void expectCleanExit (HostDriver& host)
    {
        const auto exitCode = host.finish();
        ASSERT_TRUE (exitCode.has_value()) << "the host did not end";
        EXPECT_EQ (*exitCode, 0) << "a negative code is the signal that ended the host";
        EXPECT_TRUE (host.taggedProcesses().isEmpty()) << "processes of the host outlived it";
    }
}

class HostEditorWindow : public EditorScenario {};
class HostEditorNotes : public EditorScenario {};
class HostEditorSettings : public EditorScenario {};
class HostEditorLifecycle : public EditorScenario {};
class HostEditorLeaks : public EditorScenario {};
class HostEditorHidden : public EditorScenario {};

//==============================================================================
TEST_P (HostEditorWindow, OpensAtItsSizeShowsThePageAndClampsResizes)
{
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

    // A chord of the same size in its place, as block chords arrive, then a
    // release: the dimmed name is the last chord played, not the one before.
    ASSERT_EQ (host.send ("notes 62,65,69"), "holding 62,65,69");
    screen.waitFor ("same size", [&] (const juce::Image& image)
    {
        return amberInChordName (image) > 50 && chordNameOn (image).startsWith ("Dm");
    });

    ASSERT_EQ (host.send ("notes -"), "holding");
    const auto kept = screen.waitFor ("kept", [&] (const juce::Image& image)
    {
        return amberInChordName (image) == 0 && chordNameOn (image).startsWith ("Dm");
    });
    EXPECT_TRUE (chordNameOn (kept).startsWith ("Dm")) << chordNameOn (kept);

    expectCleanExit (host);
}

//==============================================================================
TEST_P (HostEditorSettings, FlatsSavedBeforeOpeningShowOnThePage)
{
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
    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);
    Screen screen (host);

    const auto stateFile = screen.folder.getChildFile ("state.bin");
    const auto before = host.send ("save " + stateFile.getFullPathName());
    ASSERT_TRUE (before.contains ("enharmonic=\"sharps\"")) << before;

    ASSERT_EQ (host.send ("notes 58,62,65,69"), "holding 58,62,65,69");
    screen.waitFor ("sharps", showsSharps);

    const auto clicked = clickAt (host, Layout::enharmonicSwitch);
    ASSERT_TRUE (clicked.startsWith ("clicked")) << clicked;

    // The page sends the change through "updateSettings"; the next save holds it.
    const auto saved = saveUntilItHolds (host, stateFile, "enharmonic=\"flats\"");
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

// A restored setting holding a character outside ASCII: the page's load of
// the settings still completes (the restored help bar shows; the value the
// page cannot use falls back to its default) and a later click is saved. The
// answer once reached the page cut short, the load never completed and no
// change was saved again.
TEST_P (HostEditorSettings, TextOutsideAsciiRestoredBeforeOpeningLoadsAndSaves)
{
    const auto state = savedStateWith (GetParam(), juce::CharPointer_UTF8 ("<Parameters enharmonic=\"fl\xc3\xa5ts\" showInversions=\"1\" "
                                                                          "keyLabels=\"octaves\" maxAlternatives=\"10\" "
                                                                          "showHelpBar=\"1\"/>"));
    ASSERT_TRUE (state.existsAsFile());

    HostDriver host (GetParam().path, { "--state", state.getFullPathName() });
    expectOpenedAtDefaultSize (host);
    waitForPage (host);
    Screen screen (host);

    const auto showsHelpBar = [] (const juce::Image& image)
    {
        return ScreenReading::readLine (image, Layout::helpBar).contains ("Hover over elements");
    };

    const auto loaded = screen.waitFor ("help-bar", showsHelpBar);
    EXPECT_TRUE (showsHelpBar (loaded)) << ScreenReading::readLine (loaded, Layout::helpBar);

    const auto clicked = clickAt (host, Layout::enharmonicSwitch);
    ASSERT_TRUE (clicked.startsWith ("clicked")) << clicked;

    const auto saved = saveUntilItHolds (host, screen.folder.getChildFile ("state.bin"), "enharmonic=\"flats\"");
    EXPECT_TRUE (saved.contains ("enharmonic=\"flats\"")) << saved;
    EXPECT_TRUE (saved.contains ("showHelpBar=\"1\"")) << saved;

    expectCleanExit (host);
}

// The host restores a project (a preset, an undo) while the editor is open:
// the page shows the restored settings, and its next change keeps them.
TEST_P (HostEditorSettings, RestoreWhileOpenReachesThePageAndStaysAfterAClick)
{
    const auto flats = savedStateWith (GetParam(), "<Parameters enharmonic=\"flats\" showInversions=\"1\" "
                                                   "keyLabels=\"octaves\" maxAlternatives=\"10\" showHelpBar=\"0\"/>");
    ASSERT_TRUE (flats.existsAsFile());

    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);
    Screen screen (host);

    ASSERT_EQ (host.send ("notes 58,62,65,69"), "holding 58,62,65,69");
    screen.waitFor ("sharps", showsSharps);

    ASSERT_TRUE (host.send ("load " + flats.getFullPathName()).startsWith ("loaded"));
    const auto restored = screen.waitFor ("restored", showsFlats);
    ASSERT_TRUE (showsFlats (restored)) << notesOn (restored);

    const auto clicked = clickAt (host, Layout::helpBarSwitch);
    ASSERT_TRUE (clicked.startsWith ("clicked")) << clicked;

    const auto saved = saveUntilItHolds (host, screen.folder.getChildFile ("state.bin"), "showHelpBar=\"1\"");

    // Both the restored spelling and the click are in the saved state.
    EXPECT_TRUE (saved.contains ("showHelpBar=\"1\"")) << saved;
    EXPECT_TRUE (saved.contains ("enharmonic=\"flats\"")) << saved;
    // The help bar moves the boxes up, so the chord's name is read instead:
    // "Bbmaj7" with flats (the OCR may read the "b" as "o"), "A#maj7" with
    // sharps.
    const auto name = chordNameOn (screen.shot ("clicked"));
    EXPECT_TRUE (name.startsWith ("B") && ! name.containsChar ('#')) << "the click undid the restored spelling on screen: " << name;

    expectCleanExit (host);
}

//==============================================================================
TEST_P (HostEditorLifecycle, OpenAndCloseTwentyTimes)
{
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
    expectChordShown (host, "reopened", "Cmaj7");

    expectCleanExit (host);
}

TEST_P (HostEditorLifecycle, RemovedPluginLeavesTheHostRunning)
{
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

TEST_P (HostEditorLifecycle, KilledHostLeavesNoProcessBehind)
{
    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);
    ASSERT_EQ (host.send ("notes 60,64,67"), "holding 60,64,67");

    const auto helpers = host.send ("helpers");
    ASSERT_TRUE (helpers.startsWith ("helpers ") && ! helpers.startsWith ("helpers 0")) << helpers;

    // A host that crashes cleans nothing up: the web view's processes must
    // end by themselves, not spin on.
    host.killHost();
    EXPECT_TRUE (host.waitUntilNoTaggedProcess (15.0))
        << "still running 15 s after the host died: " << host.taggedProcesses().size() << " processes";
}

TEST_P (HostEditorLifecycle, ClosedWhileItsPageLoads)
{
    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);

    // Closed again before its page has loaded, or while it loads: from at
    // once to a little over half a second after opening.
    ASSERT_EQ (host.send ("close"), "closed");
    const juce::StringArray delays { "0", "0.02", "0.1", "0.3", "0.6" };

    const auto dropWhileLoading = [&]
    {
        for (const auto& delay : delays)
        {
            const auto opened = host.send ("open", 60.0);
            ASSERT_TRUE (opened.startsWith ("open ")) << "'" << opened << "'; the host's threads:\n" << host.threadStacks();

            if (delay != "0")
                ASSERT_EQ (host.send ("sleep " + delay), "slept " + delay);

            const auto closed = host.send ("close", 60.0);
            ASSERT_EQ (closed, "closed") << "the host's threads:\n" << host.threadStacks();
        }
    };

    dropWhileLoading();
    ASSERT_FALSE (HasFatalFailure());
    expectHelpersGone (host);
    const auto before = parseMemory (host.send ("memory"));

    for (int round = 0; round < 4 && ! HasFatalFailure(); ++round)
        dropWhileLoading();

    ASSERT_FALSE (HasFatalFailure());

    expectHelpersGone (host);
    const auto after = parseMemory (host.send ("memory"));

    // Twenty more openings leave nothing open and little memory behind.
    expectNoDescriptorGrowth (host, before, after);
    EXPECT_LT (after.hostKb - before.hostKb, 16 * 1024) << before.hostKb << " kB before, " << after.hostKb << " after";

    // And the next one works.
    ASSERT_TRUE (host.send ("open").startsWith ("open 1280x852"));
    waitForPage (host);
    ASSERT_EQ (host.send ("notes 57,60,64"), "holding 57,60,64");
    expectChordShown (host, "chord", "Am");

    expectCleanExit (host);
}

TEST_P (HostEditorLifecycle, ClosedWhileItsHelperIsTooBusyToQuit)
{
    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);

    // The helper cannot take the request to quit in time: the framework
    // waits a moment, then ends it with SIGTERM and waits for it to go.
    const auto frozen = host.send ("freeze-helper");
    ASSERT_TRUE (frozen.startsWith ("froze helper ") && frozen.length() > 13) << frozen;
    ASSERT_TRUE (host.post ("close"));
    juce::Thread::sleep (3000);

    for (const auto& pid : juce::StringArray::fromTokens (frozen.fromFirstOccurrenceOf ("helper ", false, false), " ", ""))
        kill (pid.getIntValue(), SIGCONT);

    // Ended by the signal, it must still count as gone: the host closes the
    // editor and goes on.
    EXPECT_EQ (host.readReply (30.0), "closed");
    expectHelpersGone (host);
    EXPECT_EQ (host.send ("notes 48,60,64,67,71", 30.0), "holding 48,60,64,67,71");

    ASSERT_TRUE (host.send ("open").startsWith ("open 1280x852"));
    waitForPage (host);
    expectChordShown (host, "reopened", "Cmaj7");

    expectCleanExit (host);
}

TEST_P (HostEditorLifecycle, AskedForButNotShownStartsNothing)
{
    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    ASSERT_EQ (host.send ("close"), "closed");
    expectHelpersGone (host);

    // Hosts ask for the editor without showing it (the framework's hasEditor(),
    // Ardour's has-editor check): each makes an editor and deletes it at once.
    // That may start no web-view helper nor hold the host's thread while one
    // starts (some 0.7 s each when it did, with a helper left per call).
    const auto probed = host.send ("probe 10");
    ASSERT_TRUE (probed.startsWith ("probed 10 editor=1 slowest ")) << probed;
    const auto slowestMs = probed.fromFirstOccurrenceOf ("slowest ", false, false).getIntValue();
    EXPECT_LT (slowestMs, 50) << probed;
    EXPECT_TRUE (probed.endsWith (" helpers 0")) << probed;

    ASSERT_EQ (host.send ("sleep 1"), "slept 1");
    EXPECT_EQ (host.send ("helpers"), "helpers 0");

    // Shown, it brings the page as ever, with one helper.
    ASSERT_TRUE (host.send ("open").startsWith ("open 1280x852"));
    waitForPage (host);
    ASSERT_EQ (host.send ("notes 48,60,64,67,71"), "holding 48,60,64,67,71");
    expectChordShown (host, "shown", "Cmaj7");

    expectCleanExit (host);
}

TEST_P (HostEditorLifecycle, HelperEndsWhenTheHostNoLongerServesTheClosedEditor)
{
    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);

    // Some hosts (Ardour) run the plug-in's messages only while one of its
    // windows is open: closing the editor must end its web view's processes
    // by itself, whatever message may follow. About 1.6 s here (the framework
    // gives its helper 1.5 s to quit); the bound leaves room for a busy
    // machine, the fault being that they never end.
    const auto closed = host.send ("close-unserved 4", 60.0);
    ASSERT_TRUE (closed.startsWith ("helpers gone after ")) << closed;
    EXPECT_LT (closed.fromFirstOccurrenceOf ("after ", false, false).getIntValue(), 4000) << closed;

    // And the plug-in works on, its next editor included.
    EXPECT_EQ (host.send ("notes 57,60,64", 30.0), "holding 57,60,64");
    ASSERT_TRUE (host.send ("open").startsWith ("open 1280x852"));
    waitForPage (host);
    expectChordShown (host, "reopened", "Am");

    expectCleanExit (host);
}

TEST_P (HostEditorLifecycle, QuickClosesReachNoXErrorToAnExitingHandler)
{
    // A GTK host ends at the first X error that reaches its handler.
    HostDriver host (GetParam().path, { "--exit-on-x-error" });
    expectOpenedAtDefaultSize (host);
    ASSERT_EQ (host.send ("close"), "closed");

    // Closed again at once or while the page's window is still being made
    // and embedded, the window the framework asks about may just have gone.
    juce::Random random (20261212);

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        const auto opened = host.send ("open", 60.0);
        ASSERT_TRUE (opened.startsWith ("open ")) << "'" << opened << "' (an empty reply: the host ended)";

        const auto delay = juce::String (0.05 + 0.55 * random.nextDouble(), 2);
        ASSERT_EQ (host.send ("sleep " + delay), "slept " + delay);

        const auto closed = host.send (cycle % 2 == 0 ? "close" : "close-unserved 10", 60.0);
        ASSERT_TRUE (closed == "closed" || closed.startsWith ("helpers gone")) << "'" << closed << "' (an empty reply: the host ended)";
    }

    expectHelpersGone (host);
    expectCleanExit (host);
}

TEST_P (HostEditorLifecycle, PageThatNeverAnswers)
{
    HostDriver host (GetParam().path);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);
    ASSERT_EQ (host.send ("notes 48,60,64,67,71"), "holding 48,60,64,67,71");

    // The page's process stops: it takes in no more ticks and answers nothing.
    const auto frozen = host.send ("freeze-page");
    ASSERT_TRUE (frozen.startsWith ("froze ") && frozen != "froze 0") << frozen;

    ASSERT_EQ (host.send ("sleep 10"), "slept 10");
    const auto early = parseMemory (host.send ("memory"));
    ASSERT_EQ (host.send ("sleep 40"), "slept 40");
    const auto late = parseMemory (host.send ("memory"));

    // Ticks are not piling up for it anywhere: not in the host, not in the
    // web view's helper (which grew by some 700 kB every 30 s when they did).
    EXPECT_LT (late.helpersKb - early.helpersKb, 400) << early.helpersKb << " kB, then " << late.helpersKb;
    EXPECT_LT (late.hostKb - early.hostKb, 2048) << early.hostKb << " kB, then " << late.hostKb;
    expectNoDescriptorGrowth (host, early, late);

    // The host's message thread goes on, and the editor closes.
    EXPECT_EQ (host.send ("size", 30.0), "size 1280x852 resizable=1");
    EXPECT_TRUE (host.send ("save " + shotsFolder (testName()).getChildFile ("state.bin").getFullPathName(), 30.0)
                     .startsWith ("saved"));
    EXPECT_EQ (host.send ("close", 60.0), "closed");

    // The stopped process ends once it may run again.
    EXPECT_TRUE (host.send ("thaw-page").startsWith ("thawed"));
    expectHelpersGone (host);

    // A new editor shows the page and the chord held all along.
    ASSERT_TRUE (host.send ("open").startsWith ("open 1280x852"));
    waitForPage (host);
    expectChordShown (host, "reopened", "Cmaj7");

    expectCleanExit (host);
}

//==============================================================================
// DAWs hide a plug-in's window instead of closing its editor, and may not
// tell the plug-in. What the page is sent is what its helper reads from the
// host's pipe, recorded by the wire tap (see wire-tap/WireTap.c).
TEST_P (HostEditorHidden, HiddenWindowIsSentNothingAndShowsTheNewChordWhenShown)
{
    const auto logs = shotsFolder (testName()).getChildFile ("wire");
    logs.deleteRecursively();
    ASSERT_TRUE (logs.createDirectory());

    const HostLaunch launch { QUILLARENT_VST3_HOST, { juce::String ("LD_PRELOAD=") + QUILLARENT_WIRE_TAP,
                                                      "QUILLARENT_WIRE_LOG=" + logs.getFullPathName() } };
    HostDriver host (GetParam().path, {}, launch);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);
    ASSERT_EQ (host.send ("notes 48,60,64,67,71"), "holding 48,60,64,67,71");
    expectChordShown (host, "held", "Cmaj7");

    const auto readByHelper = logs.findChildFiles (juce::File::findFiles, false, "in-*.bin");
    ASSERT_EQ (readByHelper.size(), 1) << "the wire tap recorded no helper";
    const auto wire = readByHelper.getFirst();

    ASSERT_EQ (host.send ("hide"), "hidden");

    // A tick already on its way when the window went may still arrive.
    ASSERT_EQ (host.send ("sleep 0.5"), "slept 0.5");
    const auto sizeWhenHidden = wire.getSize();

    // Hidden, the chord changes: some ninety ticks' time, and not a byte.
    ASSERT_EQ (host.send ("notes 57,60,64"), "holding 57,60,64");
    ASSERT_EQ (host.send ("sleep 3"), "slept 3");
    EXPECT_EQ (wire.getSize(), sizeWhenHidden) << "bytes sent to the hidden page";

    // Shown again, the page has the chord held now, without a reload.
    ASSERT_EQ (host.send ("show"), "shown");
    Screen screen (host);
    const auto shown = screen.waitFor ("shown", [] (const juce::Image& image)
    {
        return amberInChordName (image) > 50 && chordNameOn (image).startsWith ("Am");
    }, 5.0);
    EXPECT_TRUE (chordNameOn (shown).startsWith ("Am")) << chordNameOn (shown);
    EXPECT_GT (wire.getSize(), sizeWhenHidden);

    expectCleanExit (host);
}

//==============================================================================
TEST_P (HostEditorLeaks, FiftyOpeningsUnderLeakSanitizer)
{
    const auto logs = shotsFolder (testName()).getChildFile ("lsan");
    logs.deleteRecursively();
    logs.createDirectory();

    // The host with LeakSanitizer's runtime watches every allocation in its
    // process, the plug-in's included, and writes its report on exit. Full
    // stacks: the release builds keep no frame pointers.
    const HostLaunch launch { QUILLARENT_VST3_HOST_LSAN,
                              { "LSAN_OPTIONS=fast_unwind_on_malloc=0:malloc_context_size=30:exitcode=0:log_path="
                                + logs.getChildFile ("leak").getFullPathName() } };

    HostDriver host (GetParam().path, { "--keep-module" }, launch);
    expectOpenedAtDefaultSize (host);
    waitForPage (host);
    ASSERT_EQ (host.send ("notes 60,64,67"), "holding 60,64,67");
    ASSERT_EQ (host.send ("close"), "closed");

    const auto perCycle = pageTimeoutSeconds + 10.0;
    ASSERT_EQ (host.send ("cycle 9", 9 * perCycle), "cycled 9");
    expectHelpersGone (host);
    const auto afterTen = parseMemory (host.send ("memory"));

    ASSERT_EQ (host.send ("cycle 40", 40 * perCycle), "cycled 40");
    expectHelpersGone (host);
    const auto afterFifty = parseMemory (host.send ("memory"));

    expectNoDescriptorGrowth (host, afterTen, afterFifty);
    EXPECT_LT (afterFifty.hostKb - afterTen.hostKb, 32 * 1024) << afterTen.hostKb << " kB, then " << afterFifty.hostKb;

    // Still playing after the last close.
    EXPECT_EQ (host.send ("notes 62,65,69"), "holding 62,65,69");
    EXPECT_EQ (host.send ("sleep 1"), "slept 1");

    // Checked once now, with the plug-in still loaded, and again on exit.
    const auto checked = host.send ("leak-check", 300.0);
    EXPECT_TRUE (checked.startsWith ("leak-check found")) << checked;

    expectCleanExit (host);

    juce::String report;

    for (const auto& file : logs.findChildFiles (juce::File::findFiles, false, "leak*"))
        report << file.loadFileAsString();

    const auto leaks = LeakReport::parse (report, { juce::File (GetParam().path).getFileName().upToLastOccurrenceOf (".vst3", false, false) + ".so",
                                                    juce::File (QUILLARENT_VST3_HOST_LSAN).getFileName() });

    std::vector<LeakReport::Leak> own;
    std::copy_if (leaks.begin(), leaks.end(), std::back_inserter (own),
                  [] (const auto& leak) { return leak.owner == LeakReport::Owner::ownCode; });

    EXPECT_TRUE (own.empty()) << LeakReport::summarise (own) << "\nfull report in " << logs.getFullPathName();

    // What the framework and the system's libraries keep, for a person to read.
    if (! leaks.empty())
        std::cout << "leaks outside the system's own code:\n" << LeakReport::summarise (leaks) << std::endl;
}

INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorWindow, testing::ValuesIn (builtBundles), bundleName);
INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorNotes, testing::ValuesIn (builtBundles), bundleName);
INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorSettings, testing::ValuesIn (builtBundles), bundleName);
INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorLifecycle, testing::ValuesIn (builtBundles), bundleName);
INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorHidden, testing::ValuesIn (builtBundles), bundleName);
// Both bundles share one editor, and the leak run is long: one bundle is enough.
INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorLeaks, testing::Values (builtBundles[0]), bundleName);
