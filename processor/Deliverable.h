#pragma once

#include <juce_core/juce_core.h>

// What sets the two plug-in builds apart at run time. CreatePlugin.cpp fills it
// from the build's settings; tests can make either build's processor.
struct Deliverable
{
    juce::String name;
    bool isMidiEffect = false;
};
