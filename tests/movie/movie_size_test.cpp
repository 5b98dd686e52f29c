// SPDX-License-Identifier: GPL-3.0-or-later
// Picture sizes per size mode and the component's layout.

#include "movie/MovieSize.h"

#include <gtest/gtest.h>

using namespace quorvid;

namespace {

// Tables of named rows drive moviePictureSize and movieLayout, with the expected values written
// out by hand. The size suites pass a mode, the picture's own size, a screen from this helper and
// a byte budget; they check either the pixels returned or that no size comes back. The layout
// suite passes a picture size and the panels' extent and checks where each part lands. The helper
// uses one twips value for both axes, so no row covers a screen whose axes differ.
ScreenMetrics screen(int w, int h, float twipsPerPixel)
{
    ScreenMetrics metrics;
    metrics.widthPixels = w;
    metrics.heightPixels = h;
    metrics.TwipsPerPixelX = metrics.TwipsPerPixelY = twipsPerPixel;
    return metrics;
}

// The memory budget of the size tests, whatever this machine has.
constexpr qint64 Budget = qint64(2) << 30;

struct SizeCase {
    const char *name;
    ScreenMetrics screen;
    // Modes 0 and 1 scale the picture's own size by one and two. Modes 2 to 5 take the size from
    // the screen: 2 gives a quarter of each side, so 800 x 600 becomes 200 x 150, 3 gives half of
    // each side, and 4 divides each side by the square root of two.
    int mode;
    // An empty picture stays 0 x 0 even in mode 3, where the screen alone would give 400 x 300.
    QSize own;
    // Whole pixels, rounded to the nearest. In mode 5, 11900 / 15 is 793.33 and gives 793, while
    // 7900 / 15 is 526.67 and gives 527.
    QSize expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// SizeCase; a failure then shows the row's name instead of raw bytes.
void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

class PictureSize : public testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, FollowsTheModeTable)
{
    const SizeCase &c = GetParam();
    const auto size = moviePictureSize(c.mode, c.own, c.screen, Budget);
    // Stops the row here, since the lines below dereference the optional.
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width(), c.expected.width());
    EXPECT_EQ(size->height(), c.expected.height());
}

// 800 x 600 at 15 twips per pixel is 12000 x 9000 twips; 1920 x 1080 at 12
// (120 dots per inch) is 23040 x 12960 twips.
INSTANTIATE_TEST_SUITE_P(
    Modes, PictureSize,
    testing::Values(
        SizeCase{"own", screen(800, 600, 15), 0, {352, 240}, {352, 240}},
        SizeCase{"double", screen(800, 600, 15), 1, {352, 240}, {704, 480}},
        SizeCase{"sixteenth", screen(800, 600, 15), 2, {352, 240}, {200, 150}},
        SizeCase{"quarter", screen(800, 600, 15), 3, {352, 240}, {400, 300}},
        // 8485.3 x 6364.0 twips
        SizeCase{"half", screen(800, 600, 15), 4, {352, 240}, {566, 424}},
        // 11900 x 7900 twips
        SizeCase{"maximum", screen(800, 600, 15), 5, {352, 240}, {793, 527}},
        SizeCase{"quarter at 120 dpi", screen(1920, 1080, 12), 3, {64, 64}, {960, 540}},
        // 16291.6 x 9164.2 twips
        SizeCase{"half at 120 dpi", screen(1920, 1080, 12), 4, {64, 64}, {1358, 764}},
        // 22940 x 11860 twips
        SizeCase{"maximum at 120 dpi", screen(1920, 1080, 12), 5, {64, 64}, {1912, 988}},
        SizeCase{"no picture stays empty", screen(800, 600, 15), 3, {0, 0}, {0, 0}},
        SizeCase{"camera photo", screen(800, 600, 15), 0, {6000, 4000}, {6000, 4000}},
        SizeCase{"8K movie", screen(800, 600, 15), 0, {7680, 4320}, {7680, 4320}},
        SizeCase{"8K movie doubled", screen(800, 600, 15), 1, {7680, 4320}, {15360, 8640}},
        SizeCase{"widest side", screen(800, 600, 15), 0, {32767, 16}, {32767, 16}}));

