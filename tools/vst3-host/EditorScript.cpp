/*
 * Drives a plug-in's editor for scripted tests. The constructor turns the command-line words into
 * steps; execute loads the plug-in, starts a BlockFeeder, opens the editor and runs the message
 * loop in short spells, while run performs the steps on a thread of its own. Each step is looked
 * up by name in the commands table, and its reply is written as one line to standard output. Steps
 * that touch the window hop to the message thread with onMessageThread, while removing the plug-in
 * waits for betweenRounds, which doWorkBetweenRounds runs between two spells. When run ends, the
 * loop stops and execute checks that every helper process has ended.
 */
#include "EditorScript.h"

#include "EditorProbe.h"
#include "HelperProcesses.h"
#include "MessageThread.h"
#include "X11Host.h"

#include <csignal>
#include <dlfcn.h>
#include <iostream>
#include <unistd.h>
#include <set>

namespace
{
    // An editor picture with fewer colours than this is still blank: a flat
    // background, perhaps with an edge.
    constexpr int pageColourCount = 64;
    // Used by wait-page, wait-helpers and close-unserved when no seconds are given, and by each
    // round of cycle.
    constexpr double defaultPageTimeoutSeconds = 60.0;
    // How long execute waits after the plug-in is gone before it ends the helpers and returns 3.
    constexpr double helperGraceSeconds = 10.0;

    // WebKit's web content process, as the kernel shortens its name.
    constexpr const char* pageProcessName = "WebKitWebProces";

    // Samples every second pixel of every second row, a quarter of the image, and stops as soon as
    // enough distinct ARGB values are seen. With enough at 64, a busy page returns 64 after a few
    // rows, while a flat one is scanned in full.
    int countColours (const juce::Image& image, int enough)
    {
        std::set<juce::uint32> colours;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                if (colours.insert (pixels.getPixelColour (x, y).getARGB()).second && (int) colours.size() >= enough)
                    return (int) colours.size();

        return (int) colours.size();
    }

    std::set<int> parseNotes (const juce::String& list)
    {
        std::set<int> notes;

        // Tokens that are not plain digits, such as "-", "x" or "-3", are skipped and the rest are
        // clamped to 0..127. So "60,200,x" gives {60,127}, and "-" gives no notes at all, which
        // releases every held note.
        for (const auto& token : juce::StringArray::fromTokens (list, ",", ""))
            if (token.trim().containsOnly ("0123456789") && token.trim().isNotEmpty())
                notes.insert (juce::jlimit (0, 127, token.trim().getIntValue()));

        return notes;
    }

    // Ascending, as the set keeps them; no notes give an empty text, so the reply is "holding "
    // with nothing after it.
    juce::String joinNotes (const std::set<int>& notes)
    {
        juce::StringArray text;

        for (auto n : notes)
            text.add (juce::String (n));

        return text.joinIntoString (",");
    }

    juce::Point<int> parsePoint (const juce::String& text, bool& ok)
    {
        // Both ',' and 'x' split, so "120,40" and "120x40" both give two tokens; ok needs exactly
        // two, each made only of digits and minus signs.
        const auto parts = juce::StringArray::fromTokens (text, ",x", "");
        ok = parts.size() == 2 && parts[0].trim().containsOnly ("-0123456789") && parts[1].trim().containsOnly ("-0123456789");
        return { parts[0].getIntValue(), parts[1].getIntValue() };
    }

    struct ThreadCounts
    {
        juce::String name;
        juce::int64 switches = 0;
    };

    // Context switches of every thread of this process so far: how often each
    // has gone to sleep and been woken.
    std::map<int, ThreadCounts> threadSwitches()
    {
        std::map<int, ThreadCounts> result;

        for (auto tid : HelperProcesses::listNumericEntries ("/proc/self/task"))
        {
            const auto dir = "/proc/self/task/" + std::to_string (tid) + "/";
            ThreadCounts counts;
            counts.name = HelperProcesses::readProcFile (dir + "comm").trim();

            // Both counts in status are added: switches a thread asked for by sleeping, and those
            // the scheduler forced on it.
            for (const auto& line : juce::StringArray::fromLines (HelperProcesses::readProcFile (dir + "status")))
                if (line.startsWith ("voluntary_ctxt_switches:") || line.startsWith ("nonvoluntary_ctxt_switches:"))
                    counts.switches += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

            result[tid] = counts;
        }

        return result;
    }

    juce::File fileFrom (const juce::String& argument)
    {
        // Script arguments are taken relative to the host's working directory.
        return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    }

