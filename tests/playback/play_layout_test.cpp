// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlayLayout.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace quorvid;

namespace {
const TwipsSize Screen800x600{12000, 9000}; // 800 x 600 pixels at 15 twips per pixel

// A picture item of `px` pixels laid out at PlaySize 0 (window around it),
// then the resize that follows.
PlayerResize pictureAtOwnSize(int pxWidth, int pxHeight)
{
    PlayerResize r;
    r.screen = Screen800x600;
    r.itemKind = MediaKind::PictureItem;
    r.playSize = 0;
    r.surface = {pxWidth * 15.0, pxHeight * 15.0};
    const TwipsSize window = windowForPicture(r.surface);
    r.width = window.width;
    r.height = window.height;
    runPlayerResize(r);
    return r;
}
} // namespace

TEST(PlaySize, Table)
{
    const TwipsSize own{3000, 1500};
    struct Case {
        int playSize;
        TwipsSize size;
    } cases[] = {
        {0, {3000, 1500}},
        {1, {6000, 3000}},
        {2, {3000, 2250}},
        {3, {6000, 4500}},
        {4, {12000 / std::sqrt(2.0), 9000 / std::sqrt(2.0)}},
        {5, {11900, 7900}},
        {9, {3000, 1500}},
    };
    for (const Case &c : cases) {
        const TwipsSize got = playSizeFor(c.playSize, own, Screen800x600);
        EXPECT_DOUBLE_EQ(got.width, c.size.width) << c.playSize;
        EXPECT_DOUBLE_EQ(got.height, c.size.height) << c.playSize;
    }
    // A square picture at a quarter of a 4:3 screen is stretched to 4:3.
    const TwipsSize quarter = playSizeFor(3, {1500, 1500}, Screen800x600);
    EXPECT_DOUBLE_EQ(quarter.width / quarter.height, 4.0 / 3.0);
}

TEST(PlayerResize, WidePictureGetsAHorizontalBarAndAHigherWindow)
{
    const PlayerResize r = pictureAtOwnSize(1024, 300);
    EXPECT_EQ(r.width, 12000);                 // as wide as the screen
    EXPECT_EQ(r.height, 4500 + 1140 + 260);    // 260 higher
    EXPECT_TRUE(r.hScroll.visible);
    EXPECT_FALSE(r.vScroll.visible);
    EXPECT_EQ(r.hScroll.maximum, 15360 - 12000);
    EXPECT_EQ(r.hScroll.top, r.height - 255);
    EXPECT_EQ(r.hScroll.width, 12000);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, (9000 - r.height) / 2);  // centred vertically
    EXPECT_TRUE(r.scrollSetUpDone);
}

TEST(PlayerResize, LargePictureFillsTheScreenWithBothBars)
{
    const PlayerResize r = pictureAtOwnSize(1024, 768);
    EXPECT_EQ(r.width, 12000);
    EXPECT_EQ(r.height, 9000);
    ASSERT_TRUE(r.hScroll.visible);
    ASSERT_TRUE(r.vScroll.visible);
    EXPECT_EQ(r.hScroll.maximum, 15360 - 12000 + 260);
    EXPECT_EQ(r.vScroll.maximum, 11520 - (9000 - 720) + 260);
    EXPECT_EQ(r.vScroll.left, 12000 - 255);
    EXPECT_EQ(r.vScroll.height, 9000 - 675 - 255);
    EXPECT_EQ(r.hScroll.top, 9000 - 255);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // Scrolled to the bottom, the picture ends just above the horizontal
    // bar (the extra 260 of the maximum leaves the bar's room below it).
    const double bottom = 720 - r.vScroll.maximum + 11520;
    EXPECT_LE(bottom, r.hScroll.top);
    EXPECT_GE(bottom, r.hScroll.top - 10);
}

TEST(PlayerResize, TallPictureGetsAVerticalBarAndAWiderWindow)
{
    const PlayerResize r = pictureAtOwnSize(300, 1000);
    EXPECT_EQ(r.height, 9000);
    EXPECT_EQ(r.width, 5140 + 260); // the minimum width, then 260 wider
    EXPECT_FALSE(r.hScroll.visible);
    ASSERT_TRUE(r.vScroll.visible);
    EXPECT_EQ(r.vScroll.maximum, 15000 - 9000 + 720);
    EXPECT_EQ(r.vScroll.height, 9000 - 675);
}

TEST(PlayerResize, SmallPictureGetsTheMinimumWidthCentred)
{
    const PlayerResize r = pictureAtOwnSize(100, 100);
    EXPECT_EQ(r.width, 5140);
    EXPECT_EQ(r.height, 1500 + 1140);
    EXPECT_FALSE(r.hScroll.visible);
    EXPECT_FALSE(r.vScroll.visible);
    EXPECT_EQ(r.left, (12000 - 5140) / 2);
    EXPECT_EQ(r.top, (9000 - 2640) / 2);
    EXPECT_FALSE(r.scrollSetUpDone);
    // A second run (the window system's own resize event) changes nothing.
    PlayerResize again = r;
    runPlayerResize(again);
    EXPECT_EQ(again.width, r.width);
    EXPECT_EQ(again.left, r.left);
}

TEST(PlayerResize, BigPlaySizesOnlyGetTheMinimumAndTheCentre)
{
    PlayerResize r;
    r.screen = Screen800x600;
    r.playSize = 5;
    r.surface = playSizeFor(5, {30000, 30000}, r.screen);
    const TwipsSize window = windowForPicture(r.surface);
    r.width = window.width;
    r.height = window.height;
    runPlayerResize(r);
    EXPECT_EQ(r.width, 12000);
    EXPECT_EQ(r.height, 9040);
    EXPECT_FALSE(r.hScroll.visible);
    EXPECT_EQ(r.top, 0); // a negative top becomes 0
}

TEST(PlayerResize, MoviesAndCatalogBuild)
{
    PlayerResize movie;
    movie.screen = Screen800x600;
    movie.itemKind = MediaKind::MovieItem;
    movie.width = 4000;
    movie.height = 3000;
    runPlayerResize(movie);
    EXPECT_EQ(movie.width, 5140);
    EXPECT_EQ(movie.left, (12000 - 5140) / 2);

    PlayerResize build;
    build.screen = Screen800x600;
    build.catalogBuild = true;
    build.width = 14000;
    build.height = 3000;
    runPlayerResize(build);
    EXPECT_EQ(build.width, 14000);
    EXPECT_EQ(build.left, -1000); // centred, not clamped
}

TEST(PlayerResize, ScrollRangeIsNotLimitedToSixteenBits)
{
    const PlayerResize r = pictureAtOwnSize(6000, 300);
    ASSERT_TRUE(r.hScroll.visible);
    EXPECT_EQ(r.hScroll.maximum, 90000 - 12000);
}

TEST(FullScreen, ClientAreaIsTheScreenLessTheRealFrame)
{
    const struct {
        FrameMargins frame;
        PixelSize client;
    } cases[] = {
        {{0, 0, 0, 0}, {800, 600}},        // a bare X server: no frame
        {{4, 28, 4, 4}, {792, 568}},       // a window manager's border and title
        {{0, 0, 464, 550}, {800, 600}},    // a size still on its way read as a frame
        {{-3, 0, 0, -20}, {800, 600}},     // nor is a negative side a frame
    };
    for (const auto &c : cases) {
        const PixelSize got = fullScreenClientPixels({800, 600}, c.frame);
        EXPECT_EQ(got, c.client) << c.frame.left << "," << c.frame.top << "," << c.frame.right << "," << c.frame.bottom;
    }
}
