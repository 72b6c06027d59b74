// The web view's helper process where hosts and systems differ from a
// desktop: no display, SIGPIPE left at its default, a temporary folder that
// cannot run programs, a fresh home folder, no -dev packages. Each built
// bundle in the test host, end to end.

#include "EditorScenario.h"
#include "HostDriver.h"
#include "ScreenReading.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    constexpr double pageTimeoutSeconds = 60.0;

    struct Finished
    {
        int status = 0;   // the exit code, or the negated signal that ended it
        juce::String output;
    };

    // Runs the test host to its end with a changed environment: the named
    // variables removed, the given ones set.
    Finished runHost (const juce::StringArray& arguments, const juce::StringArray& removed, const juce::StringArray& added)
    {
        std::vector<std::string> argStrings { QUILLARENT_VST3_HOST }, envStrings;

        for (const auto& a : arguments)
            argStrings.push_back (a.toStdString());

        for (auto** e = environ; *e != nullptr; ++e)
            if (! removed.contains (juce::String (*e).upToFirstOccurrenceOf ("=", false, false)))
                envStrings.emplace_back (*e);

        for (const auto& variable : added)
            envStrings.push_back (variable.toStdString());

        std::vector<char*> argv, envp;

        for (auto& s : argStrings) argv.push_back (s.data());
        for (auto& s : envStrings) envp.push_back (s.data());

        argv.push_back (nullptr);
        envp.push_back (nullptr);

        int out[2];

        if (pipe2 (out, O_CLOEXEC) != 0)
            return { -1, "pipe failed" };

        const auto pid = fork();

        if (pid == 0)
        {
            dup2 (out[1], STDOUT_FILENO);
            execve (argv[0], argv.data(), envp.data());
            _exit (127);
        }

        close (out[1]);
        std::string text;
        char buffer[4096];
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 120000.0;

        for (;;)
        {
            pollfd p { out[0], POLLIN, 0 };

            if (poll (&p, 1, 1000) > 0)
            {
                const auto n = read (out[0], buffer, sizeof (buffer));

                if (n <= 0)
                    break;

                text.append (buffer, (size_t) n);
            }

            if (juce::Time::getMillisecondCounterHiRes() > deadline)
            {
                kill (pid, SIGKILL);
                break;
            }
        }

        close (out[0]);
        int status = 0;
        waitpid (pid, &status, 0);

        return { WIFSIGNALED (status) ? -WTERMSIG (status) : WEXITSTATUS (status), juce::String::fromUTF8 (text.c_str()) };
    }

    juce::String testName()
    {
        return juce::String (testing::UnitTest::GetInstance()->current_test_info()->name()).replaceCharacter ('/', '-');
    }

    // A fresh folder of this test's own, below the working directory.
    juce::File freshFolder (const juce::String& name)
    {
        auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("webview-helper").getChildFile (testName())
                          .getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    void waitForPage (HostDriver& host)
    {
        const auto reply = host.send ("wait-page " + juce::String (pageTimeoutSeconds));
        ASSERT_TRUE (reply.startsWith ("page shown")) << reply;
    }

    void expectCleanExit (HostDriver& host)
    {
        const auto exitCode = host.finish();
        ASSERT_TRUE (exitCode.has_value()) << "the host did not end";
        EXPECT_EQ (*exitCode, 0) << "a negative code is the signal that ended the host";
    }

    // Every folder below a folder, by its path relative to it.
    juce::StringArray foldersBelow (const juce::File& root)
    {
        juce::StringArray paths;

        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findDirectories))
            paths.add (entry.getFile().getRelativePathFrom (root));

        paths.sort (false);
        return paths;
    }

    // A tmpfs mounted noexec, as hardened systems mount /tmp; unmounted when
    // it goes. Needs root.
    struct NoexecMount
    {
        NoexecMount() : folder (freshFolder ("noexec"))
        {
            const auto command = "mount -t tmpfs -o noexec,nosuid,nodev,size=64m quillarent-noexec '"
                                 + folder.getFullPathName() + "' 2>/dev/null";
            mounted = std::system (command.toRawUTF8()) == 0;
        }

        ~NoexecMount()
        {
            if (mounted)
                std::system (("umount -l '" + folder.getFullPathName() + "'").toRawUTF8());
        }

        juce::File folder;
        bool mounted = false;
    };
}