    double secondsOr (const juce::String& argument, double otherwise)
    {
        // An empty argument takes the default; other text goes through getDoubleValue, so a word
        // that is no number gives 0.
        return argument.isNotEmpty() ? argument.getDoubleValue() : otherwise;
    }

    juce::String sleepFor (const juce::String& seconds)
    {
        // Seconds are rounded to whole milliseconds, so "0.25" sleeps 250 ms.
        juce::Thread::sleep (juce::roundToInt (seconds.getDoubleValue() * 1000.0));
        return "slept " + seconds;
    }

    juce::String listHelpers()
    {
        // Children that have ended are reaped first, so they are not listed as still running.
        HelperProcesses::reapEnded();
        juce::StringArray pids;

        for (auto pid : HelperProcesses::descendants())
            pids.add (juce::String (pid));

        // The reply is "helpers 0" alone, or the count followed by each process id.
        return "helpers " + juce::String (pids.size()) + (pids.isEmpty() ? "" : " " + pids.joinIntoString (" "));
    }

    juce::String waitForHelpers (double timeoutSeconds)
    {
        const auto timeoutMs = timeoutSeconds * 1000.0;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (;;)
        {
            HelperProcesses::reapEnded();
            const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

            // Checked before the timeout, so helpers found gone on the last poll still count as a
            // success; polls come every 100 ms.
            if (HelperProcesses::descendants().isEmpty())
                return "helpers gone after " + juce::String (juce::roundToInt (elapsed)) + " ms";

            if (elapsed > timeoutMs)
                return "error helpers still running after " + juce::String (timeoutMs / 1000.0) + " s";

            juce::Thread::sleep (100);
        }
    }

    // The page's own process, stopped: a page that never answers.
    juce::String signalPage (bool freeze)
    {
        const auto count = HelperProcesses::signalDescendants (pageProcessName, freeze ? SIGSTOP : SIGCONT);
        // The count is how many processes of that name below the host were signalled.
        return (freeze ? "froze " : "thawed ") + juce::String (count);
    }

    // Runs xdotool with these arguments; the error reply, or empty if it worked.
    juce::String runXdotool (const juce::StringArray& arguments)
    {
        auto command = arguments;
        command.insert (0, "xdotool");
        juce::ChildProcess xdotool;

        if (! xdotool.start (command))
            return "error cannot run xdotool";

        // Reading all output lets the tool finish before its exit code is asked for; that output,
        // trimmed, becomes the error text.
        const auto output = xdotool.readAllProcessOutput();

        if (xdotool.getExitCode() != 0)
            return "error xdotool: " + output.trim();

        return {};
    }

    // As a person at the keyboard: the keys go wherever the X keyboard focus is.
    juce::String pressKeys (const juce::String& keys)
    {
        juce::StringArray arguments { "key", "--delay", "20" };
        // Keys are split at spaces into separate arguments, so "ctrl+a BackSpace" presses ctrl+a,
        // then BackSpace, 20 ms apart.
        arguments.addTokens (keys, " ", "");
        const auto error = runXdotool (arguments);
        return error.isNotEmpty() ? error : "pressed " + keys;
    }

    juce::String typeText (const juce::String& text)
    {
        // Unlike key, the text stays one argument, spaces and all.
        const auto error = runXdotool ({ "type", "--delay", "20", text });
        return error.isNotEmpty() ? error : "typed " + text;
    }

    juce::String listFileDescriptors()
    {
        juce::String result = "fds";

        for (auto fd : HelperProcesses::listNumericEntries ("/proc/self/fd"))
            result << " " << fd << "=" << juce::File ("/proc/self/fd/" + juce::String (fd)).getLinkedTarget().getFileName();

        return result;
    }

    // The framework's own helper process, stopped: a helper too busy to quit.
    // Whoever drives the host lets it go on (SIGCONT).
    juce::String freezeHelper()
    {
        juce::StringArray stopped;

        // Every descendant whose name does not start with WebKit is stopped, which leaves the web
        // view's own processes running; only the processes kill could stop are listed.
        for (auto pid : HelperProcesses::descendants())
            if (! HelperProcesses::nameOf (pid).startsWith ("WebKit") && kill (pid, SIGSTOP) == 0)
                stopped.add (juce::String (pid));

        return "froze helper " + stopped.joinIntoString (" ");
    }

