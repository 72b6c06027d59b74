/*
 * Times each of the given number of hasEditor calls, keeping the slowest time and the last call's
 * answer; a count of zero returns an untouched Result.
 */
#include "EditorProbe.h"

namespace EditorProbe
{
    Result probe (juce::AudioPluginInstance& plugin, int times)
    {
        Result result;

        for (int i = 0; i < times; ++i)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            result.hasEditor = plugin.hasEditor();
            result.slowestMs = juce::jmax (result.slowestMs, juce::Time::getMillisecondCounterHiRes() - start);
            ++result.times;
        }

        return result;
    }
}
