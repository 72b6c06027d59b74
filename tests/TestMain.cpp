#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <csignal>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // As a host does: a write to a pipe whose reader has gone (the framework's
    // web-view helper, say) must fail the write, not end the process.
    std::signal (SIGPIPE, SIG_IGN);

    // The framework's message manager, for the whole run, as a host has it.
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