    juce::String measureMemory()
    {
        HelperProcesses::reapEnded();
        // Spaces in process names become underscores, so the reply can be split at spaces into
        // name:pid=kilobytes fields.
        juce::String result = "memory host=" + juce::String (HelperProcesses::residentKilobytes ((int) getpid()))
                            + " fds=" + juce::String ((int) HelperProcesses::listNumericEntries ("/proc/self/fd").size());

        for (auto pid : HelperProcesses::descendants())
            result << " " << HelperProcesses::nameOf (pid).replaceCharacter (' ', '_') << ":" << pid << "="
                   << HelperProcesses::residentKilobytes (pid);

        return result;
    }

    juce::String measureWakes (double seconds)
    {
        const auto before = threadSwitches();
        juce::Thread::sleep (juce::roundToInt (seconds * 1000.0));
        const auto after = threadSwitches();

        juce::StringArray parts;

        for (const auto& [tid, counts] : after)
        {
            const auto it = before.find (tid);
            // A thread that is new since the first count starts from zero; one that ended
            // meanwhile is not in after and is left out.
            const auto woken = counts.switches - (it != before.end() ? it->second.switches : 0);
            parts.add (juce::String (tid) + ":" + counts.name.replaceCharacter (' ', '_') + "=" + juce::String (woken));
        }

        return "wakes " + juce::String (seconds) + " " + parts.joinIntoString (" ");
    }
}

// LeakSanitizer's own check, present only in the host built with its runtime.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__ ((weak));

