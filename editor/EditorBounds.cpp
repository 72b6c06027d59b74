#include "EditorBounds.h"

namespace EditorBounds
{
    std::optional<juce::Rectangle<int>> primaryUserArea()
    {
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return display->userArea;

        return std::nullopt;
    }

    void applyLimits (juce::ComponentBoundsConstrainer& constrainer,
                      std::optional<juce::Rectangle<int>> usableArea)
    {
        constrainer.setMinimumSize (minimumWidth, minimumHeight);

        // Formed in single precision and rounded to nearest: 1366 x 728 gives
        // 1093 x 582. The constrainer keeps each maximum at least the minimum.
        if (usableArea.has_value())
            constrainer.setMaximumSize (juce::roundToInt ((float) usableArea->getWidth() * maximumShareOfDisplay),
                                        juce::roundToInt ((float) usableArea->getHeight() * maximumShareOfDisplay));

        constrainer.setFixedAspectRatio ((double) defaultWidth / (double) defaultHeight);
    }
}
