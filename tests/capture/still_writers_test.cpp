// SPDX-License-Identifier: GPL-3.0-or-later
// Saving stills on real files: what each format gives back, and that a
// failed save (missing folder, read-only file system, full disk) reports
// the system's words, keeps the old file byte for byte and leaves no
// temporary file. The file-system cases mount small tmpfs folders (the
// tests run as root, whom file modes do not stop).

#include "capture/StillWriters.h"
#include "imaging/PictureLoader.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/mount.h>

// Failures show texts as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace quorvid;
using testsupport::readFile;
using testsupport::SmallFileSystem;
using testsupport::writeFile;

namespace {

// Gradients with a little noise, so the JPEG encoder has real work and a
// 1920 x 1080 still compresses to far more than 64 KiB.
QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x * 255 / width, y * 255 / height, (x + y) % 256) ^ (random.generate() & 0x1f1f1f);
    }
    return image;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// `identify -format "%[channels] %Q"`: the colour space ("srgb", "gray") and
// ImageMagick's estimate of the quality from the quantisation tables.
QString identify(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%[channels] %Q"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("identify failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}


class StillWritersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A swap file written to the current folder would show up here too.
        previousFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(previousFolder); }

    QTemporaryDir dir;
    QString previousFolder;
};

TEST_F(StillWritersTest, EachFormatIsWrittenOverAnOldFileAndReadsBack)
{
    const QImage still = photoLike(321, 203);
    struct Case {
        int format;
        int quality;
        const char *colourSpace; // identify's name; nullptr for BMP
        int estimate;            // identify's quality estimate; -1: not checked
    } cases[] = {
        {0, 90, nullptr, -1},
        {1, 90, "srgb", 90},
        {2, 75, "gray", 75},
        {1, 150, "srgb", 100},
        {2, 100, "gray", 100},
        // 0 is accepted; its tables are too coarse for identify's estimate.
        {2, 0, "gray", -1},
    };
    const QByteArray older(300000, 'x'); // longer than any of the stills
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " quality " << c.quality);
        const QString path = dir.filePath(c.format == 0 ? "cut.bmp" : "cut.jpg");
        ASSERT_TRUE(writeFile(path, older));
        QString error;
        ASSERT_TRUE(saveStill(still, path, c.format, c.quality, &error)) << error.toStdString();
        EXPECT_EQ(entries(dir.path()), QStringList{QFileInfo(path).fileName()});
        EXPECT_FALSE(readFile(path).endsWith("xxxx")) << "the older file's tail was left";
        if (!c.colourSpace) {
            const PictureLoad back = loadPicture(path);
            ASSERT_TRUE(back.ok()) << back.error.toStdString();
            EXPECT_EQ(back.format, PictureFormat::Bmp);
            EXPECT_EQ(back.image.convertToFormat(QImage::Format_RGB32), still);
        } else {
            const QStringList answer = identify(path).split(QLatin1Char(' '));
            ASSERT_EQ(answer.size(), 2) << answer.join(' ').toStdString();
            EXPECT_EQ(answer[0], QString::fromLatin1(c.colourSpace));
            if (c.estimate >= 0) {
                EXPECT_NEAR(answer[1].toInt(), c.estimate, 1);
            }
            EXPECT_EQ(QImage(path).size(), still.size());
        }
        QFile::remove(path);
    }
}

TEST_F(StillWritersTest, AFailedSaveReportsTheSystemErrorAndKeepsTheOldFile)
{
    const QImage big = photoLike(1920, 1080);
    const QByteArray old = QByteArray("the older still ").repeated(200);
    enum Place { MissingFolder, ReadOnly, Full, Plain };
    struct Case {
        const char *name;
        Place place;
        int format;
        int error;
    } cases[] = {
        {"missing folder, BMP", MissingFolder, 0, ENOENT},
        {"missing folder, JPEG", MissingFolder, 1, ENOENT},
        {"no such ImageSaveFormat", Plain, 3, EINVAL},
        // These need a mount: when none can be made, they are skipped.
        {"read-only file system, BMP", ReadOnly, 0, EROFS},
        {"read-only file system, grey JPEG", ReadOnly, 2, EROFS},
        {"full disk, BMP", Full, 0, ENOSPC},
        {"full disk, JPEG", Full, 1, ENOSPC},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SmallFileSystem> fs;
        QString folder = dir.path();
        if (c.place == ReadOnly || c.place == Full) {
            fs.emplace(64 * 1024);
            if (!fs->mounted())
                GTEST_SKIP() << "cannot mount a tmpfs here (" << fs->why().toStdString()
                             << "): the read-only and full-disk saves are not tried";
            folder = fs->path();
        }
        const QString path = c.place == MissingFolder ? folder + "/no/such/cut.bmp" : folder + "/cut.bmp";
        if (c.place != MissingFolder) {
            ASSERT_TRUE(writeFile(path, old));
        }
        if (c.place == ReadOnly) {
            ASSERT_TRUE(fs->makeReadOnly()) << systemText(errno).toStdString();
        }
        const QStringList before = entries(folder);

        QString error;
        EXPECT_FALSE(saveStill(big, path, c.format, 90, &error));
        EXPECT_EQ(error, systemText(c.error));
        EXPECT_EQ(entries(folder), before);
        if (c.place != MissingFolder) {
            EXPECT_EQ(readFile(path), old);
        }
        if (fs) {
            EXPECT_EQ(entries(dir.path()), QStringList{}) << "a file in the current folder";
        } else {
            QFile::remove(path);
        }
    }
}

TEST(StillSaveFailureText, PutsTheNoticeOnTheLineAfterTheSystemError)
{
    EXPECT_EQ(stillSaveFailureText(QStringLiteral("No space left on device")),
              QStringLiteral("No space left on device\nﾋﾞｯﾄｲﾒｰｼﾞﾟを正しく書き込めませんでした。"));
}

} // namespace
