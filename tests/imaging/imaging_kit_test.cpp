// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RegularFile.h"
#include "imaging/DecodeBuffers.h"
#include "imaging/ImagingKit.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <turbojpeg.h>

using namespace quorvid;

namespace {

// Decoded for one size, whatever the image's own.
PreparedJpeg prepareAt(const QString &path, QSize shown)
{
    // prepareJpeg() asks the callback for the shown size once it knows the image's own; this one
    // ignores its argument.
    return prepareJpeg(path, [shown](const QSize &) { return shown; });
}

QImage gradient(int w, int h)
{
    // Red rises from left to right and green from top to bottom, while blue jumps from 40 to 220
    // at the middle column. Blue therefore tells which half a pixel came from, even after scaling.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(x * 255 / w, y * 255 / h, x < w / 2 ? 40 : 220);
    }
    return image;
}

// A JPEG from Qt's own writer, so the kit is not checked against itself.
QByteArray qtJpeg(const QImage &image, bool progressive = false, int quality = 85)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    // A failed write is recorded but does not stop the caller, which then goes on with whatever
    // bytes there are.
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return buffer.data();
}

// The JPEG with its frame header claiming `w` x `h` pixels.
QByteArray claiming(QByteArray jpeg, int w, int h)
{
    // The search starts after the two bytes of the start marker and goes byte by byte to the first
    // baseline (C0) or progressive (C2) frame header. From the marker, height is at offset 5 and
    // width at 7, both big-endian, so the loop bound keeps the last byte written, i + 8, inside
    // the data. The scan data stays that of the real size.
    for (int i = 2; i + 9 < jpeg.size(); ++i) {
        const quint8 m = quint8(jpeg[i + 1]);
        if (quint8(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
            qToBigEndian<quint16>(quint16(h), jpeg.data() + i + 5);
            qToBigEndian<quint16>(quint16(w), jpeg.data() + i + 7);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// Each test gets a new directory and a new kit, so count() starts at 0 and no file is left from
// another test.
class ImagingKitTest : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        // Writing a name again replaces the file, which the tests of bad and of stale files make
        // use of.
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        return path;
    }
    static QByteArray read(const QString &path) { return testsupport::readFile(path); }
    QTemporaryDir dir;
    ImagingKit kit;
};

} // namespace

TEST(JpegScaleTest, DecodesAtTheSmallestScaleThatCoversTheShownSize)
{
    // Scales go in eighths and both sides must be covered. For 501 x 300, 1/8 gives a width of
    // 500, one short, so 2/8 is taken. For 3999 x 2999, 7/8 gives only 3500, so the whole image is
    // decoded. For 1001 wide shown at 127, 1/8 rounds up to 126, still short, and 2/8 of 250.25
    // rounds up to 251.
    struct Case {
        QSize own, shown, decoded;
    } cases[] = {
        {{4000, 3000}, {400, 300}, {500, 375}},   // 1/8
        {{4000, 3000}, {500, 375}, {500, 375}},   // exactly 1/8
        {{4000, 3000}, {501, 300}, {1000, 750}},  // 1/4
        {{4000, 3000}, {1200, 900}, {1500, 1125}}, // 3/8
        {{4000, 3000}, {3999, 2999}, {4000, 3000}},
        {{4000, 3000}, {4000, 3000}, {4000, 3000}},
        {{4000, 3000}, {8000, 6000}, {4000, 3000}}, // never enlarged
        {{4000, 3000}, {5000, 10}, {4000, 3000}},   // wider than the image
        {{4000, 3000}, {}, {4000, 3000}},
        {{1001, 1001}, {126, 126}, {126, 126}},     // rounded up: 1001 / 8 = 125.1
        {{1001, 1001}, {127, 1}, {251, 251}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jpegDecodeSizeFor(c.own, c.shown), c.decoded)
            << c.own.width() << "x" << c.own.height() << " at " << c.shown.width() << "x"
            << c.shown.height();
}

TEST_F(ImagingKitTest, LoadsIntoAHandleAndDecodesForTheShownSize)
{
    const QString path = write("photo.jpg", qtJpeg(gradient(4000, 3000)));
    QString error;
    const ImgKitHandle handle = kit.ImgKitFileLoad(path, {}, &error);
    ASSERT_NE(handle, 0) << error.toStdString();
    ImgKitInfo info;
    ASSERT_EQ(kit.ImgKitImageInfo(handle, &info), ImgKitStatus::Ok);
    EXPECT_EQ(info.width, 4000);
    EXPECT_EQ(info.height, 3000);

    const QImage shown = kit.image(handle, QSize(400, 300), &error);
    EXPECT_EQ(shown.size(), QSize(500, 375));
    // The colours survive the scaled decode: blue low on the left, high on the right.
    EXPECT_LT(qBlue(shown.pixel(50, 180)), 90);
    // Blue was 220 here and 40 on the left, so the limits of 170 and 90 allow for JPEG loss. Both
    // columns are 200 away from the middle at 250.
    EXPECT_GT(qBlue(shown.pixel(450, 180)), 170);
    // QImage copies that share their pixels have one cache key, so equal keys mean the kept decode
    // was handed out.
    EXPECT_EQ(kit.image(handle, QSize(400, 300)).cacheKey(), shown.cacheKey()) << "decoded again";
    // An empty size asks for the whole image, so the smaller decode kept from before must not be
    // returned.
    EXPECT_EQ(kit.image(handle, QSize()).size(), QSize(4000, 3000));

    // The same off the user-interface thread's kit, as a preload does.
    const PreparedJpeg prepared = prepareAt(path, QSize(400, 300));
    // The prepared image is the reduced one, so the file's real size has to travel beside it in
    // ownSize.
    EXPECT_EQ(prepared.image.size(), QSize(500, 375));
    EXPECT_EQ(prepared.ownSize, QSize(4000, 3000));
}

TEST_F(ImagingKitTest, FreeingIsHarmlessTwiceAndForNoHandle)
{
    const QString path = write("a.jpg", qtJpeg(gradient(64, 48)));
    const ImgKitHandle first = kit.ImgKitFileLoad(path);
    // Loading the same path again gives a second, independent image, so freeing one must leave the
    // other usable.
    const ImgKitHandle second = kit.ImgKitFileLoad(path);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(kit.count(), 2);

    EXPECT_EQ(kit.ImgKitMemFree(first), ImgKitStatus::Ok);
    // A number that was freed and the number 0 are told apart: the first is unknown, the second is
    // no handle at all.
    EXPECT_EQ(kit.ImgKitMemFree(first), ImgKitStatus::UnknownHandle);
    EXPECT_EQ(kit.ImgKitMemFree(0), ImgKitStatus::NoHandle);
    ImgKitInfo info;
    EXPECT_EQ(kit.ImgKitImageInfo(first, &info), ImgKitStatus::UnknownHandle);
    EXPECT_EQ(kit.ImgKitImageInfo(0, &info), ImgKitStatus::NoHandle);
    EXPECT_TRUE(kit.image(first, QSize(10, 10)).isNull());
    // The other image is untouched, and a new one never reuses a freed number.
    EXPECT_EQ(kit.ImgKitImageInfo(second, &info), ImgKitStatus::Ok);
    EXPECT_EQ(info.width, 64);
    const ImgKitHandle third = kit.ImgKitFileLoad(path);
    EXPECT_NE(third, first);
    // The count is that of `second` and `third`; the failed frees above must not have lowered it.
    EXPECT_EQ(kit.count(), 2);
}

TEST_F(ImagingKitTest, DamagedAndHugeJpegsFail)
{
    const QByteArray good = qtJpeg(gradient(320, 240));
    const QByteArray progressive = qtJpeg(gradient(320, 240), true);
    QByteArray badLength = good;
    // Bytes 0 to 3 are the start marker and the first segment's marker, so 4 and 5 hold its
    // length. That length counts its own two bytes, which makes 1 impossible.
    badLength[4] = 0;
    badLength[5] = 1; // the first segment's length below 2
    QByteArray noQuantTables = good;
    // `at` need not be advanced: the marker just changed no longer matches, so the next search
    // goes past it. indexOf() gives -1 when none is left, which ends the loop. A comment segment
    // has the same length field, so a reader skips it and the tables are simply absent.
    for (int at = 0; (at = noQuantTables.indexOf("\xFF\xDB", at)) > 0;)
        noQuantTables[at + 1] = char(0xFE); // each quantisation table becomes a comment

    // Some cases break the header, others keep it whole, so that the failure has to be noticed
    // later, in the scan. The claiming cases pair a real scan with a false size.
    struct Case {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"zero bytes", QByteArray()},
        {"start of image only", QByteArray("\xFF\xD8\xFF", 3)},
        {"not a jpeg", QByteArray("GIF89a, or anything else")},
        {"truncated in the scan", good.left(good.size() * 2 / 3)},
        {"truncated progressive", progressive.left(progressive.size() / 2)},
        {"truncated header", good.left(100)},
        {"corrupt marker length", badLength},
        {"no quantisation tables", noQuantTables},
        {"claiming 30000 x 30000", claiming(good, 30000, 30000)},
        {"claiming 65535 x 65535", claiming(good, 65535, 65535)},
        {"claiming 16000 x 16000, data for 320 x 240", claiming(good, 16000, 16000)},
        {"progressive claiming 9000 x 9000", claiming(progressive, 9000, 9000)},
        {"claiming 0 x 240", claiming(good, 0, 240)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is overwritten for each case, so the kit must not answer from an earlier
        // read of this path.
        const QString path = write(QStringLiteral("bad.jpg"), c.data);
        // Declared inside the loop, so a message from the case before cannot stand in for a
        // missing one.
        QString error;
        EXPECT_EQ(kit.ImgKitFileLoad(path, {}, &error), 0);
        EXPECT_FALSE(error.isEmpty());
        // The preload path must fail on the same data by itself, with its own error text and no
        // kit involved.
        const PreparedJpeg prepared = prepareAt(path, QSize(400, 300));
        EXPECT_FALSE(prepared.ok());
        EXPECT_FALSE(prepared.error.isEmpty());
    }
    EXPECT_EQ(kit.count(), 0);
    EXPECT_EQ(kit.ImgKitFileLoad(dir.filePath("missing.jpg")), 0);
    // ru_maxrss is the highest resident size the process has had so far, in kilobytes on Linux, so
    // the limit is 1 GiB and earlier tests in the same run count too. Filling a 30000 x 30000
    // picture at four bytes a pixel would take 3.6 GB and break it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024L) << "kilobytes";
}

TEST_F(ImagingKitTest, WritesGreyAndColourJpegsAtAClampedQuality)
{
    const QImage image = gradient(160, 120);
    // An image from memory gets a handle like a loaded file does, so the writer is tested without
    // any source JPEG.
    const ImgKitHandle handle = kit.adoptImage(image);
    ASSERT_NE(handle, 0);
    const QString colourPath = dir.filePath("colour.jpg");
    const QString greyPath = dir.filePath("grey.jpg");
    ASSERT_EQ(kit.ImgKitFileWriteJpeg(handle, colourPath, 90, JpegColour::Colour), ImgKitStatus::Ok);
    ASSERT_EQ(kit.ImgKitFileWriteJpeg(handle, greyPath, 90, JpegColour::Grey), ImgKitStatus::Ok);

    JpegHeader colourHeader, greyHeader;
    ASSERT_TRUE(readJpegHeader(read(colourPath), &colourHeader));
    ASSERT_TRUE(readJpegHeader(read(greyPath), &greyHeader));
    EXPECT_EQ(colourHeader.colourspace, TJCS_YCbCr);
    EXPECT_EQ(greyHeader.colourspace, TJCS_GRAY);
    // Read back by another decoder: one 8-bit channel, the picture's luminance.
    const QImage grey(greyPath);
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grey.size(), image.size());
    // At (150, 60) the source is red 239, green 127 and blue 220, which qGray() weighs to 180. The
    // 12 either way is for JPEG loss.
    EXPECT_NEAR(qGray(grey.pixel(150, 60)), qGray(image.pixel(150, 60)), 12);
    const QImage colour(colourPath);
    EXPECT_NEAR(qRed(colour.pixel(150, 60)), qRed(image.pixel(150, 60)), 12);

    struct Case {
        // Quality is held within 1 to 100. Comparing whole byte arrays works because encoding the
        // same picture with the same settings gives the same bytes.
        int quality, sameAs;
    } clamped[] = {{150, 100}, {101, 100}, {0, 1}, {-20, 1}};
    for (const Case &c : clamped)
        EXPECT_EQ(encodeJpeg(image, c.quality, JpegColour::Colour),
                  encodeJpeg(image, c.sameAs, JpegColour::Colour))
            << c.quality;
    // Without this, an encoder that ignored the quality altogether would pass the comparisons
    // above.
    EXPECT_LT(encodeJpeg(image, 1, JpegColour::Colour).size(),
              encodeJpeg(image, 100, JpegColour::Colour).size() / 4);

    // A failed write leaves nothing behind; freed handles write nothing.
    EXPECT_EQ(kit.ImgKitFileWriteJpeg(handle, dir.filePath("no/such/x.jpg"), 90, JpegColour::Colour),
              ImgKitStatus::Failed);
    kit.ImgKitMemFree(handle);
    EXPECT_EQ(kit.ImgKitFileWriteJpeg(handle, dir.filePath("x.jpg"), 90, JpegColour::Grey),
              ImgKitStatus::UnknownHandle);
    // The two files are colour.jpg and grey.jpg. A third would mean that one of the refused writes
    // had created its target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ImagingKitTest, LoadsTheBitmapSwapFileAndWritesItAsJpeg)
{
    const QImage image = gradient(90, 70);
    const QString swap = dir.filePath("Quorvidbmp.buf");
    ASSERT_TRUE(writeBmp(image, swap));
    // The name ends neither in .bmp nor in .jpg, and the file must load all the same.
    const ImgKitHandle handle = kit.ImgKitFileLoad(swap);
    ASSERT_NE(handle, 0);
    ImgKitInfo info;
    ASSERT_EQ(kit.ImgKitImageInfo(handle, &info), ImgKitStatus::Ok);
    EXPECT_EQ(QSize(info.width, info.height), image.size());
    const QString target = dir.filePath("cut.jpg");
    ASSERT_EQ(kit.ImgKitFileWriteJpeg(handle, target, 80, JpegColour::Grey), ImgKitStatus::Ok);
    // Reading back with Qt shows that the target really is a one-channel image, though the source
    // was a colour bitmap.
    EXPECT_EQ(QImage(target).format(), QImage::Format_Grayscale8);
}

TEST_F(ImagingKitTest, APreloadIsAdoptedWithoutDecodingAgainAndKnowsWhenItIsStale)
{
    const QString path = write("next.jpg", qtJpeg(gradient(1600, 1200)));
    // 400 x 300 is exactly 2/8 of 1600 x 1200, so the decode has the shown size itself.
    PreparedJpeg prepared = prepareAt(path, QSize(400, 300));
    ASSERT_TRUE(prepared.ok()) << prepared.error.toStdString();
    EXPECT_EQ(prepared.image.size(), QSize(400, 300));
    EXPECT_TRUE(fileUnchangedSince(prepared.path, prepared.fileSize, prepared.modified));
    // The key is taken before adoption. Finding it again afterwards proves that the kit shares
    // these pixels and neither copied nor decoded them.
    const qint64 key = prepared.image.cacheKey();
    const ImgKitHandle handle = kit.adoptPrepared(prepared);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(kit.image(handle, QSize(400, 300)).cacheKey(), key);
    ImgKitInfo info;
    kit.ImgKitImageInfo(handle, &info);
    // The handle reports the file's own width, not the 400 of the adopted decode.
    EXPECT_EQ(info.width, 1600);

    // The new picture is much smaller, so the byte count differs even if both writes fall on the
    // same timestamp. `prepared` still describes the old file.
    write("next.jpg", qtJpeg(gradient(80, 60)));
    EXPECT_FALSE(fileUnchangedSince(prepared.path, prepared.fileSize, prepared.modified));
    QFile::remove(path);
    // A file that is gone counts as changed too, and not as an error of its own.
    EXPECT_FALSE(fileUnchangedSince(prepared.path, prepared.fileSize, prepared.modified));
    EXPECT_FALSE(prepareAt(path, QSize(400, 300)).ok());
    // A failed preload can be passed on without checking it first: adoption answers 0, as a failed
    // load does.
    EXPECT_EQ(kit.adoptPrepared(prepareAt(path, QSize(400, 300))), 0);
}

TEST_F(ImagingKitTest, DecodesGreyAndProgressiveJpegs)
{
    // From an 8-bit grey image Qt writes a one-channel JPEG, which the decoder must return as
    // Grayscale8 and not widen to RGB32.
    const QImage grey = gradient(200, 100).convertToFormat(QImage::Format_Grayscale8);
    struct Case {
        const char *name;
        QByteArray data;
        QImage::Format format;
    } cases[] = {
        {"grey", qtJpeg(grey), QImage::Format_Grayscale8},
        {"progressive", qtJpeg(gradient(200, 100), true), QImage::Format_RGB32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        QSize own;
        // 50 x 25 is 2/8 of 200 x 100, so the scaled decode is exact, while `own` still receives
        // the full size.
        const QImage image = decodeJpeg(c.data, QSize(50, 25), &error, &own);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.size(), QSize(50, 25));
        EXPECT_EQ(own, QSize(200, 100));
    }
}

namespace {

// A picture unlike any other seed's in every pixel, so a decode that left
// part of an earlier photo in its buffer shows.
QImage photoLike(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The seed shifts blue by 40 each, so seeds 1 to 6 differ by it in every pixel: at (10, 0)
    // seed 1 gives 50 and seed 2 gives 90. The mask wraps values into 0 to 255, negative ones too:
    // green at (10, 0) is -10 & 255 = 246.
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * (seed + 3) + y) & 255, (y * (seed + 5) - x) & 255, ((x ^ y) + seed * 40) & 255);
    }
    return image;
}

