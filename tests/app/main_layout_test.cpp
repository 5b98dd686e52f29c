// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainLayout.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace quorvid;

// Checks, with literal numbers, the rules behind the main window and its command line: where
// controls go for a given window size, when a window is asked to grow, how header counters find
// room, how the About title circles, and how arguments become paths. The functions are called
// directly with numbers or strings, so no window is built here. Lengths are twips, 15 to a pixel
// at 96 dpi. The layout tests read the action first, because the places matter only when it is
// Place. State passes between calls in one test alone, through an EnlargeTries record.
TEST(MainLayout, AtTheMinimumSizeItGivesTheInitialPlaces)
{
    const MainLayoutResult r = mainWindowLayout(8730, 5595, 8730, false, TwipsScale{});
    ASSERT_EQ(r.action, MainLayoutResult::Place);
    // The places hang together: middleLeft 2400 + middleWidth 2775 + a gap of 105 gives list2Left
    // 5280, and 5280 + 3255 leaves 195 to the window's right edge at 8730.
    EXPECT_EQ(r.middleWidth, 2775);
    EXPECT_EQ(r.list2Width, 3255);
    EXPECT_EQ(r.list2Left, 5280);
    EXPECT_EQ(r.picture1Left, 5280);
    // The bottom row hangs on the height: 5595 - 930 = 4665. The middle list ends 60 above it, at
    // 1080 + 3525 = 4605.
    EXPECT_EQ(r.registerTop, 4665);
    EXPECT_EQ(r.combo1Top, 4170);
    EXPECT_EQ(r.text1Top, 4665);
    EXPECT_EQ(r.dir1Height, 3465); // 4170 - 700, on a whole pixel
    EXPECT_EQ(r.middleLeft, 2400);
    EXPECT_EQ(r.middleTop, 1080);
    EXPECT_EQ(r.middleHeight, 3525);
    EXPECT_EQ(r.list2Height, 3525);
    EXPECT_EQ(r.deleteLeft, 5580);
    EXPECT_EQ(r.deleteAllLeft, 6780);
    EXPECT_EQ(r.deleteTop, 4665);
    EXPECT_EQ(r.aboutLeft, 8085);
    EXPECT_EQ(r.aboutTop, 4680);
}

TEST(MainLayout, LargerWindowsShareTheWidthBetweenTheLists)
{
    // SW differs from W in the first row to show which edge each control follows. The About button
    // keeps 645 from SW (11880 - 645 = 11235), while list 2 keeps 195 from W (6780 + 5025 =
    // 11805). In the second row the window is one pixel over the minimum: the middle list stays at
    // 2775 and list 2 takes the 15 twips.
    struct Case {
        double W, H, SW;
        double middleWidth, list2Left, list2Width, registerTop, aboutLeft;
    } cases[] = {
        {12000, 9000, 11880, 4275, 6780, 5025, 8070, 11235},
        {8745, 5610, 8745, 2775, 5280, 3270, 4680, 8100},
    };
    for (const Case &c : cases) {
        const MainLayoutResult r = mainWindowLayout(c.W, c.H, c.SW, false, TwipsScale{});
        ASSERT_EQ(r.action, MainLayoutResult::Place);
        EXPECT_EQ(r.middleWidth, c.middleWidth) << c.W;
        EXPECT_EQ(r.list2Left, c.list2Left) << c.W;
        EXPECT_EQ(r.list2Width, c.list2Width) << c.W;
        EXPECT_EQ(r.registerTop, c.registerTop) << c.W;
        EXPECT_EQ(r.aboutLeft, c.aboutLeft) << c.W;
    }
}

TEST(MainLayout, TooSmallSnapsBackInTheOffendingDirection)
{
    // Width and height are corrected separately, so 8000 x 7000 becomes 8730 x 7000 and keeps its
    // height. The last row is a single pixel too narrow, and that is enough to get Enlarge instead
    // of Place.
    struct Case {
        double W, H, newW, newH;
    } cases[] = {
        {8670, 5220, 8730, 5595},
        {8000, 7000, 8730, 7000},
        {9000, 3000, 9000, 5595},
        {8715, 5595, 8730, 5595},
    };
    for (const Case &c : cases) {
        const MainLayoutResult r = mainWindowLayout(c.W, c.H, c.W, false, TwipsScale{});
        ASSERT_EQ(r.action, MainLayoutResult::Enlarge) << c.W << "x" << c.H;
        EXPECT_EQ(r.outerWidth, c.newW);
        EXPECT_EQ(r.outerHeight, c.newH);
    }
}

