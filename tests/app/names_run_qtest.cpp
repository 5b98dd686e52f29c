// SPDX-License-Identifier: GPL-3.0-or-later
// The built program on files named as old Japanese disks name them: CP932
// bytes, and a name with a byte that is no character at all. They are
// played from the command line and from a list written by the old system,
// shown under names a user can read, saved back to a list byte for byte
// (also into a CP932 folder typed as it is shown),
// dropped from another program, catalogued, and a cut of one is saved
// into its CP932 folder through the real dialog. No message box comes up.

#include "core/Version.h"
#include "imaging/ImagingKit.h"
#include "settings/Settings.h"
#include "support/ProgramUnderTest.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace programtest;
using namespace testsupport;

namespace {

const QString MainTitle = QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION);
const QString BoxTitle = QStringLiteral("Ｑｕｏｒｖｉｄ");

// Places in the main window's client area at its first size (twips / 15).
const QPoint LoadButton(392, 20);
const QPoint SaveButton(440, 20);
const QPoint RunButton(496, 20);
const QPoint CatalogButton(231, 14);
const QPoint RegisteredList(460, 186); // List2: 5280, 1080, 3255 x 3420
// In the player and the cut gallery.
const QPoint PlayerCut(240, 20);
const QPoint GallerySave(140, 20);

// The names as the system holds them, and as the program shows them.
struct Name {
    QByteArray bytes;
    QString shown;
};
const Name Photo{"\x83\x65\x83\x58\x83\x67.jpg", QStringLiteral("テスト.jpg")};
const Name Clip{"\x93\xae\x89\xe6.mpg", QStringLiteral("動画.mpg")};
const Name Stray{"bad\xff.bmp", QStringLiteral("bad\uFFFD.bmp")};
const Name PhotoFolder{"\x8e\xca\x90\x5e", QStringLiteral("写真")};
const Name InFolder{"\x8a\x47.bmp", QStringLiteral("絵.bmp")};
// A list of the old system names "コピー.bmp" in CP932; the file has since
// been copied under its UTF-8 name.
const Name Copied{"\x83\x52\x83\x73\x81\x5b.bmp", QStringLiteral("コピー.bmp")};

bool existsByBytes(const QByteArray &path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QByteArray bmpOfQuarters(int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    quartersPicture(width, height).save(&buffer, "BMP");
    return bytes;
}

// Presses or lets go of the first pointer button where the pointer is.
bool pointerButton(const char *what)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QString::fromLatin1(what), QStringLiteral("1")});
    return xdotool.waitForFinished(5000) && xdotool.exitCode() == 0;
}

bool writeSettings(const ProgramCopy &copy, int imageSeconds)
{
    quorvid::Settings settings;
    settings.ImageSeconds = imageSeconds;
    return copy.ok() && quorvid::WriteSettingsFile(copy.folder(), settings);
}

} // namespace

class NamesRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir media_;
    TreeRemoval clearMedia_{media_.path()};
    QString root_;         // the media folder, a UTF-8 name
    QByteArray rootBytes_; // the same as the system names it

    QByteArray at(const Name &name) const { return rootBytes_ + '/' + name.bytes; }
    QString shownAt(const Name &name) const { return root_ + QLatin1Char('/') + name.shown; }
    QByteArray inFolder() const { return rootBytes_ + '/' + PhotoFolder.bytes + '/' + InFolder.bytes; }
    QString shownInFolder() const { return root_ + QLatin1Char('/') + PhotoFolder.shown + QLatin1Char('/') + InFolder.shown; }

    // Waits for the player captioned `caption`; false (with the program's
    // message box left, if any) otherwise.
    bool waitForCaption(const QProcess &program, const QString &caption, int timeoutMs = 60000)
    {
        return !waitForWindowId(program, caption, timeoutMs).isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(media_.isValid());
        root_ = QDir(media_.path()).canonicalPath();
        rootBytes_ = QFile::encodeName(root_);
        QVERIFY(writeBytesNamed(at(Photo), quorvid::encodeJpeg(quartersPicture(160, 120), 90,
                                                                quorvid::JpegColour::Colour)));
        QVERIFY(writeBytesNamed(at(Stray), bmpOfQuarters(120, 90)));
        QVERIFY(writeBytesNamed(rootBytes_ + "/" + Copied.shown.toUtf8(), bmpOfQuarters(100, 80)));
        QVERIFY(::mkdir((rootBytes_ + '/' + PhotoFolder.bytes).constData(), 0755) == 0);
        QVERIFY(writeBytesNamed(inFolder(), bmpOfQuarters(200, 150)));
        // A clip of a second, written under a plain name and renamed.
        const QString clip = QDir(root_).filePath(QStringLiteral("clip.mpg"));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-t", "1", "-c:v", "mpeg1video",
                           clip}));
        QVERIFY(::rename(QFile::encodeName(clip).constData(), at(Clip).constData()) == 0);
    }

    void theyPlayFromTheCommandLineUnderTheirShownNames()
    {
        ProgramCopy copy;
        QVERIFY(writeSettings(copy, 2));
        QProcess program;
        copy.startOnBytes(program, {at(Photo), at(Clip), at(Stray)});
        QVERIFY(waitForCaption(program, QStringLiteral(" 1/ 3  ") + shownAt(Photo)));
        // The clip plays to its end: a file that could not be handled would
        // hold the list at its message instead.
        QVERIFY(waitForCaption(program, QStringLiteral(" 2/ 3  ") + shownAt(Clip)));
        QVERIFY(waitForCaption(program, QStringLiteral(" 3/ 3  ") + shownAt(Stray)));
        QVERIFY(windowIds(program, BoxTitle).isEmpty());
        program.terminate();
        QVERIFY(endedCleanly(program));
    }

    void aListOfTheOldSystemLoadsSavesBackByteForByteAndPlays()
    {
        // Its lines are CP932; the last names a file since copied under its
        // UTF-8 name.
        const QByteArray list = at(Photo) + "\r\n" + at(Stray) + "\r\n" + at(Copied) + "\r\n";
        QVERIFY(writeBytesNamed(rootBytes_ + "/old.mxd", list));
        ProgramCopy copy;
        QVERIFY(writeSettings(copy, 2));
        QProcess program;
        copy.start(program);
        const QString main = waitForWindowId(program, MainTitle);
        QVERIFY(!main.isEmpty());
        QVERIFY(answerFileDialog(program, clickForDialog(program, MainTitle, main, LoadButton), root_ + QStringLiteral("/old.mxd")));
        const QString saved = root_ + QStringLiteral("/saved.mxd");
        QVERIFY(answerFileDialog(program, clickForDialog(program, MainTitle, main, SaveButton), saved));
        QVERIFY(pollUntil([&] { return readFile(saved) == list; }, 10000));
        // Saved again into the CP932 folder, typed as it is shown.
        QVERIFY(answerFileDialog(program, clickForDialog(program, MainTitle, main, SaveButton),
                             root_ + QLatin1Char('/') + PhotoFolder.shown + QStringLiteral("/in-folder.mxd")));
        const QByteArray inFolderList = rootBytes_ + '/' + PhotoFolder.bytes + "/in-folder.mxd";
        QVERIFY2(pollUntil([&] { return readFileBytes(inFolderList) == list; }, 10000),
                 "the list is not in the CP932 folder");
        QVERIFY(clickAt(windowRect(program, MainTitle).topLeft() + RunButton));
        QVERIFY(waitForCaption(program, QStringLiteral(" 1/ 3  ") + shownAt(Photo)));
        QVERIFY(waitForCaption(program, QStringLiteral(" 2/ 3  ") + shownAt(Stray)));
        QVERIFY(waitForCaption(program, QStringLiteral(" 3/ 3  ") + shownAt(Copied)));
        QVERIFY(windowIds(program, BoxTitle).isEmpty());
        program.terminate();
        QVERIFY(endedCleanly(program));
    }

    void droppedFromAnotherProgramTheyAreRegisteredByTheirBytes()
    {
        ProgramCopy copy;
        QVERIFY(writeSettings(copy, 300));
        QProcess program;
        copy.start(program);
        const QString main = waitForWindowId(program, MainTitle);
        QVERIFY(!main.isEmpty());
        // A file and a folder, as a file manager offers them: percent-encoded
        // bytes.
        const QByteArray uriList = "file://" + at(Photo).toPercentEncoding("/") + "\r\nfile://localhost"
                                   + (rootBytes_ + '/' + PhotoFolder.bytes).toPercentEncoding("/") + "\r\n";
        const QString listFile = root_ + QStringLiteral("/drag.uris");
        QVERIFY(writeFile(listFile, uriList));
        QProcess source;
        source.setProcessChannelMode(QProcess::ForwardedChannels);
        source.start(QStringLiteral(QUORVID_DRAG_SOURCE), {listFile});
        QVERIFY(source.waitForStarted(5000));
        const QRect from = waitForWindow(source, QStringLiteral("uri drag source"));
        QVERIFY(from.isValid());
        const QPoint to = windowRect(program, MainTitle).topLeft() + RegisteredList;
        QVERIFY(movePointerTo(from.center()));
        QVERIFY(pointerButton("mousedown"));
        for (int step = 1; step <= 10; ++step) {
            QTest::qWait(50);
            QVERIFY(movePointerTo(from.center() + (to - from.center()) * step / 10));
        }
        QTest::qWait(300);
        QVERIFY(movePointerTo(to + QPoint(2, 2)));
        QTest::qWait(300);
        QVERIFY(pointerButton("mouseup"));
        QVERIFY(source.waitForFinished(20000));
        QCOMPARE(source.exitCode(), 0);
        const QString saved = root_ + QStringLiteral("/dropped.mxd");
        QVERIFY(answerFileDialog(program, clickForDialog(program, MainTitle, main, SaveButton), saved));
        QVERIFY(pollUntil([&] { return !readFile(saved).isEmpty(); }, 10000));
        QCOMPARE(readFile(saved), at(Photo) + "\r\n" + inFolder() + "\r\n");
        QVERIFY(windowIds(program, BoxTitle).isEmpty());
        program.terminate();
        QVERIFY(endedCleanly(program));
    }

    void aCatalogHasACellForEach()
    {
        ProgramCopy copy;
        const TreeRemoval clear(copy.folder());
        QVERIFY(writeSettings(copy, 300));
        const QByteArray folder = QFile::encodeName(copy.folder());
        for (const Name *name : {&Photo, &Clip, &Stray})
            QVERIFY(writeBytesNamed(folder + '/' + name->bytes, readFileBytes(at(*name))));
        QProcess program;
        copy.start(program, {}, copy.folder());
        QVERIFY(waitForWindow(program, MainTitle).isValid());
        QVERIFY(clickAt(windowRect(program, MainTitle).topLeft() + CatalogButton));
        const QString catalog = waitForWindowId(program, QStringLiteral("カタログ"), 30000);
        QVERIFY(!catalog.isEmpty());
        // The build has ended once the player window has gone after its last
        // file; each of the three cells then holds a picture.
        QVERIFY(pollUntil(
            [&] {
                for (const QString &title : visibleWindowTitles(program)) {
                    if (title.startsWith(QStringLiteral(" 3/ 3  ")))
                        return false;
                }
                return !windowIds(program, QStringLiteral("カタログ")).isEmpty()
                       && !windowId(program, MainTitle).isEmpty() && windowIds(program, BoxTitle).isEmpty()
                       && cellsPainted(catalog) == 3;
            },
            60000, 500));
        program.terminate();
        QVERIFY(endedCleanly(program));
    }

    void aCutIsSavedIntoItsCp932FolderThroughTheRealDialog()
    {
        ProgramCopy copy;
        QVERIFY(writeSettings(copy, 300));
        QProcess program;
        copy.startOnBytes(program, {inFolder(), inFolder()});
        const QString caption = QStringLiteral(" 1/ 2  ") + shownInFolder();
        const QRect player = waitForSettledWindow(program, caption);
        QVERIFY(player.isValid());
        QVERIFY(clickAt(player.topLeft() + PlayerCut));
        const QString galleryTitle = QStringLiteral("カットクリップボード");
        const QRect gallery = waitForWindow(program, galleryTitle);
        QVERIFY(gallery.isValid());
        QVERIFY(clickAt(gallery.topLeft() + GallerySave));
        const QString dialog = waitForWindowId(program, QStringLiteral("ﾋﾟｲｸﾁｬｰの保存"), 20000);
        QVERIFY(!dialog.isEmpty());
        // The dialog opens in the cut's own folder: a bare name goes there.
        QVERIFY(answerFileDialog(program, dialog, QStringLiteral("cut.bmp")));
        const QByteArray cut = rootBytes_ + '/' + PhotoFolder.bytes + "/cut.bmp";
        QVERIFY2(pollUntil([&] { return existsByBytes(cut); }, 10000), "the cut is not in the folder of its source");
        QVERIFY(windowIds(program, QStringLiteral("書き込みエラー")).isEmpty());
        program.terminate();
        QVERIFY(endedCleanly(program));
    }