// Decodes through the pool, each checked against a decode into new memory
// made first. Every size is large enough to be pooled.
class DecodeBuffersTest : public ::testing::Test {
protected:
    // `fresh` is the reference for `jpeg`. It stays null until SetUp() has decoded the photo.
    struct Photo {
        const char *name;
        QByteArray jpeg;
        QImage fresh;
    };
    // The pool outlives a single test, so it is emptied here and the test starts with no buffer
    // idle or in use. A fatal failure in SetUp() keeps the test body from running.
    void SetUp() override
    {
        // 1100 x 1000 and 1000 x 1100 (turned) take the same capacity as
        // 1300 x 1100: a buffer serves pictures of another shape too.
        const QByteArray wide1 = encodeJpeg(photoLike(1100, 1000, 1), 90, JpegColour::Colour);
        const QByteArray wide2 = encodeJpeg(photoLike(1100, 1000, 2), 90, JpegColour::Colour);
        const QByteArray wide3 = encodeJpeg(photoLike(1100, 1000, 3), 90, JpegColour::Colour);
        // The first four must stay the ones of 1100 x 1000, since the thread test picks them by
        // index. The tagged photo has the pixels of the second, but its orientation 6 makes the
        // decode 1000 x 1100. The grey one takes a byte a pixel, 8.4 MB, more than the 7.68 MB of
        // 1600 x 1200 at four.
        photos = {
            {"1100 x 1000, 1", wide1, {}},
            {"1100 x 1000, 2", wide2, {}},
            {"1100 x 1000, 3", wide3, {}},
            {"1100 x 1000 tagged 6", testsupport::withSegmentAfterSoi(wide2, testsupport::exifOrientationSegment(6)),
             {}},
            {"1300 x 1100", encodeJpeg(photoLike(1300, 1100, 4), 90, JpegColour::Colour), {}},
            {"1600 x 1200", encodeJpeg(photoLike(1600, 1200, 5), 90, JpegColour::Colour), {}},
            {"grey 3000 x 2800", encodeJpeg(photoLike(3000, 2800, 6), 90, JpegColour::Grey), {}},
        };
        for (Photo &photo : photos) {
            // The decode before went back to the pool when its image was dropped. Releasing it
            // forces this one into new memory, so the reference cannot carry another photo's
            // pixels.
            releaseIdleDecodeBuffers();
            const QImage decoded = decodeJpeg(photo.jpeg, QSize());
            // A picture below the pool's limit would never touch a kept buffer, and the tests
            // would pass without testing anything.
            ASSERT_GE(decoded.sizeInBytes(), PooledFromBytes) << photo.name;
            // copy() takes the pixels out of the buffer. A plain assignment would share it, keep
            // it in use and fail the check after the loop.
            photo.fresh = decoded.copy();
        }
        releaseIdleDecodeBuffers();
        ASSERT_EQ(decodeBufferCounts().inUse, 0);
    }
    // Idle buffers are handed back so that they do not add to the memory or the counts of later
    // tests.
    void TearDown() override { releaseIdleDecodeBuffers(); }
    const Photo &photo(const char *name) const
    {
        for (const Photo &p : photos)
            if (qstrcmp(p.name, name) == 0)
                return p;
        // An unknown name fails the test but still has to return a reference, so the first photo
        // stands in. The list must not be empty.
        ADD_FAILURE() << name;
        return photos.front();
    }
    std::vector<Photo> photos;
};

} // namespace