TEST(MainLayout, TallerBoxesAndWiderStripsMoveTheirNeighbours)
{
    // A box 570 high ends at 3990 + 570 = 4560, which keeps 105 above the pattern box at 4665; 390
    // gives the same end from 4170, so that box need not move. A strip of 3030 pushes its
    // neighbour to 2400 + 3030 + 105 = 5535, where only 8730 - 5535 = 3195 is left. In the wide
    // window the middle list is wider than the strip, so nothing is pushed.
    struct Case {
        double W, combo1Height, picture2Width;
        double combo1Top, dir1Height, picture1Left, picture1Width;
    } cases[] = {
        {8730, 360, 2775, 4170, 3465, 5280, 3255},   // as built
        {8730, 390, 2775, 4170, 3465, 5280, 3255},   // a 12 pt box still fits above the pattern box
        {8730, 570, 2775, 3990, 3285, 5280, 3255},   // 20 pt: one gap above the pattern box
        {8730, 360, 3030, 4170, 3465, 5535, 3195},   // a 7-digit search count, narrow window
        {12000, 360, 3030, 4170, 3465, 6780, 3255},  // ... and a wide one
    };
    for (const Case &c : cases) {
        // Fields not set here keep the defaults of MainControlSizes, so a row changes just the two
        // sizes it names.
        MainControlSizes sizes;
        sizes.combo1Height = c.combo1Height;
        sizes.picture2Width = c.picture2Width;
        const MainLayoutResult r = mainWindowLayout(c.W, 5595, c.W, false, TwipsScale{}, sizes);
        ASSERT_EQ(r.action, MainLayoutResult::Place);
        EXPECT_EQ(r.combo1Top, c.combo1Top) << c.combo1Height;
        EXPECT_EQ(r.dir1Height, c.dir1Height) << c.combo1Height;
        EXPECT_EQ(r.picture1Left, c.picture1Left) << c.W << " " << c.picture2Width;
        EXPECT_EQ(r.picture1Width, c.picture1Width) << c.W << " " << c.picture2Width;
    }
}

TEST(HeaderStrip, LongCountersTakeTheRoomTheyNeedAfterTheTitle)
{
    // The two strips as built at 96 dpi: the titles end at 86 pixels, "ﾌｧｲﾙ"
    // is 32 pixels wide; counter texts are 15 (" 0"), 45 (" 1234"), 55
    // (" 12345"), 75 (" 1000000") and 85 (" 10000000") pixels wide.
    const HeaderStrip middle{1290, 1200, 765, 2040, 480, 2775};
    // This strip has a wider counter, ending at 1440 + 975 = 2415 against 1965 in the middle
    // strip, so it holds longer numbers before anything moves.
    const HeaderStrip registered{1290, 1440, 975, 2520, 480, 3255};
    // The text is right-aligned in its counter. At 825 it would start at 1965 - 825 = 1140, over
    // the title, so the counter moves to 1290 and the unit to 1290 + 825 + 75 = 2190. At 1125 the
    // unit ends at 2490 + 480 = 2970, and the strip grows to 3030 to keep 60 after it.
    struct Case {
        const HeaderStrip *strip;
        double textWidth;
        double counterLeft, counterWidth, unitLeft, stripWidth;
    } cases[] = {
        {&middle, 225, 1200, 765, 2040, 2775},      // as built
        {&middle, 675, 1200, 765, 2040, 2775},      // four digits end where the title ends
        {&middle, 825, 1290, 825, 2190, 2775},      // five: the unit moves, the strip holds it
        {&middle, 1125, 1290, 1125, 2490, 3030},    // seven: the strip widens
        {&registered, 1125, 1440, 975, 2520, 3255}, // seven fit the registered list's counter
        {&registered, 1275, 1290, 1275, 2670, 3255},
    };
    for (const Case &c : cases) {
        const HeaderPlaces p = headerPlaces(*c.strip, c.textWidth);
        EXPECT_EQ(p.counterLeft, c.counterLeft) << c.textWidth;
        EXPECT_EQ(p.counterWidth, c.counterWidth) << c.textWidth;
        EXPECT_EQ(p.unitLeft, c.unitLeft) << c.textWidth;
        EXPECT_EQ(p.stripWidth, c.stripWidth) << c.textWidth;
        // Never over the title, always room for the text, the unit after it.
        EXPECT_GE(p.counterLeft + p.counterWidth - c.textWidth, c.strip->titleRight) << c.textWidth;
        // The gap between counter and unit may not shrink below the built one, which is 75 in the
        // middle strip and 105 in the registered one.
        EXPECT_GE(p.unitLeft - (p.counterLeft + p.counterWidth), c.strip->unitLeft -
                                                                     (c.strip->counterLeft + c.strip->counterWidth));
        EXPECT_LE(p.unitLeft + c.strip->unitWidth, p.stripWidth);
    }
}