private:
    static QByteArray readFileBytes(const QByteArray &path)
    {
        QByteArray bytes;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return bytes;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        ::close(fd);
        return bytes;
    }

    static QStringList visibleWindowTitles(const QProcess &program)
    {
        QStringList titles;
        for (const QString &id : visibleWindowIds(program))
            titles << windowName(id);
        return titles;
    }

    // How many of the first three cells (two to a row, rows 136 pixels
    // apart) hold a thumbnail of more than a few shades.
    static int cellsPainted(const QString &catalog)
    {
        if (!raiseWindow(catalog))
            return 0;
        const QImage cells = windowImage(catalog);
        int painted = 0;
        for (int cell = 0; cell < 3; ++cell) {
            const QRect thumbnail(8 + 104 * (cell % 2), 85 + 136 * (cell / 2), 89, 81);
            QSet<QRgb> shades;
            for (int y = thumbnail.top() + 4; y < thumbnail.bottom() - 4; y += 3)
                for (int x = thumbnail.left() + 4; x < thumbnail.right() - 4; x += 3)
                    if (cells.valid(x, y))
                        shades.insert(cells.pixel(x, y));
            painted += shades.size() > 2 ? 1 : 0;
        }
        return painted;
    }
};

QTEST_GUILESS_MAIN(NamesRunTest)
#include "names_run_qtest.moc"