TEST_F(DecodeBuffersTest, PhotosDecodedInARowAreTheirFreshDecodes)
{
    // Each photo is dropped before the next is decoded. Within one capacity
    // the next is decoded into the same buffer; a larger one frees it.
    const struct {
        const char *name;
        bool sameBuffer; // as the photo before
    } row[] = {
        {"1100 x 1000, 1", false},     {"1100 x 1000, 2", true}, {"1100 x 1000, 3", true},
        {"1100 x 1000 tagged 6", true}, {"1300 x 1100", true},    {"1100 x 1000, 1", true},
        {"1600 x 1200", false},        {"1600 x 1200", true},    {"grey 3000 x 2800", false},
        {"1100 x 1000, 2", false},     {"grey 3000 x 2800", false},
    };
    // Only the address is compared. The image it came from is gone by then, so it must not be read
    // through.
    const uchar *before = nullptr;
    for (const auto &step : row) {
        SCOPED_TRACE(step.name);
        QString error;
        const QImage decoded = decodeJpeg(photo(step.name).jpeg, QSize(), &error);
        ASSERT_FALSE(decoded.isNull()) << error.toStdString();
        EXPECT_TRUE(decoded == photo(step.name).fresh);
        // Only a reuse is checked. A false flag asserts nothing about the address, because memory
        // just freed may be given out again at the same place.
        if (step.sameBuffer) {
            EXPECT_EQ(decoded.constBits(), before);
        }
        before = decoded.constBits();
        EXPECT_EQ(decodeBufferCounts().inUse, 1);
        // Nothing idle while one is in use means that the buffer of the photo before was either
        // taken over or freed, never kept beside the new one.
        EXPECT_EQ(decodeBufferCounts().idle, 0);
    }
    EXPECT_EQ(decodeBufferCounts().inUse, 0);
    // The last image went out of scope with the loop, so its buffer is now the one waiting.
    EXPECT_EQ(decodeBufferCounts().idle, 1);
}

