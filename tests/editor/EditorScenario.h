#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

// The end-to-end suites run each scenario with each built bundle, in the test
// host, on an X display.
struct BundleCase
{
    const char* name;
    const char* path;
};

inline const BundleCase builtBundles[] = {
    { "MidiEffect", QUILLARENT_MIDI_BUNDLE },
    { "Instrument", QUILLARENT_INSTRUMENT_BUNDLE },
};

inline std::string bundleName (const testing::TestParamInfo<BundleCase>& info) { return info.param.name; }

inline bool hasDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

// Every scenario needs a display for the editor's window.
class EditorScenario : public testing::TestWithParam<BundleCase>
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs an X display: run under xvfb-run";
    }
};