namespace
{
    // Marks the bundle's loaded binary as never to be unloaded, so that a
    // leak report written when the host exits can still name its functions.
    bool pinModule (const juce::File& bundle)
    {
        // RTLD_NOLOAD only finds a binary that is already loaded and loads nothing; RTLD_NODELETE
        // then keeps it mapped after the plug-in releases it. The first .so under Contents that is
        // found loaded is enough.
        for (const auto& binary : bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so"))
            if (dlopen (binary.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr)
                return true;

        return false;
    }

    juce::String checkLeaks()
    {
        // The weak declaration resolves to null in a host built without the sanitizer runtime.
        if (__lsan_do_recoverable_leak_check == nullptr)
            return "error this host has no leak checker";

        // Reported where LSAN_OPTIONS says; the report on exit repeats it.
        return __lsan_do_recoverable_leak_check() != 0 ? "leak-check found leaks" : "leak-check found none";
    }
}

EditorScript::EditorScript (const juce::File& b, const juce::StringArray& arguments)
    : juce::Thread ("host script"), bundle (b)
{
    // Words are read left to right. The three flags set options; any other word loses its leading
    // dashes and becomes a step, which takes the next word as its argument unless that word starts
    // with "--". So "--sleep 2 --notes - --shot a.png" gives three steps, with "-" kept as an
    // argument.
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& word = arguments[i];

        if (word == "--stdin")
        {
            readInput = true;
            continue;
        }

        if (word == "--keep-module")
        {
            keepModule = true;
            continue;
        }

        if (word == "--exit-on-x-error")
        {
            X11Host::exitOnXError();
            continue;
        }

        Step step { word.trimCharactersAtStart ("-"), {} };

        if (i + 1 < arguments.size() && ! arguments[i + 1].startsWith ("--"))
            step.argument = arguments[++i];

        // "state" is not a step: its file is read once in execute, before the editor first opens.
        if (step.command == "state")
            initialState = juce::File::getCurrentWorkingDirectory().getChildFile (step.argument);
        else
            steps.add (step);
    }
}

EditorScript::~EditorScript()
{
    // Waits as long as it takes for the steps' thread to end, so that thread does not outlive the
    // members it uses.
    stopThread (-1);
}

const std::vector<EditorScript::Command>& EditorScript::commands()
{
    using Script = EditorScript;
    using Argument = const juce::String&;

    // Built once on first use; the order here is the order usage prints, and perform finds a
    // command by its exact name.
    static const std::vector<Command> table {
        { "wait-page", "[s]", "wait until the editor shows more than a blank view (default 60 s)",
          [] (Script& s, Argument a) { return s.waitForPage (secondsOr (a, defaultPageTimeoutSeconds)); } },
        { "notes", "<n,n,..>", "hold exactly these notes from the next block on ('-' for none)",
          [] (Script& s, Argument a) { return s.holdNotes (a); } },
        { "sleep", "<s>", "wait",
          [] (Script&, Argument a) { return sleepFor (a); } },
        { "shot", "<file.png>", "write what the screen shows in the editor's area",
          [] (Script& s, Argument a) { return s.shoot (fileFrom (a)); } },
        { "click", "<x,y>", "click with the mouse at this point of the editor (xdotool)",
          [] (Script& s, Argument a) { return s.click (a); } },
        { "key", "<key ..>", "press these keys (xdotool key names, as ctrl+a) wherever the keyboard focus is",
          [] (Script&, Argument a) { return pressKeys (a); } },
        { "type", "<text>", "type this text wherever the keyboard focus is (xdotool)",
          [] (Script&, Argument a) { return typeText (a); } },
        { "resize", "<w>x<h>", "ask for this editor size, as a user dragging the window; replies the size got",
          [] (Script& s, Argument a) { return s.editorSize (true, a); } },
        { "size", "", "the editor's size",
          [] (Script& s, Argument) { return s.editorSize (false, {}); } },
        { "screen", "", "the primary display's area and usable area",
          [] (Script& s, Argument) { return s.screenAreas(); } },
        { "save", "<file>", "save the host's state of the plug-in; replies the component's XML",
          [] (Script& s, Argument a) { return s.save (fileFrom (a)); } },
        { "load", "<file>", "restore a saved host state",
          [] (Script& s, Argument a) { return s.load (fileFrom (a)); } },
        { "close", "", "close the editor",
          [] (Script& s, Argument) { s.closeEditor(); return juce::String ("closed"); } },
        { "open", "", "open the editor again",
          [] (Script& s, Argument)
          {
              juce::String result;
              // Opening makes the window, so it runs on the message thread; the methods called by
              // other entries do their own switching where they need it.
              onMessageThread ([&] { result = s.openEditor(); });
              return result;
          } },
        { "hide", "", "hide the editor's window as a DAW does: unmap the host's window holding it,\n"
                      "without closing the editor or telling the plug-in",
          [] (Script& s, Argument) { return s.mapWindow (false); } },
        { "show", "", "map the hidden window again",
          [] (Script& s, Argument) { return s.mapWindow (true); } },
        { "cycle", "<n>", "open, wait for the page, close, n times",
          [] (Script& s, Argument a) { return s.cycle (a.getIntValue()); } },
        { "close-unserved", "[s]", "close the editor at once, then handle no message until every process\n"
                                   "below the host has ended (as a host that serves a plug-in's loop only\n"
                                   "while its window is open); replies how long that took (default 60 s)",
          [] (Script& s, Argument a) { return s.closeUnserved (secondsOr (a, defaultPageTimeoutSeconds)); } },
        { "remove", "", "close the editor and remove the plug-in (its module unloads)",
          [] (Script& s, Argument) { s.removePlugin(); return juce::String ("removed"); } },
        { "helpers", "", "the processes running below the host",
          [] (Script&, Argument) { return listHelpers(); } },
        { "wait-helpers", "[s]", "wait until no process runs below the host (default 60 s)",
          [] (Script&, Argument a) { return waitForHelpers (secondsOr (a, defaultPageTimeoutSeconds)); } },
        { "wakes", "<s>", "how often each thread of the host woke during that time (the\n"
                          "message thread looks for messages every millisecond)",
          [] (Script&, Argument a) { return measureWakes (a.getDoubleValue()); } },
        { "wait-closed", "", "wait until the window's close button is pressed",
          [] (Script& s, Argument) { return s.waitUntilClosed(); } },
        { "probe", "[n]", "with the editor closed, ask n times (default 1) whether the plug-in has an\n"
                          "editor, as hosts do before showing one; replies the slowest answer's time\n"
                          "and the processes running below the host afterwards",
          [] (Script& s, Argument a) { return s.probeEditor (a.isNotEmpty() ? a.getIntValue() : 1); } },
        { "freeze-page", "", "stop the web view's page process (SIGSTOP): a page that never answers",
          [] (Script&, Argument) { return signalPage (true); } },
        { "thaw-page", "", "let it go on (SIGCONT)",
          [] (Script&, Argument) { return signalPage (false); } },
        { "fds", "", "the host's open file descriptors and what each is open on",
          [] (Script&, Argument) { return listFileDescriptors(); } },
        { "freeze-helper", "", "stop the framework's web-view helper (SIGSTOP); replies its process\n"
                               "ids, for the driving program to continue it (SIGCONT)",
          [] (Script&, Argument) { return freezeHelper(); } },
        { "memory", "", "resident kilobytes of the host and of each process below it, and\n"
                        "the host's open file descriptors",
          [] (Script&, Argument) { return measureMemory(); } },
        { "leak-check", "", "report memory no longer reachable (quillarent-vst3-host-lsan only)",
          [] (Script&, Argument) { return checkLeaks(); } },
        { "quit", "", "", nullptr },
    };

    return table;
}

juce::String EditorScript::usage()
{
    juce::String text = "  quillarent-vst3-host editor <bundle.vst3> [--state <file>] [--keep-module] [--exit-on-x-error] [steps...] [--stdin]\n"
                        "      opens the plug-in's editor in a window while blocks of MIDI play through it, then runs\n"
                        "      the steps in order (from the arguments as --step [arg], then with --stdin from standard\n"
                        "      input as 'step [arg]' lines), one reply line each on standard output:\n";

    for (const auto& command : commands())
    {
        const auto synopsis = (command.name + " " + command.arguments).trimEnd();
        text << "        " << synopsis;

        // Synopses are padded to 17 characters and continuation lines are indented 25, the 8-space
        // indent plus 17, so descriptions line up; "sleep <s>" has 9 characters and gets 8 spaces.
        if (command.description.isNotEmpty())
            text << juce::String::repeatedString (" ", juce::jmax (1, 17 - synopsis.length()))
                 << command.description.replace ("\n", "\n" + juce::String::repeatedString (" ", 25));

        text << "\n";
    }

    return text
         + "      --state <file> restores a saved state before the editor first opens; --keep-module keeps\n"
           "      the plug-in's binary loaded until the host exits (for leak reports); --exit-on-x-error ends\n"
           "      the host (code 1) at any X error, as a GTK host does. Helper processes\n"
           "      still running 10 s after the plug-in has gone are ended, and the host exits with code 3.\n";
}

int EditorScript::execute()
{
    // execute's thread is the one that runs the message loop below; everything the steps' thread
    // does to the window goes through that loop.
    auto loaded = PluginSession::load (bundle);

    if (! loaded)
    {
        std::cerr << loaded.error << "\n";
        return 1;
    }

    session = std::move (loaded.session);

    // A default File means no --state was given.
    if (initialState != juce::File())
    {
        juce::MemoryBlock block;

        if (! initialState.loadFileAsData (block))
        {
            std::cerr << "cannot read " << initialState.getFullPathName() << "\n";
            return 1;
        }

        session->restoreState (block);
    }

    // Pinned only after loading, because the check can only find a binary that is already loaded.
    if (keepModule && ! pinModule (bundle))
    {
        std::cerr << "cannot keep the module of " << bundle.getFullPathName() << " loaded\n";
        return 1;
    }

    feeder = std::make_unique<BlockFeeder> (*session);
    feeder->start();

    // Opened on this thread before the loop starts; its reply is the first line of output.
    const auto opened = openEditor();
    std::cout << opened << std::endl;

    // If the editor cannot open, the steps' thread never starts and the loop below is skipped.
    // execute then ends with code 1, or with 3 if helpers linger.
    if (opened.startsWith ("error"))
        failed = true;
    else
        startThread();

    // The message loop, in short spells: between two, outside any handling of
    // messages, the steps' thread may have work done (see betweenRounds). When
    // idle, the framework's loop looks for messages every millisecond.
    while (isThreadRunning())
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (loopSpellMs);
        doWorkBetweenRounds();
    }