TEST_F(DecodeBuffersTest, AnImageStillHeldIsNeverDecodedOver)
{
    const Photo &one = photo("1100 x 1000, 1");
    const Photo &two = photo("1100 x 1000, 2");
    const Photo &three = photo("1100 x 1000, 3");
    QImage first = decodeJpeg(one.jpeg, QSize());
    const uchar *firstBuffer = first.constBits();
    // A copy shares the pixels: dropping the image itself returns nothing.
    QImage held = first;
    first = QImage();
    // `held` still refers to the buffer, so it must not count as idle, or the next decode would
    // write over it.
    EXPECT_EQ(decodeBufferCounts().idle, 0);
    const QImage second = decodeJpeg(two.jpeg, QSize());
    EXPECT_NE(second.constBits(), firstBuffer);
    EXPECT_TRUE(held == one.fresh);
    EXPECT_TRUE(second == two.fresh);
    // The two are those behind `held` and `second`.
    EXPECT_EQ(decodeBufferCounts().inUse, 2);

    // Painted on, a copy is detached from the buffer; the other copy keeps it.
    QImage painted = held;
    // setPixel() detaches a shared QImage first, so `painted` moves to memory of its own and
    // dropping it returns no buffer.
    painted.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_NE(painted.constBits(), firstBuffer);
    painted = QImage();

    // The last copy goes, on another thread: the buffer is the next decode's.
    std::thread([going = std::move(held)]() mutable { going = QImage(); }).join();
    // The thread was joined, so the return is complete when the count is read. `held` was moved
    // into the thread and is not to be used after that.
    EXPECT_EQ(decodeBufferCounts().idle, 1);
    const QImage third = decodeJpeg(three.jpeg, QSize());
    // The buffer of `second` is still in use, so the one just returned is the only one this decode
    // can take over.
    EXPECT_EQ(third.constBits(), firstBuffer);
    EXPECT_TRUE(third == three.fresh);
    EXPECT_TRUE(second == two.fresh);
}

