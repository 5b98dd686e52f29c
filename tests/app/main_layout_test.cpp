#include "app/MainLayout.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace quorvid;

TEST(MainLayout, AtTheMinimumSizeItGivesTheInitialPlaces)
{
    const MainLayoutResult r = mainWindowLayout(8730, 5595, 8730, false, 15, 15);
    ASSERT_EQ(r.action, MainLayoutResult::Place);
    EXPECT_EQ(r.middleWidth, 2775);
    EXPECT_EQ(r.list2Width, 3255);
    EXPECT_EQ(r.list2Left, 5280);
    EXPECT_EQ(r.picture1Left, 5280);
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
    struct Case {
        double W, H, SW;
        double middleWidth, list2Left, list2Width, registerTop, aboutLeft;
    } cases[] = {
        {12000, 9000, 11880, 4275, 6780, 5025, 8070, 11235},
        {8745, 5610, 8745, 2775, 5280, 3270, 4680, 8100},
    };
    for (const Case &c : cases) {
        const MainLayoutResult r = mainWindowLayout(c.W, c.H, c.SW, false, 15, 15);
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
    struct Case {
        double W, H, newW, newH;
    } cases[] = {
        {8670, 5220, 8730, 5595},
        {8000, 7000, 8730, 7000},
        {9000, 3000, 9000, 5595},
        {8715, 5595, 8730, 5595},
    };
    for (const Case &c : cases) {
        const MainLayoutResult r = mainWindowLayout(c.W, c.H, c.W, false, 15, 15);
        ASSERT_EQ(r.action, MainLayoutResult::Enlarge) << c.W << "x" << c.H;
        EXPECT_EQ(r.outerWidth, c.newW);
        EXPECT_EQ(r.outerHeight, c.newH);
    }
}

TEST(MainLayout, MinimizedDoesNothing)
{
    EXPECT_EQ(mainWindowLayout(100, 100, 100, true, 15, 15).action, MainLayoutResult::Nothing);
}

TEST(AboutTitle, AngleRunsToThreeSixtyAndBack)
{
    std::int16_t a = 0;
    for (int i = 0; i < 72; ++i)
        a = nextAboutAngle(a);
    EXPECT_EQ(a, 360);
    EXPECT_EQ(nextAboutAngle(a), 0);
    EXPECT_EQ(nextAboutAngle(355), 360);
}

TEST(AboutTitle, PlaceOnACircleOfFiftyTwips)
{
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
    EXPECT_EQ(argumentPieces({"/x/a b.mpg", "", "/y.bmp"}), QStringList({"/x/a b.mpg", "", "/y.bmp"}));
    EXPECT_EQ(argumentPieces({"", "", "/y.bmp"}), QStringList({"/y.bmp"}));
    EXPECT_EQ(argumentPieces({""}), QStringList());
    EXPECT_EQ(argumentPieces({}), QStringList());
}

TEST(CommandLine, RelativePiecesAreTakenInTheStartFolder)
{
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
