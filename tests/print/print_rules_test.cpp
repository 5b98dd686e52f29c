// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/CaptureRules.h"
#include "imaging/StretchCopy.h"
#include "print/PrintImage.h"
#include "print/PrintRules.h"
#include "support/ExpectTwips.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace quorvid;
using testsupport::expectRect;

namespace {
// Checks the arithmetic and pixel work behind printing without opening a window or touching a
// printer. Most tests walk a table of named cases through one rule and compare the result with
// numbers worked out by hand; the pixel tests instead compare a print image with a really
// magnified copy of the same still. Lengths pass from pixels to twips to millimetres, and the
// previews draw each millimetre as 10 twips. A 320 x 240 still and an 800 x 600 screen, both at 15
// twips a pixel, are shared as constants, so the tests need no order among themselves.
void expectOptional(std::optional<double> got, std::optional<double> want, const std::string &what)
{
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next check. It
    // also keeps a missing `want` from being dereferenced below.
    ASSERT_EQ(got.has_value(), want.has_value()) << what;
    if (got) {
        EXPECT_NEAR(*got, *want, 1e-9) << what;
    }
}

// A 320 x 240 pixel still on a screen of 15 twips per pixel: 4800 x 3600
// twips, 84.67 x 63.5 mm.
const QSize Still(320, 240);
const QSizeF StillMm = millimetresOf({4800, 3600});
// An 800 x 600 pixel screen.
const TwipsSize Screen{12000, 9000};
} // namespace

TEST(PrintImage, StillOfScreenSizeInMillimetres)
{
    const QSizeF mm = millimetresOf({4800, 3600}); // 320 x 240 pixels at 15 twips a pixel
    // 4800 twips / 1440 an inch x 25.4 gives 84.666..., so the literal is rounded and needs the
    // wider tolerance; 3600 twips are 2.5 inches, 63.5 mm to the last digit.
    EXPECT_NEAR(mm.width(), 84.6667, 1e-4);
    EXPECT_NEAR(mm.height(), 63.5, 1e-9);
}

TEST(PrintImage, SizeAtTheZoomWithinThePixelLimitOfCopyAndCut)
{
    // The limit is on the pixels of the result, not of the still: 16384 x 16384 (2^28) is still
    // allowed, one more row is not, and 16384 x 8193 at 200 % fails because it becomes 32768 x
    // 16386. Each side is rounded on its own: 1256 x 9.99 = 12547.44 gives 12547, 932 x 9.99 =
    // 9310.68 gives 9311. An empty still or a zoom of 0 gives no size rather than an empty one.
    struct Case {
        const char *name;
        QSize still;
        double zoom;
        std::optional<QSize> size;
    } cases[] = {
        {"999 % of 800 x 600", {800, 600}, 999, QSize(7992, 5994)},
        {"999 % of 1256 x 932, to the nearest pixel", {1256, 932}, 999, QSize(12547, 9311)},
        {"999 % of 4000 x 3000", {4000, 3000}, 999, std::nullopt},
        {"just at the limit", {16384, 16384}, 100, QSize(16384, 16384)},
        {"one row above it", {16384, 16385}, 100, std::nullopt},
        {"doubled past it", {16384, 8193}, 200, std::nullopt},
        {"an empty still", {0, 240}, 100, std::nullopt},
        {"no zoom", Still, 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printImageSize(c.still, c.zoom), c.size) << c.name;
}

// A still whose every pixel differs from its neighbours, so that any pixel
// taken from the wrong place shows.
QImage numberedStill(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // Red rises with x and green with y, while blue moves by 7 a column and 13 a row, modulo 256,
    // so neighbours differ even where a wide still's red ramp repeats a value. Alpha stays 255,
    // which lets a test make single pixels transparent on purpose.
    QImage still(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            still.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, (x * 7 + y * 13) % 256, 255));
    return still;
}