    // The loop ends once run returns; stopping with no timeout joins the thread.
    stopThread (-1);
    // After a normal run these are already gone. When the editor never opened, they are torn down
    // here: the window before the feeder, and the feeder before the session it processes.
    window.reset();

    if (feeder != nullptr)
        feeder->stop();

    feeder.reset();
    session.reset();

    // A closed web view's processes end by themselves: one still running a
    // while after the plug-in has gone would outlive any host.
    if (! HelperProcesses::waitForAllToEnd (helperGraceSeconds))
    {
        std::cerr << "error helper processes still running " << helperGraceSeconds << " s after the plug-in went:";

        for (auto pid : HelperProcesses::descendants())
            std::cerr << " " << pid << " (" << HelperProcesses::nameOf (pid) << ")";

        std::cerr << std::endl;
        // Helpers that outlived the grace time are ended, and code 3 is returned whatever the
        // steps replied.
        HelperProcesses::endAll();
        return 3;
    }

    // Returns 1 when opening the editor or any step replied with an error.
    return failed ? 1 : 0;
}

void EditorScript::run()
{
    // Argument steps stop at the first error. Lines from standard input are read only if none of
    // them failed, and those go on after errors.
    for (const auto& step : steps)
        if (! perform (step, true))
            break;

    if (readInput && ! failed)
    {
        std::string line;

        while (! threadShouldExit() && std::getline (std::cin, line))
        {
            const auto text = juce::String::fromUTF8 (line.c_str()).trim();

            if (text.isEmpty())
                continue;

            // Each line splits at its first space into step name and argument, so "notes 60,64"
            // gives notes and 60,64; quit or the end of input ends the reading.
            if (! perform ({ text.upToFirstOccurrenceOf (" ", false, false),
                             text.fromFirstOccurrenceOf (" ", false, false).trim() }, false))
                break;
        }
    }

    // Closed and removed while the message loop still runs, as a DAW does:
    // the plug-in may still have messages to handle on the way.
    removePlugin();
}

