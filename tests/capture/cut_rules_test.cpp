// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/CutRules.h"

#include "capture/CaptureRules.h"
#include "capture/CutTexts.h"
#include "support/ExpectTwips.h"

#include <gtest/gtest.h>

using namespace quorvid;
using testsupport::expectRect;

// Checks the cut gallery's rules as plain arithmetic, without opening a window: where a cut's cell
// goes, when the gallery grows or scrolls, how much memory the cuts may take, how the enlarged
// view fits the screen, and which name and folder a saved cut gets. Most tests walk a table of
// inputs with expected results and name the failing row in the message. Places are in twips. The
// gallery's state is a cut count and a row counter which the caller holds, so a run of additions
// must hand the returned row counter to the next call.
TEST(CutGallery, CellsFillTwoColumnsRowByRow)
{
    // Cuts added one after another, the row counter carried from each to
    // the next as the window keeps it.
    struct Case {
        // The row counter expected back from the addition, counted from 0. The same row gives the
        // height of the cell: a row is 2040 twips, so cut 4 in row 2 has its name at 2 x 2040 =
        // 4080 and its thumbnail 600 below that, at 4680.
        int row;
        TwipsRect name, size, thumbnail;
    } cases[] = {
        // cut 0: the designed places
        {0, {120, 0, 1335, 270}, {465, 240, 0, 0}, {120, 600, 1335, 1215}},
        // cut 1: right column, level with cut 0
        {0, {1560, 0, 1575, 270}, {1560, 270, 1575, 270}, {1680, 600, 1335, 1215}},
        {1, {0, 2040, 1575, 270}, {0, 2310, 1575, 270}, {120, 2640, 1335, 1215}},
        {1, {1560, 2040, 1575, 270}, {1560, 2310, 1575, 270}, {1680, 2640, 1335, 1215}},
        {2, {0, 4080, 1575, 270}, {0, 4350, 1575, 270}, {120, 4680, 1335, 1215}},
        {2, {1560, 4080, 1575, 270}, {1560, 4350, 1575, 270}, {1680, 4680, 1335, 1215}},
        {3, {0, 6120, 1575, 270}, {0, 6390, 1575, 270}, {120, 6720, 1335, 1215}},
    };
    int rowCount = 5; // left over from an earlier gallery: the first cut starts again at row 0
    int index = 0;
    for (const Case &c : cases) {
        const std::optional<CutAddition> add = cutAddition(index, rowCount);
        // An addition can be refused, so the optional has to be checked before it is read; going
        // on with an empty one would be undefined behaviour.
        ASSERT_TRUE(add) << index;
        const std::string what = "cut " + std::to_string(index);
        EXPECT_EQ(add->index, index) << what;
        EXPECT_EQ(add->rowCount, c.row) << what;
        expectRect(add->cell.nameLabel, c.name, what + " name");
        expectRect(add->cell.sizeLabel, c.size, what + " size");
        expectRect(add->cell.thumbnail, c.thumbnail, what + " thumbnail");
        // Carrying the returned value on is what makes the row advance. Cuts 1 and 2 differ in
        // this: cut 1 gets 0 and stays in row 0, cut 2 gets 0 and moves on to row 1.
        rowCount = add->rowCount;
        ++index;
    }
}

// Growth comes with the left cut of a row from row 2 on, as two rows fit the box. The scroll value
// goes up by 204 a row and the gallery moves ten times as far in twips: cut 6 opens row 3, so it
// scrolls to 2 x 204 = 408 and the gallery's top goes to 680 - 4080. The window's new width comes
// once, with the fifth cut.
TEST(CutGallery, WindowWidensAtFifthCutAndGalleryScrollsToNewRows)
{
    struct Case {
        int cutCount;
        int rowCount; // before the cut
        std::optional<double> windowWidth;
        bool grows;
        double scrollValue, galleryTop;
    } cases[] = {
        {0, 0, {}, false, 0, 0},
        {2, 0, {}, false, 0, 0},   // the second row fits the gallery box as designed
        {3, 1, {}, false, 0, 0},
        {4, 1, 3600, true, 204, 680 - 2040},
        {5, 2, {}, false, 0, 0},   // shares the row: no growth, no widening
        {6, 2, {}, true, 408, 680 - 4080},
        {238, 118, {}, true, 118 * 204, 680 - 10 * 118 * 204},
    };
    for (const Case &c : cases) {
        const std::optional<CutAddition> add = cutAddition(c.cutCount, c.rowCount);
        ASSERT_TRUE(add) << c.cutCount;
        EXPECT_EQ(add->windowWidth, c.windowWidth) << c.cutCount;
        // Asserted rather than expected, because the block below reads the growth and must not do
        // so when it is empty.
        ASSERT_EQ(add->growth.has_value(), c.grows) << c.cutCount;
        if (c.grows) {
            EXPECT_DOUBLE_EQ(add->growth->scrollValue, c.scrollValue) << c.cutCount;
            EXPECT_DOUBLE_EQ(add->growth->heightIncrease, 2040) << c.cutCount;
            EXPECT_DOUBLE_EQ(add->growth->galleryTop, c.galleryTop) << c.cutCount;
        }
    }
}