TEST(MainLayout, AskingForTheMinimumStopsAfterThreeTriesAtOneSize)
{
    // A window system that keeps refusing the minimum size: three requests
    // at one size, then none; a new size asks again.
    struct Step {
        // The last step returns to a size that had used up its three tries and is asked again, so
        // a change of size starts the count anew.
        double width, height;
        bool asks;
    } steps[] = {
        {6000, 4000, true}, {6000, 4000, true}, {6000, 4000, true}, {6000, 4000, false}, {6000, 4000, false},
        {7000, 4000, true}, {7000, 4000, true}, {7000, 4000, true}, {7000, 4000, false},
        {6000, 4000, true},
    };
    // One record serves the whole sequence; a fresh one for each step would make every call look
    // like a first try.
    EnlargeTries tries;
    int at = 0;
    for (const Step &step : steps)
        EXPECT_EQ(askToEnlargeAgain(tries, step.width, step.height), step.asks) << "step " << at++;
}

TEST(MainLayout, MinimizedDoesNothing)
{
    // A size of 100 x 100 is far below the minimum, so this also shows that the minimized flag is
    // looked at before the size.
    EXPECT_EQ(mainWindowLayout(100, 100, 100, true, TwipsScale{}).action, MainLayoutResult::Nothing);
}

TEST(AboutTitle, AngleRunsToThreeSixtyAndBack)
{
    // Steps of 5 need 72 calls to reach 360. That value is kept for one step instead of wrapping
    // at once, and the next call gives 0.
    std::int16_t a = 0;
    for (int i = 0; i < 72; ++i)
        a = nextAboutAngle(a);
    EXPECT_EQ(a, 360);
    EXPECT_EQ(nextAboutAngle(a), 0);
    EXPECT_EQ(nextAboutAngle(355), 360);
}

TEST(AboutTitle, PlaceOnACircleOfFiftyTwips)
{
    // The angle goes into cos and sin as it stands, without conversion from degrees, so 90 means
    // 90 radians here. The distance from the centre (1750, 360) is 50 in each case.
    for (std::int16_t a : {0, 5, 90, 360}) {
        const TwipsPoint p = aboutTitlePlace(a);
        EXPECT_NEAR(std::hypot(p.left - 1750, p.top - 360), 50, 1e-9);
        EXPECT_NEAR(p.left, 1750 + 50 * std::cos(a), 1e-9);
        EXPECT_NEAR(p.top, 360 + 50 * std::sin(a), 1e-9);
    }
    EXPECT_EQ(aboutTitlePlace(0).left, 1800);
}

TEST(CommandLine, SplitsAtEveryBlank)
{
    // Quotes do not hold a piece together, and two blanks in a row give an empty piece between
    // them. One empty piece at the very end is dropped: "end " gives one piece, "end  " gives two.
    struct Case {
        const char *text;
        QStringList pieces;
    } cases[] = {
        {"a.mpg b.jpg", {"a.mpg", "b.jpg"}},
        {"a.mpg  b.jpg", {"a.mpg", "", "b.jpg"}},
        {"\"c d\".mpg", {"\"c", "d\".mpg"}},
        {"one", {"one"}},
        {"end ", {"end"}},
        {"end  ", {"end", ""}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitArgumentText(QString::fromUtf8(c.text)), c.pieces) << c.text;
}

TEST(CommandLine, SeparateArgumentsAreOnePieceEach)
{
    // Blanks inside an argument do not split it. Empty arguments before the first non-empty one
    // are dropped, while one further along stays and keeps its position.
    EXPECT_EQ(argumentPieces({"/x/a b.mpg", "", "/y.bmp"}), QStringList({"/x/a b.mpg", "", "/y.bmp"}));
    EXPECT_EQ(argumentPieces({"", "", "/y.bmp"}), QStringList({"/y.bmp"}));
    EXPECT_EQ(argumentPieces({""}), QStringList());
    EXPECT_EQ(argumentPieces({}), QStringList());
}

TEST(CommandLine, RelativePiecesAreTakenInTheStartFolder)
{
    // Only relative pieces get the folder in front. ".." is left in the path unresolved, and a
    // start folder of "/" adds no second slash.
    struct Case {
        const char *piece, *startFolder, *path;
    } cases[] = {
        {"top.bmp", "/home/u/pics", "/home/u/pics/top.bmp"},
        {"sub/a b.mpg", "/home/u/pics", "/home/u/pics/sub/a b.mpg"},
        {"../b.jpg", "/home/u/pics", "/home/u/pics/../b.jpg"},
        {"top.bmp", "/", "/top.bmp"},
        {"/abs/c.mpg", "/home/u/pics", "/abs/c.mpg"},
        {"/", "/home/u/pics", "/"},
        {"", "/home/u/pics", ""},  // an empty piece never names the folder
        {"", "/", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(piecesInStartFolder({QString::fromUtf8(c.piece)}, QString::fromUtf8(c.startFolder)),
                  QStringList({QString::fromUtf8(c.path)}))
            << c.piece << " in " << c.startFolder;
    // Order and count are kept.
    EXPECT_EQ(piecesInStartFolder({"a.mpg", "", "/b.mpg"}, "/m"), QStringList({"/m/a.mpg", "", "/b.mpg"}));
    EXPECT_EQ(piecesInStartFolder({}, "/m"), QStringList());
}