bool EditorScript::perform (const Step& step, bool stopOnError)
{
    const auto& table = commands();
    const auto command = std::find_if (table.begin(), table.end(), [&] (const Command& c) { return c.name == step.command; });

    if (command != table.end() && command->reply == nullptr)
        return false;

    // An unknown name is answered with an error reply rather than ending the run.
    const auto answer = command != table.end() ? command->reply (*this, step.argument)
                                               : "error unknown step '" + step.command + "'";
    std::cout << answer << std::endl;

    // A fixed list of steps stops at the first that fails; a driving program
    // reads the reply and decides itself.
    if (answer.startsWith ("error"))
    {
        failed = true;
        // With stopOnError, the failure ends the list; for lines from standard input it only sets
        // failed, which execute turns into exit code 1.
        return ! stopOnError;
    }

    return true;
}

void EditorScript::betweenRounds (std::function<void()> function)
{
    // Blocks the calling thread until the queued function has run between two dispatch spells. The
    // lambda captures function and done by reference, which holds only because this frame waits
    // for it. Called on the thread that runs the loop, it would wait for itself.
    juce::WaitableEvent done;

    {
        const juce::ScopedLock sl (workLock);
        workBetweenRounds.push_back ([&]
        {
            function();
            done.signal();
        });
    }

    done.wait (-1);
}

void EditorScript::doWorkBetweenRounds()
{
    std::vector<std::function<void()>> work;

    {
        const juce::ScopedLock sl (workLock);
        // The queue is swapped out under the lock and run outside it, so betweenRounds on another
        // thread can queue more work while this batch runs.
        work.swap (workBetweenRounds);
    }

    for (auto& function : work)
        function();
}

juce::String EditorScript::openEditor()
{
    // Must run on the message thread: execute calls it before the loop, and the other callers go
    // through onMessageThread.
    if (window != nullptr)
        return "error the editor is open already";

    if (session == nullptr)
        return "error the plug-in was removed";

    auto* editor = session->instance().createEditorIfNeeded();

    if (editor == nullptr)
        return "error the plug-in made no editor";

    // Cleared for the new window, so wait-closed waits for this window's close button, not an
    // earlier one's.
    closeRequested = false;
    window = std::make_unique<EditorWindow> (session->instance().getName(),
                                             std::unique_ptr<juce::AudioProcessorEditor> (editor));
    // The callback only records the request for waitUntilClosed.
    window->onCloseRequest = [this] { closeRequested = true; };

    const auto area = editorScreenArea();
    // The reply looks like "open 800x600 at 0,0 resizable=1": the editor's size in logical pixels
    // and its position in physical screen pixels.
    return "open " + juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight())
         + " at " + juce::String (area.getX()) + "," + juce::String (area.getY())
         + " resizable=" + (editor->isResizable() ? "1" : "0");
}

void EditorScript::closeEditor()
{
    // Deleted at once, as a DAW deletes a closed plug-in window: whatever the
    // framework still has queued for the editor finds it gone and does nothing.
    onMessageThread ([this] { window.reset(); });

    // The web view's helper is gone once its editor is; what it started may
    // end a moment later and come to the host to be reaped.
    HelperProcesses::reapEnded();
}

void EditorScript::removePlugin()
{
    // The window goes first, on the message thread; then the feeder and session go between two
    // spells of the loop.
    closeEditor();

    // The framework's hosting handles the plug-in's file descriptors through
    // an object that goes with the last instance; released while handling a
    // message, the descriptors found ready in the same round would still be
    // handed to it afterwards, gone. So not while handling a message.
    betweenRounds ([this]
    {
        // Stopped before the session is released, so no block is processed by a session that is
        // gone.
        if (feeder != nullptr)
            feeder->stop();

        feeder.reset();
        session.reset();
    });
}