// The print image is the still's magnified copy, mirrored, without making
// it: its parts are the copy's parts and its stretch the copy's stretch, to
// the pixel, at zooms that do and do not divide evenly, up and down.
TEST(PrintImage, PixelsAreThoseOfTheMagnifiedCopy)
{
    struct Case {
        const char *name;
        QSize still;
        double zoom;
        int flip;
        QRect part;
        QSize stretch;
    } cases[] = {
        {"300 %", {40, 30}, 300, 0, {10, 5, 60, 40}, {50, 35}},
        {"300 %, half a turn", {40, 30}, 300, 3, {0, 0, 120, 90}, {333, 201}},
        {"upside down, the part over the edge", {40, 30}, 300, 1, {100, 70, 50, 50}, {120, 90}},
        {"left to right", {40, 30}, 300, 2, {1, 1, 7, 80}, {17, 13}},
        {"137.5 %, half a turn", {37, 23}, 137.5, 3, {3, 4, 40, 20}, {64, 9}},
        {"999 %", {13, 7}, 999, 2, {120, 0, 10, 70}, {1000, 600}},
        {"shrunk to 40 %", {101, 77}, 40, 3, {0, 0, 40, 31}, {7, 5}},
    };
    for (const Case &c : cases) {
        const QImage still = numberedStill(c.still.width(), c.still.height());
        const QImage magnified = magnifiedStill(still, c.zoom, c.flip);
        // The print image takes its size from the copy, so this test is about which pixel is
        // taken; how a zoom rounds to a size is checked separately.
        const PrintImage image(still, magnified.size(), c.flip);
        ASSERT_EQ(image.size(), magnified.size()) << c.name;
        // QImage::copy pads whatever lies outside the image, whereas a part is expected to be cut
        // off at the edge. In the upside down case the 50 x 50 part at (100, 70) of a 120 x 90
        // image leaves 20 x 20.
        const QRect clipped = c.part & magnified.rect();
        EXPECT_TRUE(image.part(c.part) == magnified.copy(clipped)) << c.name;
        EXPECT_TRUE(image.stretched(c.stretch) == stretchedCopy(magnified, c.stretch)) << c.name;
        // Scaled to the print size without smoothing, the still the printer
        // gets is the print image (the zooms here are whole multiples).
        if (c.zoom == 300) {
            EXPECT_TRUE(image.printedStill().scaled(magnified.size()) == magnified) << c.name;
        }
    }
}

TEST(PrintImage, OpaqueWhateverTheStillsFormatAndNullWithoutSize)
{
    QImage still = numberedStill(20, 10, QImage::Format_ARGB32);
    // The pixel is fully transparent but keeps its colour. At three times the size, still pixel
    // (3, 4) starts at (9, 12) in the print image, where 10, 20, 30 must come out opaque instead
    // of blended or black.
    still.setPixel(3, 4, qRgba(10, 20, 30, 0));
    const PrintImage image(still, {60, 30}, 0);
    EXPECT_EQ(image.still().format(), QImage::Format_RGB32);
    EXPECT_EQ(image.part({9, 12, 1, 1}).pixel(0, 0), qRgb(10, 20, 30));
    // A part reaching over the edge shrinks to what exists: 60 - 9 = 51 columns and 30 - 12 = 18
    // rows. One starting at column 60, just past the last, is null.
    EXPECT_TRUE(image.part({9, 12, 60, 30}) == magnifiedStill(still, 300, 0).copy(9, 12, 51, 18));
    EXPECT_TRUE(image.part({60, 0, 5, 5}).isNull());
    EXPECT_TRUE(image.stretched({0, 5}).isNull());
    EXPECT_TRUE(PrintImage(still, {0, 30}, 0).isNull());
    EXPECT_TRUE(PrintImage(QImage(), {60, 30}, 0).isNull());
    // Without a still the requested 60 x 30 is dropped too: the size is the invalid QSize(), not 0
    // x 0.
    EXPECT_EQ(PrintImage(QImage(), {60, 30}, 0).size(), QSize());
}

TEST(PrintWindow, SizedAroundTheImageAndCentred)
{
    // The window is the image plus the extras, at least 2760 wide, and centred: 4800 + 100 = 4900
    // wide gives (12000 - 4900) / 2 = 3550 at the left. The least width is compared after the
    // extra is added, so an image of 2661 gives 2761. A window larger than the screen starts at 0
    // instead of a negative place, which would be -1550 for the width of 15100.
    struct Case {
        const char *name;
        TwipsSize image;
        double extraWidth, extraHeight;
        TwipsRect window;
    } cases[] = {
        {"load", {4800, 3600}, LoadExtraWidth, LoadExtraHeight, {3550, 2150, 4900, 4700}},
        {"cancel and print", {4800, 3600}, PanelClosedExtraWidth, PanelClosedExtraHeight,
         {3525, 2225, 4950, 4550}},
        {"a narrow still is 2760 wide", {1500, 1200}, LoadExtraWidth, LoadExtraHeight, {4620, 3350, 2760, 2300}},
        {"narrow after cancel", {1500, 1200}, PanelClosedExtraWidth, PanelClosedExtraHeight,
         {4620, 3425, 2760, 2150}},
        {"the least width counts with the border", {2661, 1200}, LoadExtraWidth, LoadExtraHeight,
         {4619.5, 3350, 2761, 2300}},
        {"wider than the screen", {15000, 3600}, LoadExtraWidth, LoadExtraHeight, {0, 2150, 15100, 4700}},
        {"higher than the screen", {4800, 9000}, LoadExtraWidth, LoadExtraHeight, {3550, 0, 4900, 10100}},
    };
    for (const Case &c : cases)
        expectRect(printWindowRect(c.image, Screen, c.extraWidth, c.extraHeight), c.window, c.name, 1e-9);
}

