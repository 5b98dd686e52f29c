// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/CaptureRules.h"
#include "support/ExpectTwips.h"

#include <QColor>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

using namespace quorvid;
using testsupport::expectRect;

// With no bar the frame is the picture's own rectangle. Either bar switches it to the visible part
// of the inner area, which starts at 0, 700 whatever the picture's position.
TEST(CaptureFrame, PictureCutDownByScrollBars)
{
    // Larger than the inner area on both sides and placed away from 0, 700, so a frame taken from
    // the wrong rectangle fails.
    const TwipsRect picture{120, 720, 15000, 12000};
    const TwipsSize inner{9000, 6000};
    struct Case {
        const char *name;
        bool vertical, horizontal;
        // A vertical bar takes 255 twips off the width and a horizontal one 255 off the height,
        // which has already lost the 700 above the frame: 6000 - 700 - 255 = 6000 - 955.
        TwipsRect frame;
    } cases[] = {
        {"none", false, false, picture},
        {"vertical only", true, false, {0, 700, 9000 - 255, 6000 - 700}},
        {"horizontal only", false, true, {0, 700, 9000, 6000 - 955}},
        {"both", true, true, {0, 700, 9000 - 255, 6000 - 955}},
    };
    for (const Case &c : cases)
        expectRect(pictureCaptureFrame(picture, c.vertical, c.horizontal, inner), c.frame, c.name);
}

// The frame is centred across the component and starts one pixel below its top, 720 + 12 = 732.
// Own size: 160 x 15 = 2400 wide, so left is (6015 - 2400) / 2 = 1807.5, cut to 1807. The height
// gains two pixels (24 twips) in the modes sized from the picture and three (36) in those sized
// from the screen.
TEST(CaptureFrame, MovieBySizeMode)
{
    // Pixels 15 twips across and 12 down, so an axis mixed up shows; a
    // component 6015 twips wide makes the centring truncate.
    MovieFrameInput in;
    in.componentWidth = 6015;
    in.componentTop = 720;
    in.pictureWidth = 160;
    in.pictureHeight = 120;
    in.twipsPerPixelX = 15;
    in.twipsPerPixelY = 12;
    in.screen = {12000, 9000};
    // The screen modes are fractions of its area, so each side shrinks by the square root: 4 for a
    // sixteenth, 2 for a quarter, the root of 2 for a half.
    const double half = std::sqrt(2.0);
    struct Case {
        const char *name;
        int mode;
        TwipsRect frame;
    } cases[] = {
        {"own size", 0, {1807, 732, 2400, 1440 + 24}},
        {"double: twice the picture, centred", 1, {607, 732, 4800, 2880 + 24}},
        {"sixteenth", 2, {1507, 732, 3000, 2250 + 36}},
        {"quarter", 3, {7, 732, 6000, 4500 + 36}},
        // (6015 - 8485.28) / 2 = -1235.14, truncated toward zero.
        {"half", 4, {-1235, 732, 12000 / half, 9000 / half + 36}},
        {"maximum counts as own size", 5, {1807, 732, 2400, 1440 + 24}},
        {"unknown counts as own size", 9, {1807, 732, 2400, 1440 + 24}},
    };
    for (const Case &c : cases) {
        in.windowSizeMode = c.mode;
        expectRect(movieCaptureFrame(in), c.frame, c.name);
    }
}