juce::Rectangle<int> EditorScript::editorScreenArea()
{
    // Returns an empty rectangle when no editor is open; it reads the window, so it belongs on the
    // message thread only.
    if (window == nullptr)
        return {};

    // The screen's own pixels, for a display that scales the desktop.
    const auto logical = window->editor().getScreenBounds();
    return juce::Desktop::getInstance().getDisplays().logicalToPhysical (logical);
}

juce::Image EditorScript::captureEditor()
{
    juce::Rectangle<int> area;
    // Only the area is read on the message thread; the screen grab itself runs on the calling
    // thread.
    onMessageThread ([&] { area = editorScreenArea(); });
    return X11Host::captureScreen (area);
}

juce::String EditorScript::holdNotes (const juce::String& list)
{
    if (feeder == nullptr)
        return "error the plug-in was removed";

    const auto notes = parseNotes (list);
    // The feeder diffs against what it holds, so "notes 60,64" followed by "notes 64" sends only a
    // note-off for 60.
    feeder->holdNotes (notes);
    return "holding " + joinNotes (notes);
}

juce::String EditorScript::waitForPage (double timeoutSeconds)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    int colours = 0;

    // Captures every 100 ms until enough colours show or time runs out; on failure the last count
    // is reported, 0 if the capture was invalid.
    while (juce::Time::getMillisecondCounterHiRes() - start < timeoutSeconds * 1000.0)
    {
        const auto image = captureEditor();
        colours = image.isValid() ? countColours (image, pageColourCount) : 0;

        if (colours >= pageColourCount)
            return "page shown after " + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start)) + " ms";

        juce::Thread::sleep (100);
    }

    return "error the editor still shows a blank view (" + juce::String (colours) + " colours) after "
         + juce::String (timeoutSeconds) + " s";
}

juce::String EditorScript::shoot (const juce::File& file)
{
    const auto image = captureEditor();

    if (! image.isValid())
        return "error nothing to capture";

    // A FileOutputStream on an existing file writes from its end, so the old file is deleted
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return "error cannot write " + file.getFullPathName();

    return "shot " + file.getFullPathName() + " " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight());
}

juce::String EditorScript::click (const juce::String& where)
{
    bool ok = false;
    const auto point = parsePoint (where, ok);

    if (! ok)
        return "error click needs x,y";

    juce::Point<int> screenPoint;

    // The point is in the editor's logical coordinates; it becomes global, then physical pixels,
    // which is what xdotool moves to.
    onMessageThread ([&]
    {
        if (window != nullptr)
            screenPoint = juce::Desktop::getInstance().getDisplays().logicalToPhysical (
                window->editor().localPointToGlobal (point));
    });

    // --sync makes xdotool wait until the pointer has arrived before clicking.
    const auto error = runXdotool ({ "mousemove", "--sync", juce::String (screenPoint.x), juce::String (screenPoint.y), "click", "1" });

    if (error.isNotEmpty())
        return error;

    return "clicked " + juce::String (screenPoint.x) + "," + juce::String (screenPoint.y);
}

juce::String EditorScript::editorSize (bool resize, const juce::String& size)
{
    juce::String result;

    onMessageThread ([&]
    {
        if (window == nullptr)
        {
            result = "error the editor is closed";
            return;
        }

        auto& editor = window->editor();

        // Width and height split at the first 'x', so "800x600" asks for 800 by 600. The reply
        // reads the size back afterwards, so it shows what the editor accepted.
        if (resize)
            editor.setSize (size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                            size.fromFirstOccurrenceOf ("x", false, false).getIntValue());

        result = juce::String (resize ? "resized " : "size ") + juce::String (editor.getWidth())
               + "x" + juce::String (editor.getHeight()) + " resizable=" + (editor.isResizable() ? "1" : "0");
    });

    return result;
}

juce::String EditorScript::screenAreas()
{
    // Stays an error unless a primary display is found.
    juce::String result = "error no primary display";

    onMessageThread ([&]
    {
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            result = "screen " + display->totalArea.toString() + " usable " + display->userArea.toString();
    });

    return result;
}

