#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's size and the limits within which the host may resize it.
namespace EditorBounds
{
    inline constexpr int defaultWidth = 1280;
    inline constexpr int defaultHeight = 852;
    inline constexpr int minimumWidth = 640;
    inline constexpr int minimumHeight = 426;

    // Share of the primary display's usable area that the editor may fill.
    inline constexpr float maximumShareOfDisplay = 0.8f;

    // The usable area of the display flagged as main, if there is one.
    std::optional<juce::Rectangle<int>> primaryUserArea();

    // Minimum, maximum (from the given usable area; unlimited without one) and
    // the fixed ratio of the default size.
    void applyLimits (juce::ComponentBoundsConstrainer& constrainer,
                      std::optional<juce::Rectangle<int>> usableArea);
}