// Pixels become twips, then the unit at 1440 twips to the inch: 100 pixels x 15 = 1500 twips, or
// 26.46 mm. Each side is rounded by itself, and one that rounds to 0 leaves its place blank while
// the separator stays.
TEST(RangeReadout, UnitsAndSides)
{
    struct Case {
        QSize still;
        int code;
        // Twips per pixel across and down; rows where the two differ catch a swapped axis.
        float tx, ty;
        const char *text;
    } cases[] = {
        {{100, 50}, ScaleMillimetres, 15, 15, "26 × 13"},  // 26.46 and 13.23 mm
        {{100, 50}, ScaleCentimetres, 15, 15, "3 × 1"},    // 2.65 and 1.32 cm
        {{144, 96}, ScaleInches, 15, 15, "2 × 1"},         // 1.5 inch goes up
        {{100, 50}, ScalePixels, 15, 15, "100 × 50"},
        {{10, 10}, ScalePixels, 15, 12, "10 × 10"},        // dots: tx across, ty down
        {{10, 10}, ScaleMillimetres, 15, 12, "3 × 2"},     // 2.65 and 2.12 mm
        // A side under half a unit is left empty.
        {{1, 50}, ScaleMillimetres, 15, 15, " × 13"},
        {{100, 1}, ScaleInches, 15, 15, "1 × "},
        {{0, 0}, ScalePixels, 15, 15, " × "},
        {{99999, 20}, ScalePixels, 15, 15, "99999 × 20"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rangeReadout(c.still, c.code, c.tx, c.ty), QString::fromUtf8(c.text))
            << c.still.width() << "x" << c.still.height() << " code " << c.code;
}

// The anchor is 300, 200 and the extents are pointer minus anchor: 900 - 300 = 600 and 500 - 200 =
// 300. A pointer short of the anchor on either axis keeps the whole previous band, so at 299, 500
// the height does not grow either.
TEST(SelectionBand, FollowsPointerRightAndDownOnly)
{
    // Differs from what each refused pointer position would give, so a band that was recomputed or
    // clamped shows.
    const TwipsRect last{300, 200, 450, 150};
    struct Case {
        const char *name;
        double x, y;
        TwipsRect band;
    } cases[] = {
        {"grows", 900, 500, {300, 200, 600, 300}},
        {"shrinks", 330, 210, {300, 200, 30, 10}},
        {"zero extents are taken", 300, 200, {300, 200, 0, 0}},
        {"left of the anchor", 299, 500, last},
        {"above the anchor", 900, 199, last},
        {"left and above", 0, 0, last},
    };
    for (const Case &c : cases)
        expectRect(bandFollowingPointer(300, 200, c.x, c.y, last), c.band, c.name);
}

// Both conditions count: the band must have been drawn, and neither side may be zero. A single
// pixel is enough.
TEST(SelectionBand, TakenOnlyOnceDrawnAndNotEmpty)
{
    struct Case {
        bool drawn;
        QSize frame;
        bool taken;
    } cases[] = {
        {false, {200, 100}, false}, // the frame before any move is the whole picture's
        {true, {0, 40}, false},
        {true, {40, 0}, false},
        {true, {1, 1}, true},
        {true, {100, 50}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bandCanBeTaken(c.drawn, c.frame), c.taken) << c.drawn << " " << c.frame.width() << "x" << c.frame.height();
}

// The band's corner is relative to the snapshot, so the left edge is 1800 + 300 + 15 = 2115 and
// the top 735 + 200 + 12 = 947. The extents stay the band's own.
TEST(CaptureFrame, RangeStartsOnePixelInsideTheBand)
{
    const TwipsRect snapshot{1800, 735, 2400, 1830};
    expectRect(rangeCaptureFrame(snapshot, {300, 200, 600, 300}, 15, 12), {2115, 947, 600, 300}, "band");
    // An empty band still gets the one pixel offset and keeps zero extents.
    expectRect(rangeCaptureFrame(snapshot, {0, 0, 0, 0}, 15, 12), {1815, 747, 0, 0}, "empty band");
}

// The limit is on the product of the sides, not on either side, and is inclusive. Zero and
// negative sides are refused.
TEST(StillLimit, PixelsThatMayBeAllocated)
{
    struct Case {
        // 64-bit sides let the table hold values whose product does not fit, so the check cannot
        // rest on a plain multiplication.
        long long width, height;
        bool allowed;
    } cases[] = {
        {7992, 5994, true},           // 800 x 600 at 999 percent: 47.9 megapixels
        {39960, 29970, false},        // 4000 x 3000 at 999 percent
        {16384, 16384, true},         // exactly 256 megapixels
        {16384, 16385, false},
        {1, MaxStillPixels, true},
        {MaxStillPixels + 1, 1, false},
        {0, 100, false},
        {100, -1, false},
        {LLONG_MAX, LLONG_MAX, false}, // the product would overflow
        {LLONG_MAX, 1, false},
        {1LL << 32, 1LL << 32, false}, // product wraps to 0 in 64 bits
    };
    for (const Case &c : cases)
        EXPECT_EQ(stillPixelsAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
}

// Each side is scaled by zoom / 100 and rounded to the nearest pixel, halves up, with a floor of
// one pixel. An empty still, a zoom of zero or not a number, and a result over the pixel limit
// give no size.
TEST(MagnifiedCopy, Size)
{
    struct Case {
        QSize still;
        double zoom;
        std::optional<QSize> size;
    } cases[] = {
        {{320, 240}, 100, QSize(320, 240)},
        {{320, 240}, 200, QSize(640, 480)},
        {{320, 240}, 50, QSize(160, 120)},
        {{3, 5}, 50, QSize(2, 3)},          // 1.5 and 2.5 go up
        {{3, 3}, 33.3, QSize(1, 1)},        // 0.999 to the nearest pixel
        {{1, 1}, 1, QSize(1, 1)},           // never below one pixel
        {{800, 600}, 999, QSize(7992, 5994)},
        {{4000, 3000}, 999, std::nullopt},  // over the limit
        {{100, 100}, 1e300, std::nullopt},  // no overflow on the way
        {{100, 100}, std::nan(""), std::nullopt},
        {{100, 100}, 0, std::nullopt},
        {{0, 100}, 100, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(magnifiedSize(c.still, c.zoom), c.size) << c.still.width() << "x" << c.still.height() << " at "
                                                          << c.zoom;
}

// A negative extent means drawing back from the far edge, so its origin moves there: flip 1 starts
// at y 30 with height -30. Flip 1 turns top to bottom, 2 left to right, 3 both.
TEST(MagnifiedCopy, FlipTable)
{
    const QSize size(40, 30);
    struct Case {
        // Compared as a whole value, not bit by bit: 7 has the bits of 3 set and still gives the
        // unflipped placement.
        int editFlip;
        FlipPlacement placement;
    } cases[] = {
        {0, {0, 0, 40, 30}},
        {1, {0, 30, 40, -30}},
        {2, {40, 0, -40, 30}},
        {3, {40, 30, -40, -30}},
        {7, {0, 0, 40, 30}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(flipPlacement(c.editFlip, size), c.placement) << c.editFlip;
}

TEST(MagnifiedCopy, DrawnMirroredWithEveryPixelCovered)
{
    // Six distinct pixels, so a mirror, a shift by one pixel or a blank edge
    // row or column shows.
    QImage still(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(0, 0, 255),
                            qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};
    // Filled row by row: index 4 lands at x 1, y 1.
    for (int i = 0; i < 6; ++i)
        still.setPixel(i % 3, i / 3, colours[i]);

    struct Case {
        int editFlip;
        bool horizontal, vertical;
    } cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
    for (const Case &c : cases) {
        // Qt's own mirroring is the reference, independent of the placement table.
        const QImage mirrored = still.mirrored(c.horizontal, c.vertical);
        const QImage same = magnifiedStill(still, 100, c.editFlip);
        EXPECT_EQ(same, mirrored) << "EditFlip " << c.editFlip << " at 100 percent";
        const QImage twice = magnifiedStill(still, 200, c.editFlip);
        // Stops here on a wrong size, since the loops below read pixels up to 5, 3.
        ASSERT_EQ(twice.size(), QSize(6, 4));
        // At 200 percent each source pixel must fill a 2 x 2 block unblended: 5, 3 is compared
        // with 2, 1 of the mirrored still.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(twice.pixel(x, y), mirrored.pixel(x / 2, y / 2))
                    << "EditFlip " << c.editFlip << " at 200 percent, pixel " << x << "," << y;
    }

    // Refused sizes give no picture.
    EXPECT_TRUE(magnifiedStill(still, 1e7, 0).isNull());
    // A null image measures 0 x 0, so it is refused for its empty sides; the zoom before it is
    // refused for its size, 300000 x 200000 pixels.
    EXPECT_TRUE(magnifiedStill(QImage(), 100, 0).isNull());
}