juce::String EditorScript::save (const juce::File& file)
{
    if (session == nullptr)
        return "error the plug-in was removed";

    juce::MemoryBlock state;
    // Taken on the message thread; the file is written and the XML decoded back on the steps'
    // thread.
    onMessageThread ([&] { state = session->saveState(); });

    if (! file.replaceWithData (state.getData(), state.getSize()))
        return "error cannot write " + file.getFullPathName();

    const auto component = PluginSession::componentState (state);
    juce::String xmlText;

    // The reply ends with the component's state as one XML line, or with nothing if that state is
    // not the framework's binary XML.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize()))
        xmlText = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    return "saved " + file.getFullPathName() + " " + xmlText;
}

juce::String EditorScript::load (const juce::File& file)
{
    juce::MemoryBlock block;

    // A removed plug-in and an unreadable file give the same error reply.
    if (session == nullptr || ! file.loadFileAsData (block))
        return "error cannot load " + file.getFullPathName();

    onMessageThread ([&] { session->restoreState (block); });
    return "loaded " + file.getFullPathName();
}

juce::String EditorScript::cycle (int times)
{
    // Zero or a non-number runs no rounds and still replies "cycled 0".
    for (int i = 0; i < times; ++i)
    {
        juce::String opened;
        onMessageThread ([&] { opened = openEditor(); });

        if (opened.startsWith ("error"))
            return opened + " (cycle " + juce::String (i + 1) + ")";

        const auto page = waitForPage (defaultPageTimeoutSeconds);
        closeEditor();

        // Rounds count from 1, so a failure in the third ends with "(cycle 3)"; after a page
        // error, the editor is closed before the reply.
        if (page.startsWith ("error"))
            return page + " (cycle " + juce::String (i + 1) + ")";
    }

    return "cycled " + juce::String (times);
}

// As a host whose loop serves the plug-in only while one of its windows is
// open (Ardour's Linux VST3 hosting): the editor closes at once, and no
// message is handled until every process below the host has ended.
juce::String EditorScript::closeUnserved (double timeoutSeconds)
{
    // The whole wait runs inside one message-thread call, so the loop handles no message until the
    // helpers end or the time runs out.
    juce::String result;

    onMessageThread ([&]
    {
        // From the start of the editor's destruction, which may itself wait.
        const auto start = juce::Time::getMillisecondCounterHiRes();

        window.reset();

        if (HelperProcesses::waitForAllToEnd (timeoutSeconds))
        {
            result = "helpers gone after " + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start))
                   + " ms unserved";
            return;
        }

        result = "error helpers still running after " + juce::String (timeoutSeconds) + " s unserved:";

        // The remaining helpers are listed by name, without process ids, after the error text.
        for (auto pid : HelperProcesses::descendants())
            result << " " << HelperProcesses::nameOf (pid);
    });

    return result;
}

// The host's own window, unmapped behind the framework's back: the plug-in's
// window inside it stays mapped but is no longer viewable, and nothing in
// either framework hears of it, as when a DAW hides a plug-in's window.
juce::String EditorScript::mapWindow (bool mapped)
{
    unsigned long windowId = 0;

    onMessageThread ([&]
    {
        // The native handle of the window's peer is its X window id; it stays 0 when there is no
        // window or no peer yet.
        if (window != nullptr)
            if (auto* peer = window->getPeer())
                windowId = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
    });

    if (windowId == 0)
        return "error the editor is closed";

    if (! X11Host::setMapped (windowId, mapped))
        return "error cannot reach the X server";

    return mapped ? "shown" : "hidden";
}

juce::String EditorScript::waitUntilClosed()
{
    // closeRequested is set on the message thread by the window's close button and polled every
    // 100 ms; a thread asked to stop also gets the "window closed" reply.
    while (! closeRequested && ! threadShouldExit())
        juce::Thread::sleep (100);

    return "window closed";
}

juce::String EditorScript::probeEditor (int times)
{
    EditorProbe::Result result;
    juce::String error;

    onMessageThread ([&]
    {
        // With its editor open, the framework answers without asking the plug-in.
        if (window != nullptr)
            error = "error the editor is open";
        else if (session == nullptr)
            error = "error the plug-in was removed";
        else
            result = EditorProbe::probe (session->instance(), juce::jmax (1, times));
    });

    if (error.isNotEmpty())
        return error;

    // Helpers are counted after reaping, so the reply shows only the processes the probe left
    // running.
    HelperProcesses::reapEnded();
    return "probed " + juce::String (result.times) + " editor=" + (result.hasEditor ? "1" : "0")
         + " slowest " + juce::String (juce::roundToInt (result.slowestMs)) + " ms helpers "
         + juce::String (HelperProcesses::descendants().size());
}
