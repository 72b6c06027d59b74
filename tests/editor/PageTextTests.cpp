// The page's text as a person sees it in the test host: there from the
// page's first paint, and the chord's whole name, quality included, in every
// opening. Text drawn in a typeface that is still loading is left unpainted
// by the web view, and the chord's quality is the only text in its face, so a
// face that arrives late shows as a chord name missing its quality.

#include "EditorScenario.h"
#include "HostDriver.h"
#include "ScreenReading.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
    // Where the page puts things in the editor at its default size, 1280 x 852:
    // the chord's name, a setting's label and the keyboard's first octave.
    const juce::Rectangle<int> chordNameArea { 440, 195, 440, 80 };
    const juce::Rectangle<int> enharmonicLabelArea { 100, 263, 200, 30 };
    const juce::Rectangle<int> octaveHeaderArea { 140, 653, 140, 30 };

    // A page that is drawn has its gradients and texture: far more colours
    // than a blank view or a bare background.
    constexpr int drawnPageColours = 1000;

    // Openings of one editor in the test of every opening.
    constexpr int openings = 4;

    // The time the chord's quality may take to follow its root on screen:
    // the page draws both in one frame, a face still loading left the
    // quality out for longer than this.
    constexpr double wholeNameSeconds = 4.0;

    // The time the held notes may take to reach the page at all.
    constexpr double notesSeconds = 60.0;

    constexpr double pageTimeoutSeconds = 60.0;

    juce::File shotsFolder()
    {
        const auto name = juce::String (testing::UnitTest::GetInstance()->current_test_info()->name()).replaceCharacter ('/', '-');
        auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("editor-shots").getChildFile (name);
        folder.createDirectory();
        return folder;
    }

    // A picture of the editor; a short pause first, so that taking pictures
    // one after another leaves the host's message thread time for the page.
    juce::Image shot (HostDriver& host, const juce::File& file)
    {
        juce::Thread::sleep (100);
        const auto reply = host.send ("shot " + file.getFullPathName());
        EXPECT_TRUE (reply.startsWith ("shot ")) << reply;
        return ScreenReading::load (file);
    }

    juce::String chordNameOn (const juce::Image& image)
    {
        return ScreenReading::squeezed (ScreenReading::readLine (image, chordNameArea));
    }

    // Words of the settings panel and of the keyboard's octave header.
    juce::String wordsOn (const juce::Image& image)
    {
        return ScreenReading::readLine (image, enharmonicLabelArea) + " " + ScreenReading::readLine (image, octaveHeaderArea);
    }

    bool showsText (const juce::String& text)
    {
        return text.contains ("Enharmonic") && text.contains ("Octave");
    }

    double now() { return juce::Time::getMillisecondCounterHiRes(); }

    void expectCleanExit (HostDriver& host)
    {
        const auto exitCode = host.finish();
        ASSERT_TRUE (exitCode.has_value()) << "the host did not end";
        EXPECT_EQ (*exitCode, 0) << "a negative code is the signal that ended the host";
    }
}

class HostEditorText : public EditorScenario {};

//==============================================================================
// The first picture of the page that is drawn at all already has its words:
// no moment in which the page is there and its text is not.
TEST_P (HostEditorText, TextAtThePagesFirstPaint)
{
    HostDriver host (GetParam().path);
    ASSERT_TRUE (host.isRunning());
    ASSERT_TRUE (host.openingReply().startsWith ("open ")) << host.openingReply();
    const auto folder = shotsFolder();

    for (int opening = 1; opening <= 2; ++opening)
    {
        SCOPED_TRACE ("opening " + juce::String (opening));

        if (opening > 1)
        {
            ASSERT_EQ (host.send ("close"), "closed");
            ASSERT_TRUE (host.send ("open").startsWith ("open "));
        }

        const auto opened = now();
        const auto deadline = opened + pageTimeoutSeconds * 1000.0;
        juce::Image first;
        juce::File firstFile;

        // As many pictures as the host can take, until one shows the page.
        for (int n = 0; now() < deadline; ++n)
        {
            firstFile = folder.getChildFile ("opening-" + juce::String (opening) + "-" + juce::String (n) + ".png");
            first = shot (host, firstFile);

            if (first.isValid() && ScreenReading::countColours (first, drawnPageColours) >= drawnPageColours)
                break;

            firstFile.deleteFile();
        }

        const auto drawnMs = now() - opened;
        ASSERT_TRUE (first.isValid() && ScreenReading::countColours (first, drawnPageColours) >= drawnPageColours)
            << "the page was never drawn";

        const auto text = wordsOn (first);
        EXPECT_TRUE (showsText (text)) << "the page's first picture has no text: " << firstFile.getFullPathName()
                                       << "\nread: " << text;

        std::cout << "opening " << opening << ": page drawn " << juce::roundToInt (drawnMs) << " ms after the editor opened"
                  << (showsText (text) ? ", with its text" : ", WITHOUT its text") << std::endl;
    }

    expectCleanExit (host);
}

//==============================================================================
// "Cmaj7": the root in one face, "maj7" in a face nothing else on the page
// uses. Each opening is a new page that loads its faces again.
TEST_P (HostEditorText, ChordsWholeNameInEveryOpening)
{
    HostDriver host (GetParam().path);
    ASSERT_TRUE (host.isRunning());
    ASSERT_TRUE (host.openingReply().startsWith ("open ")) << host.openingReply();
    const auto folder = shotsFolder();

    for (int opening = 1; opening <= openings; ++opening)
    {
        SCOPED_TRACE ("opening " + juce::String (opening));

        if (opening > 1)
        {
            ASSERT_EQ (host.send ("notes -"), "holding");
            ASSERT_EQ (host.send ("close"), "closed");
            ASSERT_TRUE (host.send ("open").startsWith ("open "));
        }

        const auto page = host.send ("wait-page " + juce::String (pageTimeoutSeconds));
        ASSERT_TRUE (page.startsWith ("page shown")) << page;

        ASSERT_EQ (host.send ("notes 48,60,64,67,71"), "holding 48,60,64,67,71");
        const auto file = folder.getChildFile ("opening-" + juce::String (opening) + ".png");

        // First the chord's root, however long the notes take to arrive...
        const auto rootDeadline = now() + notesSeconds * 1000.0;
        juce::String name;

        do
            name = chordNameOn (shot (host, file));
        while (! name.startsWith ("C") && now() < rootDeadline);

        ASSERT_TRUE (name.startsWith ("C")) << "the notes never reached the page; " << file.getFullPathName();

        // ...then its quality beside it, within moments.
        const auto rootShown = now();

        while (! name.startsWith ("Cmaj7") && now() - rootShown < wholeNameSeconds * 1000.0)
            name = chordNameOn (shot (host, file));

        EXPECT_TRUE (name.startsWith ("Cmaj7")) << "read \"" << name << "\" " << (now() - rootShown) / 1000.0
                                                << " s after the root was shown; " << file.getFullPathName();
    }

    expectCleanExit (host);
}

INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorText, testing::ValuesIn (builtBundles), bundleName);
