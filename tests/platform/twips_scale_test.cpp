// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's scale between twips and pixels, and the size rule of the
// fixed-size windows.

#include "core/Twips.h"
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace quorvid;

namespace {

// Checks the conversion between twips and whole pixels, and the limits put on window sizes,
// against tables of worked values. Both scales declared here serve several tests: 1440 twips make
// an inch, so 96 dots per inch give 15 twips per pixel and 120 give 12. Single lengths come first,
// then points, sizes and rectangles on a screen of unequal dots, and last the pixel sizes meant
// for the window system.
constexpr TwipsScale At96{15.0f, 15.0f};
constexpr TwipsScale At120{12.0f, 12.0f};

TEST(TwipsScale, FollowsTheScreensDotsPerInch)
{
    EXPECT_EQ(twipsPerPixelForDpi(96), 15.0f);
    EXPECT_EQ(twipsPerPixelForDpi(120), 12.0f);
    EXPECT_EQ(twipsPerPixelForDpi(144), 10.0f);
    EXPECT_EQ(twipsPerPixelForDpi(0), 15.0f); // unknown: 96 assumed
}

TEST(TwipsScale, RoundsLengthsToTheNearestPixelHalvesAwayFromZero)
{
    struct Case {
        TwipsScale scale;
        double twips;
        int pixels;
    } cases[] = {
        {At96, 0, 0},       {At96, 15, 1},     {At96, 1440, 96},  {At96, 7, 0},     {At96, 7.5, 1},
        {At96, 22.5, 2},    {At96, -7.5, -1},  {At96, -22.5, -2}, {At96, -7, 0},    {At96, 8730, 582},
        {At120, 1440, 120}, {At120, 6, 1},     {At120, 5.9, 0},   {At120, 18, 2},   {At120, -6, -1},
        {At120, -18, -2},   {At120, 8730, 728}, // 727.5
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.twips << " twips at " << c.scale.x);
        // Across and down are equal in both scales, so the two axes must agree on the table's
        // value.
        EXPECT_EQ(c.scale.toPixelsX(c.twips), c.pixels);
        EXPECT_EQ(c.scale.toPixelsY(c.twips), c.pixels);
    }
}

TEST(TwipsScale, GivesPixelsBackAsWholeTwips)
{
    EXPECT_EQ(At96.toTwipsX(96), 1440);
    EXPECT_EQ(At120.toTwipsY(-3), -36);
    // Snapping goes to the nearest whole pixel and back to twips: 20 / 15 = 1.33 gives 1 pixel, so
    // 15. Halves go away from zero here too: -6 / 12 = -0.5 gives -1 pixel, so -12.
    EXPECT_EQ(At96.snapX(20), 15);
    EXPECT_EQ(At96.snapY(22.5), 30);
    EXPECT_EQ(At120.snapX(-6), -12);
}

TEST(TwipsScale, ConvertsEachSideOnItsOwnAxis)
{
    // Twips per pixel differ across and down on a screen of unequal dots.
    const TwipsScale uneven{15.0f, 12.0f};
    EXPECT_EQ(uneven.toPixels(TwipsPoint{30, 30}), QPoint(2, 3)); // 2.5 down rounds up
    EXPECT_EQ(uneven.toPixels(TwipsSize{-22.5, 1440}), QSize(-2, 120));
    // The size is rounded by itself, not as the distance between rounded edges: the bottom edge at
    // 1434 twips would round to 120 and, with the top at -1, make the height 121.
    EXPECT_EQ(uneven.toPixels(TwipsRect{7.5, -6, 1440, 1440}), QRect(1, -1, 96, 120));
    EXPECT_EQ(uneven.toTwips(QPoint(2, 3)), (TwipsPoint{30, 36}));
    EXPECT_EQ(uneven.toTwips(QSize(96, 120)), (TwipsSize{1440, 1440}));
    EXPECT_EQ(uneven.toTwips(QRect(-1, 2, 10, 10)), (TwipsRect{-15, 24, 150, 120}));
}

TEST(WindowSize, StaysWithinWhatTheWindowSystemTakes)
{
    EXPECT_EQ(windowSizeInLimits(QSize(640, 480)), QSize(640, 480));
    EXPECT_EQ(windowSizeInLimits(QSize(0, -5)), QSize(1, 1));
    EXPECT_EQ(windowSizeInLimits(QSize(MaxWindowCoordinate + 1, MaxWindowCoordinate)),
              QSize(MaxWindowCoordinate, MaxWindowCoordinate));
}

TEST(WindowSize, FixedWindowsCountTheirFrameInTheOuterSize)
{
    // Taken off the outer size before scaling: (5140 - 105) / 15 = 335.67, so 336 pixels.
    const TwipsSize frame{105, 420};
    struct Case {
        const char *name;
        TwipsScale scale;
        TwipsSize outer;
        QSize client;
    } cases[] = {
        {"96 dpi", At96, {5140, 3000}, {336, 172}},     // 335.67, 172
        {"120 dpi", At120, {5140, 3000}, {420, 215}},   // 419.58, 215
        {"half a pixel", At96, {112.5, 427.5}, {1, 1}}, // 0.5 rounds up
        {"frame only", At96, {105, 420}, {1, 1}},
        {"less than the frame", At120, {0, -1000}, {1, 1}},
        {"past the window system's limit", At96, {1e9, 15.0 * 40000 + 420}, {32767, 32767}},
        {"at the limit", At96, {15.0 * 32767 + 105, 15.0 * 32766 + 420}, {32767, 32766}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixedClientPixels(c.outer, frame, c.scale), c.client);
    }
}

} // namespace