TEST(PrintPanel, SpinValuesRoundHalvesToEven)
{
    // Halves go to the even neighbour, so 12.5 gives 12 but 13.5 gives 14. Values no int can hold
    // stop at its ends and NaN becomes 0, so the conversion is defined for any double.
    struct Case {
        double mm;
        int value;
    } cases[] = {
        {12.5, 12},   {13.5, 14},       {0.5, 0},         {5, 5},
        {215.9, 216}, {84.4, 84},       {1e12, INT_MAX},  {-1e12, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(spinValueFor(c.mm), c.value) << c.mm;
}

TEST(PrintPanel, LaidOutForThePrintableArea)
{
    // The window as loaded around the 320 x 240 still, and one around a
    // narrow still.
    const TwipsSize loaded{4900, 4700};
    const TwipsSize narrow{2760, 2300};
    // The page starts at (2700, 1200) in the panel, and the panel is 150 wider than the page's
    // right edge: 2700 + 2000 + 150 = 4850. Its height changes only when the page's bottom passes
    // the inner height: 1200 + 2896 = 4096 exceeds 4095 and gives 4246, while 4095 fits. The
    // window grows only where the panel itself is larger than it, to the panel plus 100 across or
    // 400 down; a panel of 4882 leaves a window of 4900 alone. An empty optional means that size
    // is left as it is.
    struct Case {
        const char *name;
        QSizeF printable;
        double panelInnerHeight;
        TwipsSize window;
        TwipsRect page;
        double panelWidth;
        std::optional<double> panelHeight, windowWidth, windowHeight;
        int rightMaximum, downMaximum;
    } cases[] = {
        {"200 x 280 mm fits the panel", {200, 280}, 4095, loaded, {2700, 1200, 2000, 2800}, 4850, {}, {}, {},
         200, 280},
        {"a page one twip too high grows the panel", {203.2, 289.6}, 4095, loaded, {2700, 1200, 2032, 2896},
         4882, 4246, {}, {}, 203, 290},
        {"a page just filling the panel leaves it", {202.5, 289.5}, 4095, loaded, {2700, 1200, 2025, 2895},
         4875, {}, {}, {}, 202, 290},
        {"the inner height decides, not the outer", {200, 288}, 4065, loaded, {2700, 1200, 2000, 2880}, 4850,
         4230, {}, {}, 200, 288},
        {"a small window grows to the panel as it is", {200, 280}, 4095, narrow, {2700, 1200, 2000, 2800},
         4850, {}, 4950, 4495, 200, 280},
        {"a large page grows panel and window", {400, 500}, 4095, loaded, {2700, 1200, 4000, 5000}, 6850, 6350,
         6950, 6750, 400, 500},
        {"no printer: an A4 portrait preview, the spin bars of no printer", {}, 4095, loaded,
         {2700, 1200, 2100, 2970}, 4950, 4320, 5050, {}, 0, 0},
    };
    for (const Case &c : cases) {
        PanelInput in;
        in.printableMm = c.printable;
        in.imageMm = StillMm;
        // The outer height stays at 4095 in every case while the inner one varies, which shows
        // that the inner height makes the decision. With 4065 inside, a bottom at 4080 already
        // grows the panel to 4230.
        in.panelHeight = 4095;
        in.panelInnerHeight = c.panelInnerHeight;
        in.windowInner = c.window;
        const PanelPlan plan = panelPlan(in);
        expectRect(plan.previewPage, c.page, c.name, 1e-9);
        EXPECT_NEAR(plan.panelWidth, c.panelWidth, 1e-9) << c.name;
        expectOptional(plan.panelHeight, c.panelHeight, std::string(c.name) + ": panel height");
        expectOptional(plan.windowWidth, c.windowWidth, std::string(c.name) + ": window width");
        expectOptional(plan.windowHeight, c.windowHeight, std::string(c.name) + ": window height");
        EXPECT_EQ(plan.rightMaximum, c.rightMaximum) << c.name;
        EXPECT_EQ(plan.downMaximum, c.downMaximum) << c.name;
    }
}

TEST(PrintPanel, PreviewPictureAtTheOffsets)
{
    PanelInput in;
    in.printableMm = {200, 280};
    in.rightMm = 12.5;
    in.downMm = 30;
    in.imageMm = StillMm;
    in.windowInner = {4900, 4700};
    const PanelPlan plan = panelPlan(in);
    // The picture stands at the exact offset, 12.5 mm x 10 = 125 twips, while the spin bar can
    // only hold a whole number and shows 12. Rounding for the bar must not move the picture.
    expectRect(plan.previewPicture, {125, 300, 846.6666666666666, 635}, "preview picture", 1e-9);
    EXPECT_EQ(plan.rightSpin, 12);
    EXPECT_EQ(plan.downSpin, 30);
}

TEST(PrintPanel, TypedOffset)
{
    // The number at the start of the text counts and what follows is ignored; text without one
    // means 0. The range from 0 to the maximum is checked on the unrounded value, and a refused
    // entry beeps and falls back to 5 mm. That fallback is not held to the maximum: with a maximum
    // of 0, "0.1" still gives 5.
    struct Case {
        const char *text;
        int maximum;
        bool beep;
        int spin;
        double offset;
        double preview;
    } cases[] = {
        {"12.5mm", 200, false, 12, 12.5, 125},
        {" 13.5", 200, false, 14, 13.5, 135},
        {".5", 200, false, 0, 0.5, 5},
        {"abc", 200, false, 0, 0, 0},
        {"", 200, false, 0, 0, 0},
        {"200", 200, false, 200, 200, 2000},
        {"0", 0, false, 0, 0, 0},
        // Out of range before rounding, though the rounded value is not.
        {"200.4", 200, true, 5, 5, 50},
        {"-0.4", 200, true, 5, 5, 50},
        {"201", 200, true, 5, 5, 50},
        {" -3", 200, true, 5, 5, 50},
        {"0.1", 0, true, 5, 5, 50},
    };
    for (const Case &c : cases) {
        const OffsetEntry e = applyTypedOffset(QString::fromUtf8(c.text), c.maximum);
        EXPECT_EQ(e.beep, c.beep) << c.text;
        EXPECT_EQ(e.spinValue, c.spin) << c.text;
        EXPECT_DOUBLE_EQ(e.offsetMm, c.offset) << c.text;
        EXPECT_DOUBLE_EQ(e.previewTwips, c.preview) << c.text;
    }
}

TEST(PrintMagnification, PreviewAndSizeText)
{
    // The preview is millimetres x 10 x the percentage / 100. The text has one decimal and no zero
    // before the point, so at 1 % 0.847 mm reads ".8"; at 50 % the height of 31.75 mm reads
    // "31.8".
    struct Case {
        int magnification;
        TwipsSize preview;
        const char *text;
    } cases[] = {
        {100, {846.6666666666666, 635}, "(幅)84.7 mm × (高)63.5 mmです。"},
        {50, {423.3333333333333, 317.5}, "(幅)42.3 mm × (高)31.8 mmです。"},
        {999, {8458.2, 6343.65}, "(幅)845.8 mm × (高)634.4 mmです。"},
        {1, {8.466666666666667, 6.35}, "(幅).8 mm × (高).6 mmです。"},
        {0, {0, 0}, "(幅).0 mm × (高).0 mmです。"},
    };
    for (const Case &c : cases) {
        const TwipsSize preview = previewPictureSize(StillMm, c.magnification);
        EXPECT_NEAR(preview.width, c.preview.width, 1e-6) << c.magnification;
        EXPECT_NEAR(preview.height, c.preview.height, 1e-6) << c.magnification;
        EXPECT_EQ(printedSizeText(StillMm, c.magnification), QString::fromUtf8(c.text)) << c.magnification;
    }
}

TEST(PrintMagnification, PrintedRectangle)
{
    // A still printed at PrintZoom 200: twice its size at 100 %, its own
    // size again at 50 %.
    const QSizeF doubled = millimetresOf({9600, 7200});
    // PrintZoom is already in the image size handed over, and the magnification scales that once
    // more: 169.33 mm at 50 % is 84.67 mm again. Only the size is scaled; the offsets stay 12.5
    // and 5 mm at either magnification. A magnification of 0 gives an empty rectangle, not an
    // error.
    struct Case {
        const char *name;
        double right, down;
        QSizeF image;
        int magnification;
        QRectF rect;
    } cases[] = {
        {"own size", 5, 5, StillMm, 100, {5, 5, 84.6666666666667, 63.5}},
        {"PrintZoom 200", 12.5, 5, doubled, 100, {12.5, 5, 169.333333333333, 127}},
        {"PrintZoom 200 at 50 %", 12.5, 5, doubled, 50, {12.5, 5, 84.6666666666667, 63.5}},
        {"no magnification", 0, 0, StillMm, 0, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        const QRectF got = printedRectMm(c.right, c.down, c.image, c.magnification);
        EXPECT_DOUBLE_EQ(got.left(), c.rect.left()) << c.name;
        EXPECT_DOUBLE_EQ(got.top(), c.rect.top()) << c.name;
        EXPECT_NEAR(got.width(), c.rect.width(), 1e-9) << c.name;
        EXPECT_NEAR(got.height(), c.rect.height(), 1e-9) << c.name;
    }
}