// Run where no display can be opened, on purpose.
class HostWithoutDisplay : public testing::TestWithParam<BundleCase> {};

class HostWebViewHelper : public EditorScenario {};

//==============================================================================
// A render, a scan or a validator: the editor is created where no display can
// be opened, by a host that leaves SIGPIPE at its default.
TEST_P (HostWithoutDisplay, EditorWithoutDisplayStartsNoHelper)
{
    // The helper program is copied into the temporary folder to be started:
    // one untouched all along saw no helper.
    const auto temp = freshFolder ("tmp");
    const auto longAgo = juce::Time (2001, 0, 1, 0, 0);
    ASSERT_TRUE (temp.setLastModificationTime (longAgo));

    const auto finished = runHost ({ "--sigpipe-default", "headless-editor", GetParam().path }, { "DISPLAY", "WAYLAND_DISPLAY" },
                                   { "TMPDIR=" + temp.getFullPathName() });

    EXPECT_EQ (finished.status, 0) << "a negative code is the signal that ended the host (SIGPIPE is "
                                   << SIGPIPE << ")\n" << finished.output;
    // (Children are not counted: the framework itself runs short-lived ones,
    // gsettings, to read the desktop's theme.)
    EXPECT_TRUE (finished.output.contains ("headless hasEditor=1 editor=1 ")) << finished.output;
    EXPECT_EQ (temp.getLastModificationTime(), longAgo) << "a helper was placed in the temporary folder";
}

//==============================================================================
// The helper dies while the editor is open; the editor goes on writing to it.
TEST_P (HostWebViewHelper, DeadHelperLeavesTheHostRunning)
{
    HostDriver host (GetParam().path, { "--sigpipe-default" });
    ASSERT_TRUE (host.openingReply().startsWith ("open ")) << host.openingReply();
    waitForPage (host);

    const auto stopped = host.send ("freeze-helper");
    ASSERT_TRUE (stopped.startsWith ("froze helper ") && stopped.length() > 13) << stopped;

    for (const auto& pid : juce::StringArray::fromTokens (stopped.fromFirstOccurrenceOf ("helper ", false, false), " ", ""))
        kill (pid.getIntValue(), SIGKILL);

    // Ticks keep going to the dead helper meanwhile.
    EXPECT_EQ (host.send ("sleep 2"), "slept 2");
    EXPECT_EQ (host.send ("size"), "size 1280x852 resizable=1");
    EXPECT_EQ (host.send ("close", 60.0), "closed");
    EXPECT_TRUE (host.send ("wait-helpers 30").startsWith ("helpers gone"));

    ASSERT_TRUE (host.send ("open").startsWith ("open 1280x852"));
    waitForPage (host);

    expectCleanExit (host);
}