TEST_F(DecodeBuffersTest, FewBuffersAreKeptIdleAndFailedDecodesGiveTheirsBack)
{
    const Photo &one = photo("1100 x 1000, 1");
    {
        std::vector<QImage> many;
        // All images are held at once, so no buffer can be reused and each decode needs its own.
        // When the vector goes, the pool keeps MostIdleBuffers of them and frees the other two.
        for (int i = 0; i < MostIdleBuffers + 2; ++i)
            many.push_back(decodeJpeg(one.jpeg, QSize()));
        EXPECT_EQ(decodeBufferCounts().inUse, MostIdleBuffers + 2);
    }
    EXPECT_EQ(decodeBufferCounts().inUse, 0);
    EXPECT_EQ(decodeBufferCounts().idle, MostIdleBuffers);

    // A file cut in its scan fails in a kept buffer, which is kept again.
    QString error;
    EXPECT_TRUE(decodeJpeg(one.jpeg.left(one.jpeg.size() / 2), QSize(), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(decodeBufferCounts().inUse, 0);
    // An unchanged count shows that the failing decode neither lost its buffer nor added one
    // beyond the limit.
    EXPECT_EQ(decodeBufferCounts().idle, MostIdleBuffers);

    // Thumbnails do not touch the buffers of the photos shown whole.
    const QImage small = decodeJpeg(one.jpeg, QSize(200, 200));
    // For 200 x 200, 1/8 of the photo is too small, so 2/8 is decoded: 275 x 250 at four bytes,
    // 275000 bytes.
    EXPECT_LT(small.sizeInBytes(), PooledFromBytes);
    EXPECT_EQ(decodeBufferCounts().idle, MostIdleBuffers);
    // A full decode after the failed one must not show any rest of the half-written picture.
    EXPECT_TRUE(decodeJpeg(one.jpeg, QSize()) == one.fresh);

    releaseIdleDecodeBuffers();
    EXPECT_EQ(decodeBufferCounts().idle, 0);
    EXPECT_EQ(decodeBufferCounts().idleBytes, 0);
}

TEST_F(DecodeBuffersTest, DecodesOnManyThreadsAtOnceKeepToTheirOwnBuffers)
{
    std::vector<std::thread> threads;
    // Mismatches are counted across the threads and checked once, after all have been joined.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 6; ++i) {
                // Thread t starts at photo t, so thread 1 goes through 1, 2, 3, 0, 1, 2. Threads
                // running in step decode different photos, and two writing to one buffer would
                // show as a mismatch. The list itself is only read.
                const Photo &p = photos[size_t(t + i) % 4]; // the four of one capacity
                if (!(decodeJpeg(p.jpeg, QSize()) == p.fresh))
                    ++wrong;
            }
        });
    // The threads refer to locals and to the fixture's photos, so they must all end before the
    // counts are read or the test returns.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(decodeBufferCounts().inUse, 0);
    // How many stay idle depends on how far the decodes overlapped, so only the upper limit is
    // certain.
    EXPECT_LE(decodeBufferCounts().idle, MostIdleBuffers);
}
