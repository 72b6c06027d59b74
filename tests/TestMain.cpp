#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace
{
    // With --own-display, runs the tests again under an X server of their
    // own (xvfb-run), as the end-to-end suites need: each test that CTest
    // runs gets a display that no other test shares.
    void runWithOwnDisplayIfAsked (int argc, char** argv)
    {
        std::vector<char*> rest;

        for (int i = 1; i < argc; ++i)
            if (std::strcmp (argv[i], "--own-display") != 0)
                rest.push_back (argv[i]);

        if ((int) rest.size() == argc - 1)
            return;

        static char xvfbRun[] = "xvfb-run", any[] = "-a", serverArgs[] = "-s",
                    screen[] = "-screen 0 1920x1080x24 -nolisten tcp";
        std::vector<char*> command { xvfbRun, any, serverArgs, screen, argv[0] };
        command.insert (command.end(), rest.begin(), rest.end());
        command.push_back (nullptr);

        execvp (command[0], command.data());
        std::cerr << "--own-display: cannot run xvfb-run: " << std::strerror (errno) << "\n";
        std::exit (1);
    }
}

int main (int argc, char** argv)
{
    runWithOwnDisplayIfAsked (argc, argv);
    testing::InitGoogleTest (&argc, argv);

    // As a host does: a write to a pipe whose reader has gone (the framework's
    // web-view helper, say) must fail the write, not end the process.
    std::signal (SIGPIPE, SIG_IGN);

    // The framework's message manager, for the whole run, as a host has it.
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