//==============================================================================
// The helper program is copied somewhere and run from there: a temporary
// folder that cannot run it is passed over for one of the user's own; with
// none, the editor says so.
TEST_P (HostWebViewHelper, TemporaryFolderThatCannotRunTheHelper)
{
    NoexecMount noexec;

    if (! noexec.mounted)
        GTEST_SKIP() << "needs root, to mount a noexec tmpfs";

    const auto usable = freshFolder ("usable");
    const auto noexecTemp = noexec.folder.getChildFile ("tmp");
    noexecTemp.createDirectory();

    const struct
    {
        const char* name;
        juce::File temp, home;
        bool pageShown;
    } cases[] {
        { "noexec temporary folder", noexecTemp, usable.getChildFile ("home-a"), true },
        { "missing temporary folder", usable.getChildFile ("missing"), usable.getChildFile ("home-b"), true },
        { "nowhere that may run it", noexecTemp, noexec.folder.getChildFile ("home"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.home.createDirectory();

        const HostLaunch launch { QUILLARENT_VST3_HOST,
                                  { "TMPDIR=" + c.temp.getFullPathName(), "HOME=" + c.home.getFullPathName(),
                                    "XDG_RUNTIME_DIR=", "XDG_CACHE_HOME=", "XDG_DATA_HOME=" } };
        HostDriver host (GetParam().path, {}, launch);
        ASSERT_TRUE (host.openingReply().startsWith ("open 1280x852")) << host.openingReply();

        if (c.pageShown)
        {
            waitForPage (host);
        }
        else
        {
            EXPECT_EQ (host.send ("helpers"), "helpers 0");

            // Read until the window has been drawn, or the time is up.
            const auto shot = freshFolder (juce::String (c.name).replaceCharacter (' ', '-')).getChildFile ("editor.png");
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;
            juce::String text;

            while (! (text.contains ("cannot be shown") && text.contains ("noexec"))
                   && juce::Time::getMillisecondCounterHiRes() < deadline)
            {
                ASSERT_TRUE (host.send ("shot " + shot.getFullPathName()).startsWith ("shot "));
                text = ScreenReading::readAll (ScreenReading::load (shot)).replaceCharacters ("\n", "  ");
            }

            EXPECT_TRUE (text.contains ("cannot be shown") && text.contains ("noexec")) << text << "; " << shot.getFullPathName();
        }

        expectCleanExit (host);
    }
}

//==============================================================================
// The helper program's copy in the temporary folder: a host killed with the
// editor open cleans nothing up, so none may be left there once it runs.
TEST_P (HostWebViewHelper, HelperCopyGoneWhileTheHelperRuns)
{
    const auto temp = freshFolder ("tmp");
    const auto copies = [&] { return temp.findChildFiles (juce::File::findFiles, false, "_juce_linux_subprocess*"); };

    HostDriver host (GetParam().path, {}, { QUILLARENT_VST3_HOST, { "TMPDIR=" + temp.getFullPathName() } });
    ASSERT_TRUE (host.openingReply().startsWith ("open 1280x852")) << host.openingReply();
    waitForPage (host);

    const auto helpers = host.send ("helpers");
    ASSERT_TRUE (helpers.startsWith ("helpers ") && ! helpers.startsWith ("helpers 0")) << helpers;
    EXPECT_TRUE (copies().isEmpty()) << "left in " << temp.getFullPathName() << " while the helper runs";

    host.killHost();
    EXPECT_TRUE (host.waitUntilNoTaggedProcess (15.0));
    EXPECT_TRUE (copies().isEmpty()) << "left in " << temp.getFullPathName() << " by the killed host";
}

//==============================================================================
// WebKit keeps data and caches in folders named after the program: openings
// may not leave new ones each time.
TEST_P (HostWebViewHelper, OpeningsLeaveNoFoldersBehind)
{
    static const juce::String originStorage { ".local/share/juce-webview-helper/storage" };

    const auto home = freshFolder ("home");
    const HostLaunch launch { QUILLARENT_VST3_HOST,
                              { "HOME=" + home.getFullPathName(), "XDG_CACHE_HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=" } };

    HostDriver host (GetParam().path, {}, launch);
    ASSERT_TRUE (host.openingReply().startsWith ("open 1280x852")) << host.openingReply();
    waitForPage (host);
    ASSERT_EQ (host.send ("close"), "closed");

    // The page's own storage (one folder for its origin) is written once,
    // by the first opening or the next.
    ASSERT_EQ (host.send ("cycle 1", pageTimeoutSeconds + 10), "cycled 1");
    ASSERT_TRUE (host.send ("wait-helpers 30").startsWith ("helpers gone"));
    const auto afterTwo = foldersBelow (home);

    ASSERT_EQ (host.send ("cycle 3", 3 * (pageTimeoutSeconds + 10)), "cycled 3");
    ASSERT_TRUE (host.send ("wait-helpers 30").startsWith ("helpers gone"));
    const auto afterFive = foldersBelow (home);

    // Except for the page's own storage: WebKit makes its origin's folder
    // when it first writes there, which may be any opening. It is one folder,
    // named after the origin, whatever the number of openings.
    const auto withoutOriginStorage = [] (const juce::StringArray& folders)
    {
        juce::StringArray kept;

        for (const auto& folder : folders)
            if (! folder.startsWith (originStorage + "/"))
                kept.add (folder);

        return kept;
    };

    EXPECT_EQ (withoutOriginStorage (afterFive), withoutOriginStorage (afterTwo))
        << "after two openings:\n" << afterTwo.joinIntoString ("\n")
        << "\nafter five:\n" << afterFive.joinIntoString ("\n");

    int origins = 0;

    for (const auto& folder : afterFive)
        if (folder.startsWith (originStorage + "/") && ! folder.fromFirstOccurrenceOf (originStorage + "/", false, false).containsChar ('/'))
            ++origins;

    EXPECT_LE (origins, 1) << afterFive.joinIntoString ("\n");

    for (const auto& folder : afterFive)
        EXPECT_FALSE (folder.contains ("_juce_linux_subprocess")) << folder;

    expectCleanExit (host);
}

//==============================================================================
// A user's system has the libraries' runtime packages, not their -dev
// packages with the unversioned names.
TEST_P (HostWebViewHelper, RunsWithoutDevelopmentLibraryNames)
{
    const auto refused = freshFolder ("log").getChildFile ("refused.txt");
    const HostLaunch launch { QUILLARENT_VST3_HOST,
                              { juce::String ("LD_PRELOAD=") + QUILLARENT_REFUSE_DEV_LIBRARY_NAMES,
                                "QUILLARENT_REFUSED_LOG=" + refused.getFullPathName() } };

    HostDriver host (GetParam().path, {}, launch);
    ASSERT_TRUE (host.openingReply().startsWith ("open 1280x852")) << host.openingReply();
    waitForPage (host);
    expectCleanExit (host);

    // Nothing needed the -dev names.
    EXPECT_EQ (refused.loadFileAsString(), "") << "refused: " << refused.loadFileAsString();
}

//==============================================================================
// WebKit belongs to the helper: the host's own process, a DAW's in real use,
// loads none of it, also with the page on screen.
TEST_P (HostWebViewHelper, HostProcessLoadsNoWebKit)
{
    HostDriver host (GetParam().path);
    ASSERT_TRUE (host.openingReply().startsWith ("open 1280x852")) << host.openingReply();
    waitForPage (host);

    const auto maps = juce::File ("/proc/" + juce::String (host.processId()) + "/maps").loadFileAsString();
    ASSERT_TRUE (maps.contains ("Quillarent")) << "the plug-in is not in the host's maps";

    for (const auto* library : { "libwebkit2gtk", "libjavascriptcoregtk", "libgtk-3" })
        EXPECT_FALSE (maps.contains (library)) << library << " is loaded into the host";

    expectCleanExit (host);
}

//==============================================================================
// A system without WebKitGTK: the helper ends by itself, and the host goes on
// with a blank view and closes it cleanly.
TEST_P (HostWebViewHelper, WithoutWebKitTheHostGoesOn)
{
    const HostLaunch launch { QUILLARENT_VST3_HOST,
                              { juce::String ("LD_PRELOAD=") + QUILLARENT_REFUSE_DEV_LIBRARY_NAMES,
                                "QUILLARENT_REFUSE_WEBKIT=1" } };

    HostDriver host (GetParam().path, {}, launch);
    ASSERT_TRUE (host.openingReply().startsWith ("open 1280x852")) << host.openingReply();
    EXPECT_TRUE (host.send ("wait-helpers 30").startsWith ("helpers gone"));
    EXPECT_EQ (host.send ("size"), "size 1280x852 resizable=1");
    EXPECT_EQ (host.send ("close", 60.0), "closed");
    expectCleanExit (host);
}

INSTANTIATE_TEST_SUITE_P (EndToEnd, HostWithoutDisplay, testing::ValuesIn (builtBundles), bundleName);
INSTANTIATE_TEST_SUITE_P (EndToEnd, HostWebViewHelper, testing::ValuesIn (builtBundles), bundleName);
