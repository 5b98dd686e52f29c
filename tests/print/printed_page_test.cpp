// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a printed page back: the picture's rectangle in millimetres and
// the colour under a point, on small drawn pages. At 254 dpi a millimetre
// is 10 pixels, so every place below is a round number of pixels.

#include "support/PrintedPage.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

using namespace testsupport;

namespace {

// The tests paint blocks of known pixels on a white page, hand it over with this resolution and
// compare the answer with millimetres worked out by hand. FindPicture runs one body over a table
// of pages, each with its own tolerance, and ColourAtMm probes points on both sides of an edge.
// Each painter is ended before its page is read. SameColour needs no page and checks the
// comparison of two colours at the limit of its tolerance.
constexpr int Dpi = 254;

QImage blankPage()
{
    // The page is 30 by 20 mm, so its last pixel is (299, 199) and the point 30.0 mm is already
    // outside.
    QImage page(300, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

struct Block {
    QRect pixels;
    QColor colour;
};

struct FindCase {
    const char *name;
    // Painted in order, later over earlier: the fringe cases need the red block on top.
    std::vector<Block> blocks;
    int tolerance;
    // A rectangle made from {} has zero width and height, which is what isNull() tests.
    QRectF expected; // mm; null for a blank page
};

class FindPicture : public testing::TestWithParam<FindCase> {};

TEST_P(FindPicture, BoundsWhatIsNotBackground)
{
    QImage page = blankPage();
    QPainter painter(&page);
    for (const Block &block : GetParam().blocks)
        painter.fillRect(block.pixels, block.colour);
    painter.end();
    const QRectF found = findPicture(page, Dpi, GetParam().tolerance);
    EXPECT_EQ(found.isNull(), GetParam().expected.isNull());
    EXPECT_NEAR(found.left(), GetParam().expected.left(), 1e-9);
    EXPECT_NEAR(found.top(), GetParam().expected.top(), 1e-9);
    EXPECT_NEAR(found.width(), GetParam().expected.width(), 1e-9);
    EXPECT_NEAR(found.height(), GetParam().expected.height(), 1e-9);
}

const QColor fringe(225, 225, 225); // 30 below white

// Edges are pixels divided by 10: the two blue blocks span x 20 to 220 and y 30 to 160, so 2, 3,
// 20 and 13 mm.
INSTANTIATE_TEST_SUITE_P(
    Pages, FindPicture,
    testing::Values(
        FindCase{"blank", {}, 40, {}},
        FindCase{"one block", {{QRect(100, 50, 40, 30), Qt::red}}, 40, QRectF(10, 5, 4, 3)},
        FindCase{"touching the page's corners",
                 {{QRect(0, 0, 10, 10), Qt::black}, {QRect(290, 190, 10, 10), Qt::black}}, 40,
                 QRectF(0, 0, 30, 20)},
        FindCase{"two blocks apart",
                 {{QRect(20, 30, 10, 10), Qt::blue}, {QRect(200, 150, 20, 10), Qt::blue}}, 40,
                 QRectF(2, 3, 20, 13)},
        // Yellow is at full strength in red and green: its blue alone
        // marks it.
        FindCase{"a colour with one channel low", {{QRect(50, 60, 10, 20), Qt::yellow}}, 40,
                 QRectF(5, 6, 1, 2)},
        FindCase{"a pale fringe within the tolerance",
                 {{QRect(90, 40, 60, 50), fringe}, {QRect(100, 50, 40, 30), Qt::red}}, 40,
                 QRectF(10, 5, 4, 3)},
        FindCase{"the same fringe beyond the tolerance",
                 {{QRect(90, 40, 60, 50), fringe}, {QRect(100, 50, 40, 30), Qt::red}}, 20,
                 QRectF(9, 4, 6, 5)}),
    [](const testing::TestParamInfo<FindCase> &info) {
        // Test names may hold just letters, digits and underscores, so "one block" becomes
        // one_block.
        std::string name = info.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(ColourAtMm, TakesThePixelUnderThePoint)
{
    QImage page = blankPage();
    QPainter painter(&page);
    painter.fillRect(0, 0, 100, 200, Qt::blue); // the first 10 mm
    painter.end();
    // 9.95 mm is pixel 99.5, taken as 99, the last blue one; 10.0 mm is pixel 100, the first white
    // one.
    EXPECT_EQ(colourAtMm(page, Dpi, {9.95, 5}), QColor(Qt::blue));
    EXPECT_EQ(colourAtMm(page, Dpi, {10.0, 5}), QColor(Qt::white));
    EXPECT_EQ(colourAtMm(page, Dpi, {29.95, 19.95}), QColor(Qt::white));
    // This is pixel -0.5: cutting the fraction towards zero would wrongly land on pixel 0.
    EXPECT_FALSE(colourAtMm(page, Dpi, {-0.05, 5}).isValid());
    EXPECT_FALSE(colourAtMm(page, Dpi, {30.0, 5}).isValid());
    EXPECT_FALSE(colourAtMm(page, Dpi, {5, 20.0}).isValid());
}

TEST(SameColour, HoldsEachChannelToTheTolerance)
{
    // The channels differ by 40, 10 and 30: a difference equal to the tolerance still passes.
    EXPECT_TRUE(sameColour(QColor(200, 10, 30), QColor(240, 0, 0), 40));
    EXPECT_FALSE(sameColour(QColor(200, 10, 30), QColor(241, 0, 0), 40));
    EXPECT_FALSE(sameColour(QColor(255, 0, 0), QColor(255, 0, 41), 40));
    // An invalid colour matches nothing here, even at a tolerance that spans the whole channel
    // range.
    EXPECT_FALSE(sameColour(QColor(), QColor(Qt::white), 255));
}

} // namespace
