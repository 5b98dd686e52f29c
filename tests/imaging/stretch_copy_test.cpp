// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/StretchCopy.h"

#include <gtest/gtest.h>

using namespace quorvid;

namespace {
// 2 x 2 picture: red green / blue white.
QImage quad()
{
    // Four different colours, so a swapped axis or a mirrored copy changes at least one corner.
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    return image;
}
} // namespace

TEST(StretchCopy, NearestNeighbourWithoutBlending)
{
    // Each source pixel becomes a 2 x 2 block: target columns 0 and 1 read source column 0,
    // columns 2 and 3 read column 1. Blending would give mixed colours at (1, 1) and (2, 1).
    const QImage big = stretchedCopy(quad(), {4, 4});
    EXPECT_EQ(big.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(big.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(big.pixel(2, 1), qRgb(0, 255, 0));
    EXPECT_EQ(big.pixel(3, 3), qRgb(255, 255, 255));
    // Enlarging to 8 x 8 makes blocks of 4 x 4 in one colour, so shrinking must give back the
    // exact picture whichever pixel of a block is read.
    const QImage small = stretchedCopy(stretchedCopy(quad(), {8, 8}), {2, 2});
    EXPECT_EQ(small, quad());
}

TEST(StretchCopy, InvertAndMirror)
{
    // A negative extent mirrors that axis. With `dw` = -2 the copy starts at column 1 and runs to
    // column 0, so green lands on the left.
    struct Case {
        int dw, dh;
        RasterOp op;
        QRgb topLeft, topRight, bottomLeft;
    } cases[] = {
        {2, 2, RasterOp::SrcCopy, qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
        {2, 2, RasterOp::NotSrcCopy, qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 0)},
        {-2, 2, RasterOp::SrcCopy, qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(255, 255, 255)},
        {2, -2, RasterOp::SrcCopy, qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(255, 0, 0)},
    };
    for (const Case &c : cases) {
        QImage target(2, 2, QImage::Format_RGB32);
        target.fill(Qt::black);
        // A negative extent counts back from the given corner.
        stretchCopy(target, c.dw < 0 ? 1 : 0, c.dh < 0 ? 1 : 0, c.dw, c.dh, quad(), 0, 0, 2, 2, c.op);
        EXPECT_EQ(target.pixel(0, 0), c.topLeft) << c.dw << c.dh;
        EXPECT_EQ(target.pixel(1, 0), c.topRight) << c.dw << c.dh;
        EXPECT_EQ(target.pixel(0, 1), c.bottomLeft) << c.dw << c.dh;
    }
    // In hexadecimal the two settings are 0x330008 and 0xCC0020.
    EXPECT_EQ(rasterOpFromSetting(3342344), RasterOp::NotSrcCopy);
    EXPECT_EQ(rasterOpFromSetting(13369376), RasterOp::SrcCopy);
}

TEST(StretchCopy, PartsOutsideArePassedOver)
{
    QImage target(3, 3, QImage::Format_RGB32);
    target.fill(Qt::black);
    // Only target pixel (2, 2) of the 4 x 4 area lies inside, and it shows the source's first
    // pixel.
    stretchCopy(target, 2, 2, 4, 4, quad(), 0, 0, 2, 2);
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(1, 1), qRgb(0, 0, 0));
    // Of the source rectangle only pixel (1, 1), the white one, exists.
    stretchCopy(target, 0, 0, 3, 3, quad(), 1, 1, 5, 5); // source rectangle beyond the picture
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_TRUE(stretchedCopy(QImage(), {3, 3}).isNull());
}
