// The editor's size limits for the displays a host may have.

#include "editor/EditorBounds.h"

#include <gtest/gtest.h>

// Each instantiated case takes its name from the row's name field, which must be unique and made
// only of letters, digits and underscores.
template <typename Case>
static std::string caseName (const testing::TestParamInfo<Case>& param) { return param.param.name; }

// One table row: the usable display area handed to applyLimits, or nullopt for no display, and the
// maximum size expected from it.
struct BoundsCase
{
    const char* name;
    std::optional<juce::Rectangle<int>> usableArea;
    int maxWidth, maxHeight;
};

class EditorBoundsLimits : public testing::TestWithParam<BoundsCase> {};

// The minimum and the ratio are the same for every row; only the maximum depends on the area.
TEST_P (EditorBoundsLimits, MinimumMaximumAndRatio)
{
    juce::ComponentBoundsConstrainer constrainer;
    EditorBounds::applyLimits (constrainer, GetParam().usableArea);

    EXPECT_EQ (constrainer.getMinimumWidth(), 640);
    EXPECT_EQ (constrainer.getMinimumHeight(), 426);
    EXPECT_EQ (constrainer.getMaximumWidth(), GetParam().maxWidth);
    EXPECT_EQ (constrainer.getMaximumHeight(), GetParam().maxHeight);
    EXPECT_DOUBLE_EQ (constrainer.getFixedAspectRatio(), 1280.0 / 852.0);
    EXPECT_DOUBLE_EQ (constrainer.getFixedAspectRatio(), 1.5023474178403755);
}

// The maximum is 80% of the area's size, rounded: 1366 x 728 gives 1092.8 and 582.4, so 1093 x
// 582. The origin plays no part, a size below 640 x 426 is raised to that minimum, and with no
// display both limits are 1073741823.
INSTANTIATE_TEST_SUITE_P (Table, EditorBoundsLimits,
    testing::Values (BoundsCase { "FullHd", juce::Rectangle<int> (0, 0, 1920, 1040), 1536, 832 },
                     BoundsCase { "RoundsToNearest", juce::Rectangle<int> (0, 0, 1366, 728), 1093, 582 },
                     BoundsCase { "OffsetArea", juce::Rectangle<int> (100, 40, 1920, 1040), 1536, 832 },
                     BoundsCase { "SmallDisplayRaisedToMinimum", juce::Rectangle<int> (0, 0, 700, 500), 640, 426 },
                     BoundsCase { "NarrowDisplay", juce::Rectangle<int> (0, 0, 700, 1200), 640, 960 },
                     BoundsCase { "NoPrimaryDisplay", std::nullopt, 1073741823, 1073741823 }),
    caseName<BoundsCase>);

TEST (EditorBoundsLimits, HostRequestsAreClampedAtTheFixedRatio)
{
    juce::ComponentBoundsConstrainer constrainer;
    EditorBounds::applyLimits (constrainer, juce::Rectangle<int> (0, 0, 1920, 1040));

    for (const auto asked : { juce::Rectangle<int> (0, 0, 100, 100), juce::Rectangle<int> (0, 0, 4000, 4000),
                              juce::Rectangle<int> (0, 0, 1000, 400), juce::Rectangle<int> (0, 0, 900, 900) })
    {
        auto bounds = asked;
        // The request is checked as a drag of the bottom-right corner from the default 1280 x 852.
        constrainer.checkBounds (bounds, { 0, 0, 1280, 852 }, { 0, 0, 4000, 4000 }, false, false, true, true);

        SCOPED_TRACE (asked.toString() + " -> " + bounds.toString());
        EXPECT_GE (bounds.getWidth(), 640);
        EXPECT_GE (bounds.getHeight(), 426);
        EXPECT_LE (bounds.getWidth(), 1536);
        EXPECT_LE (bounds.getHeight(), 832);
        // Sizes are whole pixels, so the ratio holds only approximately: 1000 wide needs 665.6
        // high, and 666 gives 1.5015.
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 1280.0 / 852.0, 0.01);
    }
}
