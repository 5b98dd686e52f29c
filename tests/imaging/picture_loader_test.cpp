// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/PictureLoader.h"
#include "platform/ConverterProcess.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdio>

#include <sys/resource.h>

using namespace quorvid;

using testsupport::readFile;

namespace {

// The fixture folder comes from a string-literal macro joined to "/pictures/" at compile time.
// LoadsEachFormatAtItsOwnSize asserts that its data is not empty, so an empty fixture stops that
// test.
QByteArray fixture(const char *name)
{
    return readFile(QStringLiteral(QUORVID_FIXTURES "/pictures/") + QLatin1String(name));
}

// Left half red, right half blue.
QImage twoColours(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    // The pixels are set in RGB32 because setPixel on an Indexed8 image takes a palette index, not
    // a colour. The conversion to `format` therefore comes last.
    QImage image(w, h, QImage::Format_RGB32);
    // With an odd width the extra column is blue: w = 41 gives red in columns 0 to 19 and blue in
    // 20 to 40.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image.convertToFormat(format);
}

// Encodes in memory through Qt's image writer. A failed write is recorded as a test failure but
// does not stop the caller, which still gets whatever bytes were written.
QByteArray encoded(const QImage &image, const char *format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return buffer.data();
}

// Both helpers overwrite bytes in place and check no bounds, so `b` must already reach `at` + 2 or
// `at` + 4. data() detaches a shared array first, so patching a copy leaves the original as it
// was.
void put16(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// An icon image as a 32-bit bitmap with its (empty) mask.
QByteArray iconBitmap(const QImage &image)
{
    const int w = image.width(), h = image.height();
    // The mask has one bit per pixel, with rows padded to 4 bytes: a width of 16 gives 4 bytes, a
    // width of 48 gives 8.
    const int maskRow = (w + 31) / 32 * 4;
    QByteArray b(40 + w * h * 4 + maskRow * h, '\0');
    put32(b, 0, 40);
    put32(b, 4, w);
    // An icon's bitmap header counts the colour rows and the mask rows together, so a 32 x 24
    // image says 48 here.
    put32(b, 8, 2 * h);
    put16(b, 12, 1);
    put16(b, 14, 32);
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Bitmap rows are stored bottom up: image row 0 goes to the last colour row. At 4 bytes a
    // pixel the rows need no padding, and the mask after them stays zero.
    for (int y = 0; y < h; ++y)
        std::memcpy(b.data() + 40 + (h - 1 - y) * w * 4, argb.constScanLine(y), size_t(w) * 4);
    return b;
}

// `data` is a whole encoded image, either from iconBitmap or a PNG. `w` and `h` go only into the
// directory, so they have to be given to match it.
struct IconEntry {
    QByteArray data;
    int w, h;
};

// Lays out a 6-byte header, one 16-byte directory entry per image, then the images in the same
// order. With three entries the first image starts at 6 + 48 = 54; if it is a 16 x 16 iconBitmap
// of 1128 bytes, the second starts at 1182.
QByteArray iconFile(const QList<IconEntry> &entries)
{
    QByteArray file(6 + 16 * entries.size(), '\0');
    put16(file, 2, 1);
    put16(file, 4, quint16(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const int e = 6 + 16 * i;
        // The directory holds each side in one byte, where the icon format reads 0 as 256; the
        // mask turns 256 into that 0.
        file[e] = char(entries[i].w & 0xFF);
        file[e + 1] = char(entries[i].h & 0xFF);
        put16(file, e + 4, 1);
        put16(file, e + 6, 32);
        put32(file, e + 8, quint32(entries[i].data.size()));
        // The image's offset is the file's length so far, so it must be written before the image
        // is appended.
        put32(file, e + 12, quint32(file.size()));
        file += entries[i].data;
    }
    return file;
}

// A 4 x 2 RLE8 bitmap: each row one run of 4 pixels of palette colour 1.
QByteArray rle8Bitmap(bool withEnd)
{
    QByteArray b(14 + 40 + 8, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, 14 + 40 + 8);
    put32(b, 14, 40);
    put32(b, 18, 4);
    put32(b, 22, 2);
    put16(b, 26, 1);
    put16(b, 28, 8);
    put32(b, 30, 1); // BI_RLE8
    put32(b, 46, 2); // two palette colours
    put32(b, 54, 0x00000000);
    put32(b, 58, 0x0000FF00); // green
    // Each row is the pair 04 01, a run of four pixels of colour 1, then 00 00, the end of the
    // line. The length 8 is passed because the zero bytes would otherwise end the string early.
    b += QByteArray("\x04\x01\x00\x00\x04\x01\x00\x00", 8);
    if (withEnd)
        b += QByteArray("\x00\x01", 2);
    // The file size is filled in last because the end marker changes it: 72 bytes with it, 70
    // without.
    put32(b, 2, quint32(b.size()));
    return b;
}

// A bitmap file header and info header that claim `w` x `h` pixels.
QByteArray bitmapClaiming(qint32 w, qint32 h)
{
    // Only the two size fields change; the pixels behind them remain those of an 8 x 8 picture. A
    // negative side keeps its bit pattern through the cast, so -5 is stored as 0xFFFFFFFB.
    QByteArray b = encoded(twoColours(8, 8), "bmp");
    put32(b, 18, quint32(w));
    put32(b, 22, quint32(h));
    return b;
}

// Takes the position as fractions of the size, so one check fits pictures of different sizes; both
// must stay below 1. At width 41, 0.25 reads column 10 and 0.75 column 30. The mask drops alpha,
// which may differ between formats.
QRgb pixelAt(const QImage &image, double fx, double fy)
{
    return image.pixel(int(fx * image.width()), int(fy * image.height())) & 0xFFFFFF;
}

} // namespace

TEST(PictureLoaderTest, LoadsEachFormatAtItsOwnSize)
{
    const QByteArray bmp24 = encoded(twoColours(40, 30), "bmp");
    // A row of 41 one-byte pixels is padded to 44 bytes in the file, so a reader that ignores the
    // padding would skew the rows.
    const QByteArray bmp8 = encoded(twoColours(41, 7, QImage::Format_Indexed8), "bmp");
    const QByteArray png48 = encoded(twoColours(48, 48, QImage::Format_ARGB32), "png");
    QByteArray emfStrayDescription = fixture("shapes.emf");
    put32(emfStrayDescription, 64, 0x6C); // description offset past the header, no length
    // The bare bitmaps are made with mid(14), which cuts off the 14-byte file header and leaves
    // the info header first. Only the metafile cases vary `dpi`, since their pixel size depends on
    // it: shapes.emf is 96 x 48 at 96 dpi and 192 x 96 at 192.
    struct Case {
        const char *name;
        QByteArray data;
        double dpi;
        PictureFormat format;
        QSize size;
        bool twoColoured; // left half red, right half blue
    } cases[] = {
        {"bmp 24-bit", bmp24, 96, PictureFormat::Bmp, {40, 30}, true},
        {"bmp 8-bit, odd row length", bmp8, 96, PictureFormat::Bmp, {41, 7}, true},
        {"bare device-independent bitmap", bmp24.mid(14), 96, PictureFormat::Dib, {40, 30}, true},
        {"bare 8-bit bitmap with palette", bmp8.mid(14), 96, PictureFormat::Dib, {41, 7}, true},
        {"rle8 bitmap", rle8Bitmap(true), 96, PictureFormat::Bmp, {4, 2}, false},
        {"icon: the largest of three", iconFile({{iconBitmap(twoColours(16, 16)), 16, 16},
                                                 {png48, 48, 48},
                                                 {iconBitmap(twoColours(32, 32)), 32, 32}}),
         96, PictureFormat::Ico, {48, 48}, true},
        {"icon: largest is a bitmap", iconFile({{encoded(twoColours(16, 16), "png"), 16, 16},
                                                {iconBitmap(twoColours(32, 24)), 32, 24}}),
         96, PictureFormat::Ico, {32, 24}, true},
        {"emf at 96 dpi", fixture("shapes.emf"), 96, PictureFormat::Emf, {96, 48}, true},
        {"emf at 192 dpi", fixture("shapes.emf"), 192, PictureFormat::Emf, {192, 96}, true},
        {"emf with a stray description offset", emfStrayDescription, 96, PictureFormat::Emf,
         {96, 48}, true},
        {"placeable wmf", fixture("shapes.wmf"), 96, PictureFormat::Wmf, {96, 48}, true},
        {"placeable wmf at 144 dpi", fixture("shapes.wmf"), 144, PictureFormat::Wmf, {144, 72}, true},
        {"wmf without placeable header", fixture("shapes_plain.wmf"), 96, PictureFormat::Wmf,
         {96, 48}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.data.isEmpty());
        const PictureLoad load = loadPictureData(c.data, c.dpi);
        ASSERT_TRUE(load.ok()) << load.error.toStdString();
        EXPECT_TRUE(load.error.isEmpty());
        EXPECT_EQ(load.format, c.format);
        EXPECT_EQ(load.image.size(), c.size);
        if (c.twoColoured) {
            EXPECT_EQ(pixelAt(load.image, 0.25, 0.5), 0xFF0000u);
            EXPECT_EQ(pixelAt(load.image, 0.75, 0.5), 0x0000FFu);
        } else {
            EXPECT_EQ(pixelAt(load.image, 0.5, 0.5), 0x00FF00u);
        }
        // A caller that refuses the picture by its size is asked once, with
        // the size it has, and the picture fails.
        QList<QSize> asked;
        const PictureLoad refused = loadPictureData(c.data, c.dpi, [&asked](const QSize &pixels) {
            asked << pixels;
            return false;
        });
        EXPECT_FALSE(refused.ok());
        EXPECT_FALSE(refused.error.isEmpty());
        // Comparing with a one-element list checks both the number of calls and the size. For the
        // icon of three images the only call must name 48 x 48, not one size per image.
        EXPECT_EQ(asked, QList<QSize>{c.size});
    }
}

TEST(PictureLoaderTest, ReadsTheFormatFromTheContentNotTheName)
{
    QTemporaryDir dir;
    const QByteArray bmp = encoded(twoColours(20, 10), "bmp");
    // Each name disagrees with its content, in its extension or in the kind of bitmap: photo.dib
    // has a file header and must load as Bmp, while PHOTO.DIB has none and must load as Dib.
    const struct {
        const char *name;
        QByteArray data;
        PictureFormat format;
    } files[] = {
        {"photo.dib", bmp, PictureFormat::Bmp},
        {"PHOTO.DIB", bmp.mid(14), PictureFormat::Dib},
        {"icon.bmp", iconFile({{iconBitmap(twoColours(20, 10)), 20, 10}}), PictureFormat::Ico},
        {"drawing.bmp", fixture("shapes.wmf"), PictureFormat::Wmf},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(f.name);
        ASSERT_TRUE(testsupport::writeFile(path, f.data));
        const PictureLoad load = loadPicture(path);
        ASSERT_TRUE(load.ok()) << load.error.toStdString();
        EXPECT_EQ(load.format, f.format);
    }
    const PictureLoad missing = loadPicture(dir.filePath("none.bmp"));
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST(PictureLoaderTest, DamagedAndHugeFilesFailWithAReason)
{
    const QByteArray bmp = encoded(twoColours(64, 64), "bmp");
    const QByteArray ico = iconFile({{iconBitmap(twoColours(32, 32)), 32, 32}});
    QByteArray icoBadEntry = ico;
    // With a single directory entry the image starts at 6 + 16 = 22, so the offsets added to that
    // are fields of its bitmap header: 0 the header size, 4 the width, 8 the doubled height.
    put32(icoBadEntry, 6 + 16 + 0, 7); // the image's bitmap header size
    QByteArray icoHugeEntry = ico;
    put32(icoHugeEntry, 6 + 16 + 4, 30000);
    // 60000 stands for 30000 colour rows and 30000 mask rows.
    put32(icoHugeEntry, 6 + 16 + 8, 60000);
    const QByteArray emf = fixture("shapes.emf");
    QByteArray emfBadRecord = emf;
    // The fixture's header record takes 88 bytes. Each record begins with a 4-byte type and a
    // 4-byte size that counts both, so 8 is the least a record can have.
    put32(emfBadRecord, 88 + 4, 6); // first record's size below 8
    QByteArray emfHugeFrame = emf;
    // The frame is in hundredths of a millimetre, 2540 to the inch: 30000 * 2540 / 96 = 793750.
    put32(emfHugeFrame, 32, 30000 * 2540 / 96); // frame right edge: 30000 pixels
    put32(emfHugeFrame, 36, 30000 * 2540 / 96);
    const QByteArray wmf = fixture("shapes.wmf");
    QByteArray wmfBadHeader = wmf;
    // The placeable header takes 22 bytes and the standard header the next 18, which puts the
    // first record at 40.
    put16(wmfBadHeader, 22 + 2, 5); // header size must be 9 words
    QByteArray wmfHugeBox = wmf;
    // These are the box's right and bottom edges, and offset 14 holds its units per inch. At 96
    // units per inch, 30000 units come to 30000 pixels at 96 dpi.
    put16(wmfHugeBox, 10, 30000);
    put16(wmfHugeBox, 12, 30000);
    put16(wmfHugeBox, 14, 96);
    QByteArray wmfBadRecord = wmf;
    put32(wmfBadRecord, 22 + 18, 1); // first record's size below 3 words
    QByteArray bmpBadOffset = bmp;
    put32(bmpBadOffset, 10, 1 << 30);

    // The cuts fall at chosen places. The icon's mask is its last 128 bytes, so losing 100 leaves
    // the colour rows whole, yet it must fail. Cutting 12 bytes into the icon ends inside its
    // directory entry. The emf loses its 20-byte end record and the wmf its 6-byte one.
    struct Case {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"zero bytes", QByteArray()},
        {"text", QByteArray("hello, this is no picture at all.")},
        {"png", encoded(twoColours(8, 8), "png")},
        {"bmp truncated", bmp.left(bmp.size() / 2)},
        {"bmp header only", bmp.left(30)},
        {"bmp pixel offset outside", bmpBadOffset},
        {"bmp claiming 30000 x 30000", bitmapClaiming(30000, 30000)},
        {"bmp claiming 12000 x 9000 (108 MP)", bitmapClaiming(12000, 9000)},
        {"bmp claiming 40000 x 1", bitmapClaiming(40000, 1)},
        {"bmp claiming 0 x 10", bitmapClaiming(0, 10)},
        {"bmp claiming negative width", bitmapClaiming(-5, 10)},
        {"rle8 without its end", rle8Bitmap(false)},
        {"bare dib truncated", bmp.mid(14, 400)},
        {"ico truncated", ico.left(ico.size() - 100)},
        {"ico directory truncated", ico.left(12)},
        {"ico image without bitmap header", icoBadEntry},
        {"ico image claiming 30000 x 30000", icoHugeEntry},
        {"emf truncated", emf.left(emf.size() - 20)},
        {"emf header only", emf.left(60)},
        {"emf corrupt record size", emfBadRecord},
        {"emf frame of 30000 x 30000 pixels", emfHugeFrame},
        {"wmf truncated", wmf.left(wmf.size() - 6)},
        {"wmf corrupt header", wmfBadHeader},
        {"wmf corrupt record size", wmfBadRecord},
        {"wmf box of 30000 x 30000 pixels", wmfHugeBox},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PictureLoad load = loadPictureData(c.data);
        EXPECT_FALSE(load.ok());
        EXPECT_TRUE(load.image.isNull());
        EXPECT_FALSE(load.error.isEmpty());
    }
    // Nothing above took the memory its header asked for.
    rusage usage{};
    // This is the process's peak since it started, earlier tests included, and on Linux it is in
    // kilobytes, so the limit is 1 GiB. A 30000 x 30000 picture at 4 bytes a pixel would take 3.6
    // billion bytes. Child processes are not counted.
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024L) << "kilobytes";
}

TEST(PictureLoaderTest, WritesBmpFilesWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("still.bmp");
    const QImage image = twoColours(33, 17);
    QString error;
    ASSERT_TRUE(writeBmp(image, path, &error)) << error.toStdString();
    const PictureLoad back = loadPicture(path);
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_EQ(back.format, PictureFormat::Bmp);
    // Converted first because images of different formats do not compare equal, and the loader may
    // return another format. At width 33 a 24-bit row is 99 bytes and needs one byte of padding.
    EXPECT_EQ(back.image.convertToFormat(QImage::Format_RGB32), image);

    // A failed write leaves the old file as it was and no other file.
    EXPECT_FALSE(writeBmp(QImage(), path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(loadPicture(path).image.convertToFormat(QImage::Format_RGB32), image);
    // Cleared so that the next check cannot pass on the message left by the previous failure.
    error.clear();
    EXPECT_FALSE(writeBmp(image, dir.filePath("no/such/folder/x.bmp"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"still.bmp"});
}

TEST(PictureLoaderTest, BitmapsInsideMetafileRecordsAreCheckedBeforeConversion)
{
    using testsupport::wmfWithBitmap;
    // The converter trusts the bitmap's counts: a colour count of 2^31 kept
    // it busy for minutes.
    const PictureLoad sound = loadPictureData(wmfWithBitmap(40, 16));
    ASSERT_TRUE(sound.ok()) << sound.error.toStdString();
    EXPECT_EQ(sound.image.size(), QSize(4, 4));
    // Each case breaks a different rule. An 8-bit pixel can name only 256 colours, so 257 is too
    // many; 200 is within that limit, but its table needs 800 bytes, more than the record holds.
    struct Case {
        const char *name;
        quint32 headerSize, colours;
    } cases[] = {
        {"header size 8, 2^31 colours", 8, 0x7FFFFFFF},
        {"2^31 colours", 40, 0x7FFFFFFF},
        {"257 colours at 8 bits", 40, 257},
        {"a colour table beyond the record", 40, 200},
        {"header and colour table beyond the record", 124, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PictureLoad load = loadPictureData(wmfWithBitmap(c.headerSize, c.colours));
        EXPECT_FALSE(load.ok());
        EXPECT_FALSE(load.error.isEmpty());
        // The message must name a record, so a failure for some other reason does not pass as this
        // check.
        EXPECT_TRUE(load.error.contains(QLatin1String("record at"))) << load.error.toStdString();
    }

    // A function-0 record longer than an end record does not end the
    // file: the converter steps over it and draws what follows.
    QByteArray hidden = wmfWithBitmap(40, 0x7FFFFFFF);
    QByteArray notTheEnd(10, '\0');
    // The size is in 16-bit words, so 5 means these 10 bytes. The function number after it stays
    // 0, the same as in an end record, which is only 3 words long.
    put32(notTheEnd, 0, 5);
    hidden.insert(18, notTheEnd);
    // The header's own count of the file's words at offset 6 must grow by the 5 inserted, or the
    // file could be refused for its length instead.
    put32(hidden, 6, qFromLittleEndian<quint32>(hidden.constData() + 6) + 5);
    const PictureLoad load = loadPictureData(hidden);
    EXPECT_FALSE(load.ok());
    // The inserted record covers bytes 18 to 27. An error at 38 shows that the loader read on past
    // it and found the bad bitmap behind it.
    EXPECT_TRUE(load.error.contains(QLatin1String("record at 38"))) << load.error.toStdString();
}

namespace {

// shapes.emf with `record` put in before its end record (the header's
// byte and record counts follow).
QByteArray emfWith(const QByteArray &record)
{
    QByteArray emf = fixture("shapes.emf");
    const int end = int(emf.size()) - 20; // EMR_EOF is the last 20 bytes
    emf.insert(end, record);
    // Written after the insertion so that the byte count includes the new record. Without matching
    // counts a sound record could be refused for the header's sake.
    put32(emf, 48, quint32(emf.size()));
    put32(emf, 52, qFromLittleEndian<quint32>(emf.constData() + 52) + 1);
    return emf;
}

// A STRETCHDIBITS record drawing a 2 x 2 bitmap of 24 bits.
QByteArray stretchDibits(quint32 coloursUsed = 0, quint32 bitsOffset = 120)
{
    QByteArray r(136, '\0');
    put32(r, 0, 81);
    put32(r, 4, 136);
    put32(r, 40, 2); // source width, height
    put32(r, 44, 2);
    put32(r, 48, 80); // info header at 80, 40 bytes
    put32(r, 52, 40);
    put32(r, 56, bitsOffset); // pixels, 16 bytes
    put32(r, 60, 16);
    put32(r, 68, 0x00CC0020);
    put32(r, 72, 2);
    put32(r, 76, 2);
    put32(r, 80, 40);
    put32(r, 84, 2);
    put32(r, 88, 2);
    put16(r, 92, 1);
    put16(r, 94, 24);
    put32(r, 112, coloursUsed);
    return r;
}

} // namespace

TEST(PictureLoaderTest, BitmapsInsideEmfRecordsMustFitTheirRecord)
{
    const PictureLoad sound = loadPictureData(emfWith(stretchDibits()));
    ASSERT_TRUE(sound.ok()) << sound.error.toStdString();
    // Twelve bytes is a valid record length in itself, above the 8-byte minimum and a multiple of
    // 4, so only a check of the bitmap fields can refuse it.
    QByteArray shortBrush(12, '\0'); // CREATEMONOBRUSH without its bitmap fields
    put32(shortBrush, 0, 93);
    put32(shortBrush, 4, 12);
    struct Case {
        const char *name;
        QByteArray record;
    } cases[] = {
        {"a brush record too short for its bitmap", shortBrush},
        {"pixels beyond the record", stretchDibits(0, 130)},
        {"2^31 colours", stretchDibits(0x7FFFFFFF)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PictureLoad load = loadPictureData(emfWith(c.record));
        EXPECT_FALSE(load.ok());
        EXPECT_TRUE(load.error.contains(QLatin1String("record at"))) << load.error.toStdString();
    }
}

// A metafile that draws text needs the toolkit's fonts, which this test
// program (no GUI application object) does not have: the loader refuses
// such a drawing with a reason instead of letting the toolkit abort.
TEST(PictureLoaderTest, MetafileTextWithoutFontsIsRefusedNotFatal)
{
    // The type number and the length both happen to be 84. The length is 76 bytes of fixed fields,
    // 2 for the letter, 2 of padding and 4 for its advance.
    QByteArray text(84, '\0'); // EXTTEXTOUTW of the one letter "A"
    put32(text, 0, 84);
    put32(text, 4, 84);
    put32(text, 24, 1);  // graphics mode
    put32(text, 36, 10); // reference point
    put32(text, 40, 20);
    put32(text, 44, 1);  // one character, at 76
    put32(text, 48, 76);
    put32(text, 72, 80); // its advance, at 80
    put16(text, 76, 'A');
    put32(text, 80, 8);
    const PictureLoad load = loadPictureData(emfWith(text));
    EXPECT_FALSE(load.ok());
    EXPECT_TRUE(load.error.contains(QLatin1String("text"))) << load.error.toStdString();
}

// Metafiles go through the converter process this test program starts, as
// they do in the program.
int main(int argc, char **argv)
{
    // This program has its own main and creates no Qt application object, which
    // MetafileTextWithoutFontsIsRefusedNotFatal relies on.
    const bool started = startMetafileConverter();
    ::testing::InitGoogleTest(&argc, argv);
    // Without the converter the metafile cases could not pass, so the run ends here with one clear
    // message and a failing exit code.
    if (!started || !converterProcessRunning()) {
        std::fprintf(stderr, "the converter process could not be started\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