// The budget is the smaller of a quarter of physical memory and 4 GiB. The two meet at 16 GiB,
// where a quarter is exactly 4 GiB; with 64 GiB a plain quarter would be 16 GiB, and the ceiling
// applies.
TEST(CutBudget, AQuarterOfMemoryAtMostFourGibibytes)
{
    constexpr qint64 GiB = qint64(1) << 30;
    struct Case {
        qint64 physical, budget;
    } cases[] = {{4 * GiB, GiB}, {8 * GiB, 2 * GiB}, {16 * GiB, 4 * GiB}, {64 * GiB, 4 * GiB}};
    for (const Case &c : cases)
        EXPECT_EQ(cutBudgetFor(c.physical), c.budget) << c.physical;
}

// A cut fits when the gallery's bytes plus its own do not exceed the budget, equality included.
// The size is optional: a magnification that was refused has none, and such a cut does not fit
// even an empty gallery with room to spare.
TEST(CutBudget, ACutJoinsTheGalleryOnlyWithinTheBudget)
{
    // 640 x 480 at CutZoom 999: 6394 x 4795, 122.6 MB.
    const std::optional<QSize> big = magnifiedSize({640, 480}, 999);
    ASSERT_TRUE(big);
    // Four bytes a pixel, 122,636,920 in all. Eight such cuts take 981,095,360 bytes and still go
    // into 1 GiB (1,073,741,824); the ninth would bring the sum to 1,103,732,280, which is what
    // the fourth case relies on.
    const qint64 bigBytes = qint64(big->width()) * big->height() * 4;
    struct Case {
        const char *name;
        qint64 gallery;
        std::optional<QSize> cut;
        qint64 budget;
        bool fits;
    } cases[] = {
        {"an empty gallery", 0, big, bigBytes, true},
        {"a byte too many", 1, big, bigBytes, false},
        {"the 240th of small cuts", 239 * 640 * 480 * 4, QSize(640, 480), 240 * 640 * 480 * 4, true},
        {"the 9th big cut in 1 GiB", 8 * bigBytes, big, qint64(1) << 30, false},
        {"a magnification refused outright", 0, std::nullopt, qint64(1) << 30, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutFitsBudget(c.gallery, c.cut, c.budget), c.fits) << c.name;
}

// Fills the gallery until an addition is refused, so the limit is found by running into it and not
// by reading the constant. The refusal ends the loop.
TEST(CutGallery, HoldsTwoHundredFortyCutsInOneHundredTwentyRows)
{
    int rowCount = 0;
    int cutCount = 0;
    while (const std::optional<CutAddition> add = cutAddition(cutCount, rowCount)) {
        rowCount = add->rowCount;
        ++cutCount;
        // Stops the loop should the refusal fail to come; without it a broken limit would keep the
        // test running on.
        ASSERT_LE(cutCount, MaxCuts);
    }
    EXPECT_EQ(cutCount, 240);
    // The counter holds the number of the last row, counted from 0, so 120 rows leave it at 119.
    EXPECT_EQ(rowCount + 1, 120);
    EXPECT_TRUE(mayAddCut(239));
    EXPECT_FALSE(mayAddCut(240));
    // A count already past the limit is refused as well, not just the one that reaches it.
    EXPECT_FALSE(cutAddition(241, 120));
}

// The window goes 200 twips right of the player and level with its top: 600 + 5140 + 200 = 5940.
// On a screen 12000 wide its left edge goes no further than 8600. The last player ends at 10000,
// which would give 10200, so the window is pushed back and may then overlap the player.
TEST(CutGallery, FirstCutPlacesWindowRightOfPlayerWithinScreen)
{
    struct Case {
        const char *name;
        TwipsRect player;
        TwipsPoint place;
    } cases[] = {
        {"room to the right", {600, 900, 5140, 4000}, {5940, 900}},
        {"exactly at the limit", {3260, 300, 5140, 4000}, {8600, 300}},
        {"pushed back from the screen's edge", {4000, 300, 6000, 4000}, {8600, 300}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firstCutWindowPlace(c.player, 12000), c.place) << c.name;
}

TEST(CutGallery, SelectionFrameSurroundsThumbnail)
{
    // Around cut 0's thumbnail it is the designed frame.
    expectRect(selectionFramePlace(cutCellPlaces(0, 0).thumbnail), {80, 550, 1425, 1305}, "cut 0");
    // Cut 5 is in the right column of row 2. The frame starts 40 twips left of the thumbnail and
    // 50 above it and is 90 larger both ways, so 1680, 4680 becomes 1640, 4630.
    expectRect(selectionFramePlace(cutCellPlaces(5, 2).thumbnail), {1640, 4630, 1425, 1305}, "cut 5");
}

// Left and Right move by one cut, Up and Down by two, one row of the two columns. A step past
// either end stops at the first or last cut: Down from 3 of 5 would be 5 and gives 4. The answer
// -1 stands for a key that selects nothing, or for a gallery without cuts.
TEST(CutGallery, KeysMoveTheSelectionWithinTheCuts)
{
    struct Case {
        GalleryKey key;
        int selected, count, want;
    } cases[] = {
        {GalleryKey::Right, 0, 5, 1}, {GalleryKey::Right, 4, 5, 4}, {GalleryKey::Left, 0, 5, 0},
        {GalleryKey::Left, 3, 5, 2},  {GalleryKey::Down, 1, 5, 3},  {GalleryKey::Down, 3, 5, 4},
        {GalleryKey::Up, 1, 5, 0},    {GalleryKey::Up, 4, 5, 2},    {GalleryKey::Home, 4, 5, 0},
        {GalleryKey::End, 0, 5, 4},   {GalleryKey::Other, 2, 5, -1}, {GalleryKey::Right, 0, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutAfterKey(c.key, c.selected, c.count), c.want)
            << "key " << int(c.key) << " from " << c.selected << " of " << c.count;
}

// A cut's row is its index halved, and a row is 204 on the scroll bar. The value stays as it is
// when the row can be seen already; otherwise it moves just far enough. Cut 5 is in row 2, and
// with two rows visible the view has to start at row 1, so the value is 204, not 408.
TEST(CutGallery, ScrollBringsTheChosenRowIntoView)
{
    struct Case {
        int cut;
        double value, maximum;
        int visibleRows;
        double want;
    } cases[] = {
        {0, 0, 408, 1, 0},     // row 0 already shown
        {3, 0, 408, 1, 204},   // row 1 below the view
        {9, 0, 408, 1, 408},   // row 4: no further than the maximum
        {2, 408, 408, 1, 204}, // row 1 above the view
        {5, 0, 612, 2, 204},   // two rows shown: row 2 comes in as the lower one
        {3, 0, 612, 2, 0},     // row 1 already shown among two
        {4, 0, 0, 1, 0},       // a gallery that does not scroll
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(galleryScrollShowing(c.cut, c.value, c.maximum, c.visibleRows), c.want) << "cut " << c.cut;
}

// Up to 12 characters the name is centred, from 13 on it is aligned right, so that a long path
// shows its end. Code points are what counts: QString's own length would make the last case 13 and
// align it wrongly.
TEST(CutLabels, NameAlignmentCountsCharacters)
{
    struct Case {
        const char *name;
        QString path;
        Qt::Alignment alignment;
    } cases[] = {
        {"empty", QString(), Qt::AlignHCenter},
        {"12 characters", QStringLiteral("/tmp/abc.bmp"), Qt::AlignHCenter},
        {"13 characters", QStringLiteral("/tmp/abcd.bmp"), Qt::AlignRight},
        // 12 characters, though many more bytes in any encoding
        {"12 wide characters", QStringLiteral("/写真/夏の海辺.jpg"), Qt::AlignHCenter},
        // 12 characters in 13 UTF-16 units: one lies outside the basic plane
        {"12 with a supplementary character", QStringLiteral("/tmp/a\U0001F600c.bmp"), Qt::AlignHCenter},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nameLabelAlignment(c.path), c.alignment) << c.name;
}

// Range 0 builds the text from the pixels, with one space before the width and two before the
// height; range 1 hands back the readout unchanged, even though pixels are passed too. The spaces
// are part of the expected text.
TEST(CutLabels, SizeTextOfWholeCutAndOfRange)
{
    // A whole cut of a 320 x 240 still at CutZoom 200 tells the full-size
    // cut's pixels; a range cut the player's readout, whatever the zoom.
    const std::optional<QSize> magnified = magnifiedSize(QSize(320, 240), 200);
    ASSERT_TRUE(magnified);
    const QString readout = QStringLiteral("  85 ×  64");
    struct Case {
        const char *name;
        int cutRange;
        QSize pixels;
        QString text;
    } cases[] = {
        {"whole, magnified", 0, *magnified, QStringLiteral(" 640 ×  480")},
        {"whole, one pixel", 0, QSize(1, 1), QStringLiteral(" 1 ×  1")},
        {"range", 1, *magnified, readout},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutSizeText(c.cutRange, c.pixels, readout), c.text) << c.name;
}

// Up to three cuts give the narrow width, four or more the wide one. While the enlarged view is up
// there is no gallery width to set, so the result is empty whatever the count.
TEST(CutWindow, GalleryWidthByCutCountAndBackFromEnlargedView)
{
    struct Case {
        bool enlarged;
        int cutCount;
        std::optional<double> width;
    } cases[] = {
        {false, 0, 3300}, {false, 3, 3300}, {false, 4, 3625}, {false, 240, 3625}, {true, 6, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(galleryWindowWidth(c.enlarged, c.cutCount), c.width) << c.enlarged << " " << c.cutCount;

    // The saved rectangle comes back, its width by the cuts held now.
    const TwipsRect saved{7590, 2970, 3300, 4665};
    expectRect(reducedWindowRect(saved, 2), saved, "2 cuts");
    // Just the width is worked out anew: with five cuts 3300 becomes 3625, while left, top and
    // height stay as saved.
    expectRect(reducedWindowRect(saved, 5), {7590, 2970, 3625, 4665}, "5 cuts");
}

// The window is the cut plus 120 twips across and 1100 down, centred on the screen: 4800 x 3600
// gives 4920 x 4700 at 3540, 2150. A cut under 3390 wide counts as 3390. A scroll bar takes its
// own room from the other direction, so one bar can make the second necessary, and the window
// never exceeds the screen.
TEST(CutWindow, EnlargedViewFitsCutToScreen)
{
    struct Bar {
        bool shown;
        double maximum;
        TwipsRect place;
    };
    const Bar hidden{false, 0, {}};
    // A hidden bar is compared by its flag alone, as its maximum and place mean nothing then. An
    // assertion failing in here leaves this lambda and not the test, so the remaining cases still
    // run.
    const auto checkBar = [](const ScrollBarPlan &got, const Bar &want, const std::string &what) {
        ASSERT_EQ(got.shown, want.shown) << what;
        if (!want.shown)
            return;
        EXPECT_DOUBLE_EQ(got.maximum, want.maximum) << what;
        expectRect(got.place, want.place, what);
    };
    struct Case {
        const char *name;
        TwipsSize cut;
        double frameWidth, frameHeight;
        TwipsRect window;
        Bar h, v;
    } cases[] = {
        {"fits", {4800, 3600}, 0, 0, {3540, 2150, 4920, 4700}, hidden, hidden},
        {"narrower than 3390", {1500, 1200}, 0, 0, {4245, 3350, 3510, 2300}, hidden, hidden},
        {"wider than the screen", {15000, 3000}, 0, 0, {0, 2310, 12000, 4380},
         {true, 3000, {0, 4120, 12000, 255}}, hidden},
        {"taller than the screen", {6000, 9999.6}, 0, 0, {2790, 0, 6420, 9000},
         hidden, {true, 1680, {6165, 680, 255, 8320}}},
        {"taller, the vertical bar's room widens it past the screen", {11800, 10000}, 0, 0,
         {0, 0, 12000, 9000}, {true, 220, {0, 8740, 11740, 255}}, {true, 1680, {11745, 680, 255, 8320}}},
        {"wider and taller, inside a frame", {15000, 10000}, 30, 450, {0, 0, 12000, 9000},
         {true, 3255, {0, 8290, 11970, 255}}, {true, 1935, {11715, 680, 255, 7615}}},
        {"just too tall to fit: no scroll range below 0", {6000, 7950}, 0, 0, {2790, 0, 6420, 9000},
         hidden, {true, 0, {6165, 680, 255, 8320}}},
    };
    for (const Case &c : cases) {
        const EnlargedView view = enlargedView({c.cut, {12000, 9000}, c.frameWidth, c.frameHeight});
        const std::string name = c.name;
        expectRect(view.window, c.window, name + ": window");
        // The cut keeps its full size at 0, 680 even where it is larger than the window; the
        // scroll bars, not a smaller picture, make the rest reachable.
        expectRect(view.cut, {0, 680, c.cut.width, c.cut.height}, name + ": cut");
        checkBar(view.hScroll, c.h, name + ": horizontal");
        checkBar(view.vScroll, c.v, name + ": vertical");
    }
}

// The folder is left alone, dots and all, and the file name is cut at its first dot before the
// ending is added: format 0 gives .bmp, 1 and 2 give .jpg. A name that begins with a dot has
// nothing before it, so .cut becomes .bmp. An empty choice stays empty and gets no ending.
TEST(CutSave, NameEndsAtFirstDotOfFileName)
{
    struct Case {
        QString chosen;
        int format;
        QString target;
    } cases[] = {
        {QStringLiteral("/home/u/cut.01.jpg"), 0, QStringLiteral("/home/u/cut.bmp")},
        {QStringLiteral("/home/u/cut.01.jpg"), 1, QStringLiteral("/home/u/cut.jpg")},
        {QStringLiteral("/home/u/cut.bmp"), 2, QStringLiteral("/home/u/cut.jpg")},
        {QStringLiteral("/home/my.pics/cut"), 0, QStringLiteral("/home/my.pics/cut.bmp")},
        {QStringLiteral("/a.b/c.d/e.f.g"), 1, QStringLiteral("/a.b/c.d/e.jpg")},
        {QStringLiteral("/home/u/.cut"), 0, QStringLiteral("/home/u/.bmp")},
        {QStringLiteral("写真.jpg"), 2, QStringLiteral("写真.jpg")},
        {QString(), 0, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutSaveName(c.chosen, c.format), c.target) << c.chosen.toStdString() << " " << c.format;
}

// The folder of the last save wins over everything else. Without one, the source's folder is used
// if its path has one; a bare file name or no source falls back to the working folder passed in. A
// file directly under the root gives "/", not an empty string.
TEST(CutSave, DialogOpensWhereTheLastCutWentElseBesideTheCutsFile)
{
    struct Case {
        QString last, source, expected;
    } cases[] = {
        {"/saved", "/m/movies/a.mpg", "/saved"},
        {"", "/m/movies/a.mpg", "/m/movies"},
        {"", "/a.bmp", "/"},
        {"", "", "/cwd"},
        {"", "relative.bmp", "/cwd"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutSaveFolder(c.last, c.source, QStringLiteral("/cwd")), c.expected) << c.source.toStdString();
}

TEST(CutSave, DialogRequestOffersOnePictureFilterAtFormatIndex)
{
    for (int format : {0, 1, 2}) {
        const FileDialogRequest request = cutSaveDialogRequest(format, QStringLiteral("/home/u"));
        EXPECT_EQ(request.kind, FileDialogRequest::Save);
        EXPECT_EQ(request.folder, QStringLiteral("/home/u"));
        // The index is one more than the format, so format 0 gives 1.
        EXPECT_EQ(request.filterIndex, format + 1);
        EXPECT_EQ(request.filter, QStringLiteral("画像ファイル(*.bmp:*.jpg)|*.bmp;*.jpg"));
        // Shown as "画像ファイル(*.bmp:*.jpg)", nothing added behind it.
        EXPECT_TRUE(request.typeTextsAlone);
    }
    // The dialog reads it as one entry matching both endings.
    const QStringList filters = nameFiltersOf(cutSaveDialogRequest(0).filter);
    // The list has to hold an entry before first() may be called on it.
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters.first().endsWith(QStringLiteral("(*.bmp *.jpg)"))) << filters.first().toStdString();
}