TEST(PictureSize, RefusesUnknownModes)
{
    // -1 and 6 sit just outside the accepted range of 0 to 5. The picture, screen and budget are
    // ones that would pass, so only the mode can cause the refusal.
    for (int mode : {-1, 6, 42})
        EXPECT_FALSE(moviePictureSize(mode, {320, 240}, screen(800, 600, 15), Budget).has_value()) << mode;
}

// The frame buffer takes 4 bytes a pixel; a side passes the window system's
// limit at 32768 pixels.
struct RefusalCase {
    const char *name;
    int mode;
    // Limits apply to the size after the mode: 1920 x 1081 doubled has 2162 rows and no longer
    // fits a 3840 x 2160 budget.
    QSize own;
    // The budget is inclusive. A frame of exactly that many bytes is allowed, and a budget one
    // byte short of 793 x 527 x 4 is refused.
    qint64 budget;
    bool allowed;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class PictureRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(PictureRefusal, FollowsTheBudgetAndTheWindowSide)
{
    const RefusalCase &c = GetParam();
    EXPECT_EQ(moviePictureSize(c.mode, c.own, screen(800, 600, 15), c.budget).has_value(), c.allowed);
}

// 33,177,600 bytes; one more column adds 2160 x 4 = 8640 and goes over.
constexpr qint64 UhdFrame = qint64(3840) * 2160 * 4;

INSTANTIATE_TEST_SUITE_P(
    Limits, PictureRefusal,
    testing::Values(RefusalCase{"frame at the budget", 0, {3840, 2160}, UhdFrame, true},
                    RefusalCase{"one column past it", 0, {3841, 2160}, UhdFrame, false},
                    RefusalCase{"doubled at the budget", 1, {1920, 1080}, UhdFrame, true},
                    RefusalCase{"doubled one row past it", 1, {1920, 1081}, UhdFrame, false},
                    // 793 x 527 pixels whatever the picture
                    RefusalCase{"screen mode past a small budget", 5, {16, 16}, 793 * 527 * 4 - 1, false},
                    RefusalCase{"side past the window system", 0, {32768, 1}, Budget, false},
                    RefusalCase{"doubled side past it", 1, {16384, 1}, Budget, false},
                    RefusalCase{"8000 x 8000 doubled in a large budget", 1, {8000, 8000}, qint64(1) << 40, true}));

struct LayoutCase {
    const char *name;
    QSize picture;
    int panelsWidth, panelsHeight;
    // As wide as the wider of picture and panels. A picture adds its height plus two pixels, so
    // 240 + 2 + 70 is 312; without one the panels' height stands alone.
    QSize component;
    // Centred with the odd pixel dropped, (221 - 160) / 2 giving 30, and one pixel down from the
    // top. Without a picture it is the default, empty rectangle.
    QRect picturePlace;
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, PlacesPictureAndPanels)
{
    const LayoutCase &c = GetParam();
    const MovieLayout layout = movieLayout(c.picture, c.panelsWidth, c.panelsHeight);
    EXPECT_EQ(layout.component, c.component);
    EXPECT_EQ(layout.picture, c.picturePlace);
    // Derived from the row rather than listed in it: the panels sit against the bottom edge, 312 -
    // 70 giving 242.
    EXPECT_EQ(layout.panelsTop, c.component.height() - c.panelsHeight);
    EXPECT_EQ(layout.pictureArea, QRect(0, 0, c.component.width(), layout.panelsTop));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    testing::Values(
        LayoutCase{"picture wider than panels", {320, 240}, 220, 70, {320, 312}, {0, 1, 320, 240}},
        LayoutCase{"panels wider: picture centred", {160, 120}, 221, 70, {221, 192}, {30, 1, 160, 120}},
        LayoutCase{"no panels", {160, 120}, 0, 0, {160, 122}, {0, 1, 160, 120}},
        LayoutCase{"sound: panels only", {0, 0}, 220, 70, {220, 70}, {}}));

} // namespace
