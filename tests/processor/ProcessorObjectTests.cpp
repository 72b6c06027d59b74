/*
 * Runs each check once for each way the processor can be built, the MIDI effect and the
 * instrument, from a Deliverable holding the display name and the MIDI-effect flag. Together the
 * checks pin what a host sees of the object: name and flags, one stereo input and one stereo
 * output bus, no parameters, and a single program. They also require that prepareToPlay and
 * releaseResources leave the saved state unchanged.
 */
#include "processor/QuillarentProcessor.h"

#include <gtest/gtest.h>

class ProcessorObject : public testing::TestWithParam<Deliverable> {};

TEST_P (ProcessorObject, PresentsItselfAsItsBuild)
{
    QuillarentProcessor processor (GetParam());

    EXPECT_EQ (processor.getName(), GetParam().name);
    EXPECT_EQ (processor.isMidiEffect(), GetParam().isMidiEffect);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_TRUE (processor.getParameters().isEmpty());
}

TEST_P (ProcessorObject, DeclaresOneStereoInputAndOutput)
{
    QuillarentProcessor processor (GetParam());

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);

    for (const bool isInput : { true, false })
    {
        const auto* bus = processor.getBus (isInput, 0);
        EXPECT_EQ (bus->getName(), isInput ? "Input" : "Output");
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (bus->isEnabledByDefault());
    }
}

TEST_P (ProcessorObject, HasOneFixedProgram)
{
    QuillarentProcessor processor (GetParam());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (7);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Indexes -1 and 99 are outside the single program yet still answer Default, so the name does
    // not depend on the index; renaming below has no effect either.
    for (const int index : { -1, 0, 99 })
        EXPECT_EQ (processor.getProgramName (index), "Default");

    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST_P (ProcessorObject, PrepareAndReleaseLeaveSettingsAlone)
{
    QuillarentProcessor processor (GetParam());
    juce::MemoryBlock before, after;
    processor.getStateInformation (before);

    processor.prepareToPlay (96000.0, 1024);
    processor.releaseResources();

    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
}

// The name lambda gives each build a readable suffix, MidiEffect or Instrument, in place of
// gtest's default numeric index.
INSTANTIATE_TEST_SUITE_P (Builds, ProcessorObject,
                          testing::Values (Deliverable { "Quillarent MIDI", true }, Deliverable { "Quillarent", false }),
                          [] (const auto& info) { return info.param.isMidiEffect ? std::string ("MidiEffect") : std::string ("Instrument"); });
