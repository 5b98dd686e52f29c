// SPDX-License-Identifier: GPL-3.0-or-later
// JPEGs turned upright by their EXIF orientation: the reader of the APP1
// segment, the turn of sizes and places, and the kit's decode of photos
// tagged with each of the eight values.

#include "imaging/ExifOrientation.h"
#include "imaging/ImagingKit.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvid;
using namespace testsupport;

namespace {

// The APP1 data as the reader gets it: the segment less its marker and
// length.
int orientationOf(const QByteArray &segment)
{
    const QByteArray data = segment.mid(4);
    return exifOrientationOfApp1(reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

// The 64 x 48 quarters picture as the program's own encoder writes it.
QByteArray quartersJpeg(int width = 64, int height = 48, JpegColour colour = JpegColour::Colour)
{
    return encodeJpeg(quartersPicture(width, height), 95, colour);
}

// Width and height are those of the stored picture. With values 5 to 8 the upright one has its
// sides swapped, so 64 x 48 is expected back as 48 x 64.
QByteArray tagged(int value, bool motorola = false, int width = 64, int height = 48)
{
    return withSegmentAfterSoi(quartersJpeg(width, height), exifOrientationSegment(value, motorola));
}

// The upright picture's corners, as quarters of the stored picture.
struct Corners {
    Quarter topLeft, topRight, bottomLeft, bottomRight;
};

::testing::AssertionResult hasCorners(const QImage &image, const Corners &expected)
{
    // The last column and row, for 64 x 48 these are 63 and 47. A picture turned to the wrong size
    // is thus still sampled inside its bounds.
    const int r = image.width() - 1, b = image.height() - 1;
    const struct {
        const char *name;
        QPoint at;
        Quarter quarter;
    } corners[] = {{"top-left", {0, 0}, expected.topLeft},
                   {"top-right", {r, 0}, expected.topRight},
                   {"bottom-left", {0, b}, expected.bottomLeft},
                   {"bottom-right", {r, b}, expected.bottomRight}};
    for (const auto &c : corners) {
        // A grey JPEG holds the colours' luma; grey levels lie closer
        // together than the colours.
        const bool grey = image.format() == QImage::Format_Grayscale8;
        QRgb want = QuarterColours[c.quarter];
        if (grey) {
            // The usual JPEG weights for brightness; they add up to 1, so white stays 255, while a
            // full red would become 76.
            const int luma = qRound(0.299 * qRed(want) + 0.587 * qGreen(want) + 0.114 * qBlue(want));
            want = qRgb(luma, luma, luma);
        }
        const QRgb got = image.pixel(c.at);
        // JPEG is lossy, so colours are compared with a tolerance. It is narrower for grey, where
        // a wide one would let two quarters pass for each other.
        if (!nearColour(got, want, grey ? 12 : 40))
            return ::testing::AssertionFailure()
                   << c.name << " is " << std::hex << got << ", not near " << want << " (quarter " << c.quarter
                   << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ExifOrientationTest, TurnsSizesAndPlaces)
{
    // A 640 x 480 picture: where its size goes and where its top-left and
    // top-right pixels land.
    const QSize stored(640, 480);
    // Value 6 as an example: the new x is 479 - y and the new y is x, so (0, 0) lands on (479, 0)
    // and (639, 0) on (479, 639). The values 0 and 9 are outside the defined range and must act
    // like 1.
    struct Case {
        int orientation;
        QSize upright;
        QPoint topLeft, topRight;
    } cases[] = {
        {1, {640, 480}, {0, 0}, {639, 0}},   {2, {640, 480}, {639, 0}, {0, 0}},
        {3, {640, 480}, {639, 479}, {0, 479}}, {4, {640, 480}, {0, 479}, {639, 479}},
        {5, {480, 640}, {0, 0}, {0, 639}},   {6, {480, 640}, {479, 0}, {479, 639}},
        {7, {480, 640}, {479, 639}, {479, 0}}, {8, {480, 640}, {0, 639}, {0, 0}},
        {0, {640, 480}, {0, 0}, {639, 0}},   {9, {640, 480}, {0, 0}, {639, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(orientedSize(stored, c.orientation), c.upright);
        // Swapping the sides twice gives the first size again, so the same call leads from the
        // upright size to the stored one.
        EXPECT_EQ(orientedSize(c.upright, c.orientation), stored) << "turned back";
        EXPECT_EQ(orientedPoint({0, 0}, stored, c.orientation), c.topLeft);
        EXPECT_EQ(orientedPoint({639, 0}, stored, c.orientation), c.topRight);
    }
}

TEST(ExifOrientationTest, TheTurnedPictureHasEveryPixelWhereItsPlaceSays)
{
    // Both formats the decoder gives, a side odd and one even.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
        QImage stored(5, 4, format);
        // Every pixel is given a number of its own, in grey up to 19 * 12 = 228, so a single one
        // in the wrong place is noticed.
        for (int y = 0; y < stored.height(); ++y)
            for (int x = 0; x < stored.width(); ++x)
                stored.setPixel(x, y, format == QImage::Format_RGB32 ? qRgb(x * 50, y * 60, 7) : uint(y * 5 + x) * 12);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", orientation " << orientation);
            // turnRows writes into memory the caller provides, so the target must have its turned
            // size beforehand: 4 x 5 for the values 5 to 8.
            QImage turned(orientedSize(stored.size(), orientation), format);
            // All rows go in one call, with 4 or 1 bytes a pixel. The line lengths are passed
            // apart from the widths because QImage pads its lines to 4 bytes: five grey pixels
            // take up 8.
            ASSERT_TRUE(turnRows(stored.constBits(), stored.bytesPerLine(), stored.size(), 0, stored.height(),
                                 stored.depth() / 8, turned.bits(), turned.bytesPerLine(), orientation));
            ASSERT_EQ(turned.size(), orientedSize(stored.size(), orientation));
            EXPECT_EQ(turned.format(), format);
            // orientedPoint serves as the measure for turnRows, so the two cannot drift apart
            // unnoticed.
            for (int y = 0; y < stored.height(); ++y)
                for (int x = 0; x < stored.width(); ++x)
                    ASSERT_EQ(turned.pixel(orientedPoint({x, y}, stored.size(), orientation)), stored.pixel(x, y))
                        << x << ", " << y;
        }
    }
}

TEST(ExifOrientationTest, ReadsOnlyWhatTheTagSays)
{
    // The offsets add up the parts in front of a field: 4 bytes of marker and length, 6 of the
    // EXIF name, 8 of TIFF header and 2 of entry count. Then comes the entry with its tag (2),
    // type (2), count (4) and value (4). The type is thus at 4 + 6 + 8 + 2 + 2 = 22. These
    // segments are in Intel order, low byte first, so changing one byte is enough.
    QByteArray longType = exifOrientationSegment(6);
    longType[4 + 6 + 8 + 2 + 2] = 4; // the entry's type: LONG
    QByteArray twoValues = exifOrientationSegment(6);
    twoValues[4 + 6 + 8 + 2 + 4] = 2; // the entry's count
    QByteArray otherTag = exifOrientationSegment(6);
    otherTag[4 + 6 + 8 + 2] = 0x13; // tag 0x0113
    QByteArray badMagic = exifOrientationSegment(6);
    // The number 42 follows the two letters of the byte order, so its low byte is the third of the
    // TIFF header.
    badMagic[4 + 6 + 2] = 43;
    QByteArray tooManyEntries = exifOrientationSegment(6);
    tooManyEntries[4 + 6 + 8] = 2; // a second entry past the end
    // Whatever is damaged or out of range must read as 1, the picture as stored. In 0x0106 the low
    // byte alone would be a valid 6, so the whole value has to be looked at. An offset of
    // 0xFFFFFFF0 would wrap round to 0 if 16 were added in 32 bits. The entry cut short has 9 of
    // its 12 bytes.
    struct Case {
        const char *name;
        QByteArray segment;
        int orientation;
    } cases[] = {
        {"Intel 3", exifOrientationSegment(3), 3},
        {"Intel 6", exifOrientationSegment(6), 6},
        {"Motorola 6", exifOrientationSegment(6, true), 6},
        {"Motorola 8", exifOrientationSegment(8, true), 8},
        {"value 0", exifOrientationSegment(0), 1},
        {"value 9", exifOrientationSegment(9), 1},
        {"value 0x0106", exifOrientationSegment(0x0106), 1},
        {"a LONG", longType, 1},
        {"two values", twoValues, 1},
        {"another tag", otherTag, 1},
        {"not 42 after the byte order", badMagic, 1},
        {"the IFD past the block", exifOrientationSegment(6, false, 27), 1},
        {"the IFD far past the block", exifOrientationSegment(6, true, 0xFFFFFFF0u), 1},
        {"the IFD inside the TIFF header", exifOrientationSegment(6, false, 2), 1},
        {"entries past the block", tooManyEntries, 1},
        {"the entry cut short", exifOrientationSegment(6).left(4 + 6 + 8 + 2 + 9), 1},
        {"the TIFF header cut short", exifOrientationSegment(6).left(4 + 6 + 7), 1},
        {"no EXIF block", QByteArray("\xFF\xE1\x00\x22http://ns.adobe.com/xap/1.0/\0xxxx", 36), 1},
        {"empty", QByteArray("\xFF\xE1\x00\x02", 4), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orientationOf(c.segment), c.orientation) << c.name;
}

TEST(ExifOrientationTest, JpegsAreDecodedUpright)
{
    constexpr Quarter TL = TopLeft, TR = TopRight, BL = BottomLeft, BR = BottomRight;
    const QByteArray plain = quartersJpeg();
    // The size is given because the data ends in a zero that a plain literal would lose. The
    // length field says 11: it counts itself and the 9 bytes after it, but not the two of the
    // marker.
    const QByteArray xmp = QByteArray("\xFF\xE1\x00\x0Bhttp:/ns\0", 13);
    // A segment put in later stands nearer to the start of the file. In the row with two EXIF
    // segments the 6 is put in last and so comes first, and it wins over the 3.
    struct Case {
        const char *name;
        QByteArray jpeg;
        QSize upright;
        // In the order top-left, top-right, bottom-left, bottom-right. Value 6 is a quarter turn
        // clockwise, so the stored bottom-left quarter comes to the top left and the stored
        // top-left one to the top right.
        Corners corners;
        QImage::Format format = QImage::Format_RGB32;
    } cases[] = {
        {"1", tagged(1), {64, 48}, {TL, TR, BL, BR}},
        {"2", tagged(2), {64, 48}, {TR, TL, BR, BL}},
        {"3", tagged(3), {64, 48}, {BR, BL, TR, TL}},
        {"4", tagged(4), {64, 48}, {BL, BR, TL, TR}},
        {"5", tagged(5), {48, 64}, {TL, BL, TR, BR}},
        {"6", tagged(6), {48, 64}, {BL, TL, BR, TR}},
        {"7", tagged(7), {48, 64}, {BR, TR, BL, TL}},
        {"8", tagged(8), {48, 64}, {TR, BR, TL, BL}},
        {"6, Motorola", tagged(6, true), {48, 64}, {BL, TL, BR, TR}},
        {"6, 61 x 45", tagged(6, false, 61, 45), {45, 61}, {BL, TL, BR, TR}},
        {"7, 61 x 45", tagged(7, false, 61, 45), {45, 61}, {BR, TR, BL, TL}},
        {"8, grey", withSegmentAfterSoi(quartersJpeg(64, 48, JpegColour::Grey), exifOrientationSegment(8)),
         {48, 64}, {TR, BR, TL, BL}, QImage::Format_Grayscale8},
        {"6 behind an XMP segment", withSegmentAfterSoi(withSegmentAfterSoi(plain, exifOrientationSegment(6)), xmp),
         {48, 64}, {BL, TL, BR, TR}},
        {"only the first EXIF segment counts",
         withSegmentAfterSoi(withSegmentAfterSoi(plain, exifOrientationSegment(3)), exifOrientationSegment(6)),
         {48, 64}, {BL, TL, BR, TR}},
        {"no EXIF block", plain, {64, 48}, {TL, TR, BL, BR}},
        {"IFD offset past the segment", withSegmentAfterSoi(plain, exifOrientationSegment(6, false, 40)),
         {64, 48}, {TL, TR, BL, BR}},
        {"value 9", tagged(9), {64, 48}, {TL, TR, BL, BR}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JpegHeader header;
        ASSERT_TRUE(readJpegHeader(c.jpeg, &header));
        // The upright size is known from the header alone, before any pixel is decoded.
        EXPECT_EQ(header.uprightSize(), c.upright);
        // Whole, and at the DCT scale of half the upright size.
        for (const QSize shown : {QSize(), c.upright / 2}) {
            QString error;
            QSize own;
            const QImage image = decodeJpeg(c.jpeg, shown, &error, &own);
            ASSERT_FALSE(image.isNull()) << error.toStdString();
            // The own size is the full one in both rounds, also when the picture comes out
            // smaller.
            EXPECT_EQ(own, c.upright);
            // A shown size is a wish: the decoder scales only in fixed steps, so the result is
            // compared with jpegDecodeSizeFor and not with the size asked for.
            EXPECT_EQ(image.size(), shown.isValid() ? jpegDecodeSizeFor(c.upright, shown) : c.upright);
            EXPECT_EQ(image.format(), c.format);
            EXPECT_TRUE(hasCorners(image, c.corners)) << "shown at " << shown.width() << " x " << shown.height();
        }
        // The kit's own size, its decode for a shown size, and a read-ahead.
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        // Each case overwrites the same file, and the kit below is new each time, so no picture of
        // the case before can be answered.
        ASSERT_TRUE(writeFile(path, c.jpeg));
        ImagingKit kit;
        const ImgKitHandle handle = kit.ImgKitFileLoad(path);
        ASSERT_NE(handle, 0);
        ImgKitInfo info;
        ASSERT_EQ(kit.ImgKitImageInfo(handle, &info), ImgKitStatus::Ok);
        EXPECT_EQ(QSize(info.width, info.height), c.upright);
        // An invalid QSize asks for the whole picture, as it does in decodeJpeg.
        EXPECT_TRUE(hasCorners(kit.image(handle, QSize()), c.corners));
        // The size to decode for is asked of the callback once the picture's own size is known.
        // The results below hold only if that is the upright size, not the stored one.
        const PreparedJpeg prepared = prepareJpeg(path, [](const QSize &own) { return own / 2; });
        ASSERT_TRUE(prepared.ok()) << prepared.error.toStdString();
        EXPECT_EQ(prepared.ownSize, c.upright);
        EXPECT_EQ(prepared.image.size(), jpegDecodeSizeFor(c.upright, c.upright / 2));
        EXPECT_TRUE(hasCorners(prepared.image, c.corners));
    }
}

namespace {

// A picture whose every pixel differs from its neighbours, so a pixel put
// one place off shows.
QImage detailedPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // The & 255 keeps each channel within a byte: column 37 gives 259, which becomes 3. As 7 and
    // 11 are odd, the red and green values repeat only after 256 columns or rows.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 7) & 255, (y * 11) & 255, ((x ^ y) * 5) & 255));
    return picture;
}

} // namespace

TEST(ExifOrientationTest, ATurnedDecodeIsTheStoredDecodePixelForPixelTurned)
{
    // Sizes below, at and past the decoder's strips and the turn's blocks
    // of four; colour and grey; whole and DCT-scaled.
    const QSize sizes[] = {{64, 48}, {61, 45}, {203, 37}, {5, 3}};
    for (const JpegColour colour : {JpegColour::Colour, JpegColour::Grey}) {
        for (const QSize &size : sizes) {
            // Encoded once and then only tagged, so all orientations share the same compressed
            // data, and a difference in pixels can come only from the turn.
            const QByteArray plain = encodeJpeg(detailedPicture(size.width(), size.height()), 90, colour);
            // Halving a QSize rounds to the nearest whole number, so 61 x 45 is asked for as 31 x
            // 23.
            for (const QSize &storedShown : {QSize(), size / 2}) {
                const QImage stored = decodeJpeg(plain, storedShown);
                ASSERT_FALSE(stored.isNull());
                // Value 1 turns nothing and would only compare the decode with itself.
                for (int orientation = 2; orientation <= 8; ++orientation) {
                    SCOPED_TRACE(testing::Message() << (colour == JpegColour::Grey ? "grey " : "colour ")
                                                    << size.width() << " x " << size.height() << " shown at "
                                                    << storedShown.width() << " x " << storedShown.height()
                                                    << ", orientation " << orientation);
                    const QByteArray jpeg = withSegmentAfterSoi(plain, exifOrientationSegment(orientation));
                    QString error;
                    // decodeJpeg takes the shown size as seen upright, so the stored one is turned
                    // first. Without that, the values 5 to 8 could get another scale than the
                    // stored decode, and the pixels could not be compared.
                    const QImage turned
                        = decodeJpeg(jpeg, orientedSize(storedShown, orientation), &error);
                    ASSERT_FALSE(turned.isNull()) << error.toStdString();
                    // Checked before the pixels are, since a wrong size would put the places below
                    // outside the picture.
                    ASSERT_EQ(turned.size(), orientedSize(stored.size(), orientation));
                    ASSERT_EQ(turned.format(), stored.format());
                    for (int y = 0; y < stored.height(); ++y)
                        for (int x = 0; x < stored.width(); ++x)
                            ASSERT_EQ(turned.pixel(orientedPoint({x, y}, stored.size(), orientation)),
                                      stored.pixel(x, y))
                                << x << ", " << y;
                }
            }
        }
    }
}

TEST(ExifOrientationTest, ALargePictureTurnedBesideItsDecodeIsTheSame)
{
    // From 4 megapixels the turn runs on a thread beside the decoder, two
    // strips taking turns: every pixel lands as the stored decode's, and a
    // file cut in its scan is an error there too.
    const QSize size(2003, 2001);
    // The picture has 4,008,003 pixels. Its sides leave 3 and 1 over when divided by four, so the
    // turn's blocks do not come out even at either edge.
    const QByteArray plain = encodeJpeg(detailedPicture(size.width(), size.height()), 90, JpegColour::Colour);
    const QImage stored = decodeJpeg(plain, QSize());
    ASSERT_EQ(stored.size(), size);
    for (int orientation = 2; orientation <= 8; ++orientation) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        const QByteArray jpeg = withSegmentAfterSoi(plain, exifOrientationSegment(orientation));
        QString error;
        const QImage turned = decodeJpeg(jpeg, QSize(), &error);
        ASSERT_EQ(turned.size(), orientedSize(size, orientation)) << error.toStdString();
        // Wrong pixels are counted and checked once: a check for each of the four million would be
        // slow and could flood the output.
        qint64 wrong = 0;
        for (int y = 0; y < size.height(); ++y) {
            // Reading the row directly is valid because a colour decode is RGB32, 4 bytes a pixel.
            // QImage::pixel gives such a pixel with a top byte of FF, so the decoder must have
            // stored FF there as well for the two to be equal.
            const auto *row = reinterpret_cast<const QRgb *>(stored.constScanLine(y));
            for (int x = 0; x < size.width(); ++x)
                wrong += turned.pixel(orientedPoint({x, y}, size, orientation)) != row[x];
        }
        EXPECT_EQ(wrong, 0);
        QString cutError;
        // Half the file still has its header and the start of the picture data, so the failure
        // comes while decoding is under way. Both sides must then end, with a null picture and a
        // message.
        EXPECT_TRUE(decodeJpeg(jpeg.left(jpeg.size() / 2), QSize(), &cutError).isNull());
        EXPECT_FALSE(cutError.isEmpty());
    }
}

TEST(ExifOrientationTest, ADamagedTurnedJpegIsAnErrorNotAPicture)
{
    // 203 x 37 lies far below the size from which a second thread is used, so this covers the same
    // errors without one.
    const QByteArray jpeg
        = withSegmentAfterSoi(encodeJpeg(detailedPicture(203, 37), 90, JpegColour::Colour), exifOrientationSegment(6));
    // FF DA is the marker at which the scan begins. Four bytes from there keep the marker and its
    // length field but none of the picture data; two thirds of the file end within that data.
    const struct {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"cut in its scan", jpeg.left(jpeg.size() * 2 / 3)},
        {"cut after its header", jpeg.left(jpeg.indexOf(QByteArray("\xFF\xDA", 2)) + 4)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // Rows decoded before the break are not handed out: the caller gets a null picture and a
        // message to show.
        EXPECT_TRUE(decodeJpeg(c.data, QSize(), &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
}
