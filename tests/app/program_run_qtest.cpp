// SPDX-License-Identifier: GPL-3.0-or-later
// The built program as a user starts it: a copy of the executable in a
// folder of its own (so its settings files land there), started under the
// test's X server, asked to stop, started again.

#include "support/ProgramUnderTest.h"
#include "core/Version.h"
#include "support/TestFiles.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace programtest;

class ProgramRunTest : public QObject {
    Q_OBJECT

    ProgramCopy program_;

    QString layoutPath() const { return program_.filePath(QStringLiteral("QUORVID.INI")); }
    QByteArray layoutFile() const { return testsupport::readFile(layoutPath()); }

    void startProgram(QProcess &process, const QStringList &arguments = {},
                      const QString &folder = QStringLiteral(QUORVID_FIXTURES))
    {
        program_.start(process, arguments, folder);
        QCOMPARE(process.state(), QProcess::Running);
    }

    // A copy of its own that stays on its first picture (ImageSeconds 300),
    // started on `pictures`; the player window's place once it stays there.
    static QRect startOnPictures(ProgramCopy &copy, QProcess &program, const QStringList &pictures)
    {
        quorvid::Settings settings;
        settings.ImageSeconds = 300;
        if (!copy.ok() || !quorvid::WriteSettingsFile(copy.folder(), settings))
            return {};
        copy.start(program, pictures, QStringLiteral(QUORVID_FIXTURES));
        const QString caption = QStringLiteral(" 1/ %1  ").arg(pictures.size()) + pictures.first();
        if (!waitForWindow(program, caption).isValid())
            return {};
        // The window is laid out for the picture once it shows: wait until
        // it stays where it is.
        QRect player;
        const bool settled = pollUntil(
            [&] {
                const QRect now = windowRect(program, caption);
                const bool same = now.isValid() && now == player;
                player = now;
                return same;
            },
            20000, 500);
        return settled ? player : QRect();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(program_.ok());
    }

    void firstStartStopAndRestore()
    {
        const QString title = QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION);
        QProcess first;
        startProgram(first);
        // Centred at its initial size on the 800 x 600 screen, then enlarged
        // to the minimum of 8730 x 5595 twips.
        QCOMPARE(waitForWindow(first, title, QRect(111, 126, 582, 373)), QRect(111, 126, 582, 373));
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(layoutFile(), QByteArray(" 1665 \r\n 1890 \r\n 8730 \r\n 5595 \r\n 0 \r\n 0 \r\n\r\n"));

        QVERIFY(testsupport::writeFile(layoutPath(), "-300 \r\n 600 \r\n 9000 \r\n 6000 \r\n 6 \r\n 0 \r\n*.bmp;*.jpg\r\n"));
        QProcess second;
        startProgram(second);
        QCOMPARE(waitForWindow(second, title, QRect(-20, 40, 600, 400)), QRect(-20, 40, 600, 400));
        second.terminate();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(layoutFile(), QByteArray("-300 \r\n 600 \r\n 9000 \r\n 6000 \r\n 6 \r\n 0 \r\n*.bmp;*.jpg\r\n"));
    }

    void commandLinePlaysTheFilesAndClosingEndsTheProgram()
    {
        // Two pictures: the player opens at once on the first with the list
        // caption; the main window never shows.
        QTemporaryDir media;
        for (const char *name : {"one.bmp", "two.bmp"}) {
            QImage image(120, 90, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(QDir(media.path()).filePath(QString::fromLatin1(name)), "BMP"));
        }
        const QString one = QDir(media.path()).filePath(QStringLiteral("one.bmp"));
        const QString two = QDir(media.path()).filePath(QStringLiteral("two.bmp"));
        const QByteArray layoutBefore = layoutFile();
        QProcess program;
        startProgram(program, {one, two});
        const QString caption = QStringLiteral(" 1/ 2  ") + one;
        QVERIFY(waitForWindow(program, caption).isValid());
        QVERIFY(!windowRect(program, QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION)).isValid());
        // The second after ImageSeconds (5 by default). The player window
        // stays the same one when the list comes round to the first again.
        const QString player = waitForWindowId(program, QStringLiteral(" 2/ 2  ") + two);
        QVERIFY(!player.isEmpty());
        // Closing the player window ends the program; no layout is written.
        QVERIFY(requestClose(player));
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(layoutFile(), layoutBefore);
    }

    void aSoundShorterThanTheStartDelayStepsToTheNextItem()
    {
        // A sound of 0.05 s is decoded to its end while the player waits
        // out its start delay; it must still end its item, so the list goes
        // on to the picture after it (a failed item would wait for an
        // answer to its message instead).
        QTemporaryDir media;
        const QString sound = QDir(media.path()).filePath(QStringLiteral("short.wav"));
        const QString next = QDir(media.path()).filePath(QStringLiteral("next.bmp"));
        QVERIFY(testsupport::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050", "-t", "0.05",
                                        "-c:a", "pcm_s16le", sound}));
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(next, "BMP"));
        QProcess program;
        startProgram(program, {sound, next});
        QVERIFY(!waitForWindowId(program, QStringLiteral(" 2/ 2  ") + next, 30000).isEmpty());
        QVERIFY(windowIds(program, QStringLiteral("Ｑｕｏｒｖｉｄ")).isEmpty());
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }

    void relativeNamesAreFoundInTheFolderTheProgramStartsIn()
    {
        // Started in the pictures' folder with their names only: both are
        // shown under their full paths (a file that could not be handled
        // would hold the list at the first with its message).
        QTemporaryDir media;
        const QString folder = QDir(media.path()).canonicalPath();
        QVERIFY(QDir(folder).mkdir(QStringLiteral("sub")));
        for (const char *name : {"top.bmp", "sub/low.bmp"}) {
            QImage image(80, 60, QImage::Format_RGB32);
            image.fill(Qt::darkYellow);
            QVERIFY(image.save(QDir(folder).filePath(QString::fromLatin1(name)), "BMP"));
        }
        QProcess program;
        startProgram(program, {QStringLiteral("top.bmp"), QStringLiteral("sub/low.bmp")}, folder);
        QVERIFY(waitForWindow(program, QStringLiteral(" 1/ 2  ") + folder + QStringLiteral("/top.bmp")).isValid());
        QVERIFY(waitForWindow(program, QStringLiteral(" 2/ 2  ") + folder + QStringLiteral("/sub/low.bmp")).isValid());
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }

    void copyPutsTheShownPictureOnTheClipboardForOtherPrograms()
    {
        // The toolbar's "コピー" on a picture (whole, 100 %): another X client
        // pastes it at its size and in its colours.
        QTemporaryDir media;
        const QString one = QDir(media.path()).filePath(QStringLiteral("one.bmp"));
        const QString two = QDir(media.path()).filePath(QStringLiteral("two.bmp"));
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 90));
        QVERIFY(image.save(one, "BMP"));
        QVERIFY(image.save(two, "BMP"));
        ProgramCopy copy;
        QProcess program;
        const QRect player = startOnPictures(copy, program, {one, two});
        QVERIFY(player.isValid());
        // "コピー" lies at 2800, 60 twips (187, 4 pixels) in the client area.
        QVERIFY(clickAt(player.topLeft() + QPoint(200, 20)));
        QImage pasted;
        QVERIFY(pollUntil(
            [&] {
                pasted = QImage::fromData(testsupport::readClipboard(QStringLiteral("image/png")), "PNG");
                return pasted.size() == image.size();
            },
            10000));
        QCOMPARE(pasted.pixel(60, 45) & 0xffffff, image.pixel(60, 45) & 0xffffff);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }

    void aCutThatCannotBeSavedIsReportedAndNothingIsWritten()
    {
        // Cut a picture, save it where it cannot go (a full small disk, a
        // read-only one, a folder that does not exist) through the real
        // dialog: the write error box, no file, and the program goes on.
        QTemporaryDir media;
        const QString one = QDir(media.path()).filePath(QStringLiteral("big.bmp"));
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(qRgb(20, 140, 220));
        QVERIFY(image.save(one, "BMP"));
        ProgramCopy copy;
        QProcess program;
        const QRect player = startOnPictures(copy, program, {one, one});
        QVERIFY(player.isValid());
        // "カット" lies at 3350, 60 twips (223, 4 pixels) in the client area.
        QVERIFY(clickAt(player.topLeft() + QPoint(240, 20)));
        const QString galleryTitle = QStringLiteral("カットクリップボード");
        QVERIFY(waitForWindow(program, galleryTitle).isValid());
        enum class Where { FullDisk, ReadOnlyDisk, MissingFolder };
        for (const Where where : {Where::FullDisk, Where::ReadOnlyDisk, Where::MissingFolder}) {
            // 64 KiB: the 400 x 300 cut's BMP (360 KB) does not fit.
            std::optional<testsupport::SmallFileSystem> disk;
            QString folder = QDir(media.path()).filePath(QStringLiteral("gone"));
            if (where != Where::MissingFolder) {
                disk.emplace(64 * 1024);
                if (!disk->mounted())
                    QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here: ") + disk->why()));
                if (where == Where::ReadOnlyDisk)
                    QVERIFY(disk->makeReadOnly());
                folder = disk->path();
            }
            const char *const what = where == Where::FullDisk       ? "full disk"
                                     : where == Where::ReadOnlyDisk ? "read-only disk"
                                                                    : "missing folder";
            const QRect gallery = windowRect(program, galleryTitle);
            // "保存" lies at 1860, 60 twips (124, 4 pixels).
            QVERIFY(clickAt(gallery.topLeft() + QPoint(140, 20)));
            const QString dialog = waitForWindowId(program, QStringLiteral("ﾋﾟｲｸﾁｬｰの保存"), 20000);
            QVERIFY(!dialog.isEmpty());
            const QString target = QDir(folder).filePath(QStringLiteral("cut.bmp"));
            QVERIFY(typeIn(dialog, target));
            QVERIFY(pressKeyIn(dialog, QStringLiteral("Return")));
            const QString box = waitForWindowId(program, QStringLiteral("書き込みエラー"), 20000);
            QVERIFY2(!box.isEmpty(), what);
            QVERIFY(pressKeyIn(box, QStringLiteral("Return")));
            QTRY_VERIFY_WITH_TIMEOUT(windowIds(program, QStringLiteral("書き込みエラー")).isEmpty(), 10000);
            if (where == Where::MissingFolder)
                QVERIFY2(!QFileInfo::exists(folder), "the save made the missing folder");
            else
                QVERIFY(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
            QCOMPARE(program.state(), QProcess::Running);
        }
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }

    // The program started without paths on a folder of its own holding
    // `files`: the main window's place once it shows.
    static QRect startOnFolder(ProgramCopy &copy, QProcess &program)
    {
        copy.start(program, {}, copy.folder());
        return waitForWindow(program, QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION));
    }

    void aCatalogBuildListsTheUnreadableFileAndKeepsItsCells()
    {
        ProgramCopy copy;
        QVERIFY(copy.ok());
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(qRgb(30, 160, 90));
        QVERIFY(image.save(copy.filePath(QStringLiteral("a.bmp")), "BMP"));
        QVERIFY(image.save(copy.filePath(QStringLiteral("b.bmp")), "BMP"));
        QVERIFY(testsupport::writeFile(copy.filePath(QStringLiteral("broken.bmp")), "BM no picture"));
        QProcess program;
        const QRect main = startOnFolder(copy, program);
        QVERIFY(main.isValid());
        // "ｶﾀﾛｸﾞ" lies at 3465, 210 twips (231, 14 pixels) in the client area.
        QVERIFY(clickAt(main.topLeft() + QPoint(231, 14)));
        const QString catalogTitle = QStringLiteral("カタログ");
        QVERIFY(!waitForWindowId(program, catalogTitle, 30000).isEmpty());
        // The build ends on the unreadable file's panel; its "確      認"
        // (1200, 2580 twips on the panel at the window's corner) brings the
        // main window back and keeps the catalog.
        const QString caption = QStringLiteral(" 3/ 3  ") + copy.filePath(QStringLiteral("broken.bmp"));
        QRect player;
        QVERIFY(pollUntil(
            [&] {
                player = windowRect(program, caption);
                return player.isValid() && player.size() == QSize(306, 209); // 4690 x 3550 less the frame
            },
            30000));
        QVERIFY(clickAt(player.topLeft() + QPoint(150, 186)));
        QVERIFY(pollUntil([&] { return windowIds(program, caption).isEmpty(); }, 10000));
        QVERIFY(!windowId(program, QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION)).isEmpty());
        QVERIFY(!windowId(program, catalogTitle).isEmpty());
        // Its close box discards it; the program goes on.
        QVERIFY(requestClose(windowId(program, catalogTitle)));
        QVERIFY(pollUntil([&] { return windowIds(program, catalogTitle).isEmpty(); }, 10000));
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }

    void stoppingABuildFromTheCatalogWindow_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("終了: the catalog stays with its cells") << false;
        QTest::newRow("the close box: the catalog closes too") << true;
    }

    void stoppingABuildFromTheCatalogWindow()
    {
        QFETCH(bool, closeBox);
        ProgramCopy copy;
        QVERIFY(copy.ok());
        // 400 names of one large picture: a build that lasts some seconds.
        QTemporaryDir media;
        const QString big = QDir(media.path()).filePath(QStringLiteral("big.bmp"));
        QImage image(4000, 3000, QImage::Format_RGB32);
        image.fill(qRgb(200, 100, 40));
        QVERIFY(image.save(big, "BMP"));
        for (int i = 0; i < 400; ++i)
            QVERIFY(QFile::link(big, copy.filePath(QStringLiteral("p%1.bmp").arg(i, 3, 10, QLatin1Char('0')))));
        QProcess program;
        const QRect main = startOnFolder(copy, program);
        QVERIFY(main.isValid());
        QVERIFY(clickAt(main.topLeft() + QPoint(231, 14)));
        const QString catalogTitle = QStringLiteral("カタログ");
        const QString catalog = waitForWindowId(program, catalogTitle, 30000);
        QVERIFY(!catalog.isEmpty());
        // "終了" at 60, 60 twips or the close box: the stop question,
        // answered Yes (its default) in the real box.
        if (closeBox)
            QVERIFY(requestClose(catalog));
        else
            QVERIFY(clickAt(windowRect(program, catalogTitle).topLeft() + QPoint(20, 20)));
        const QString box = waitForWindowId(program, QStringLiteral("Ｑｕｏｒｖｉｄ カタログ"), 20000);
        QVERIFY2(!box.isEmpty(), "no stop question: the build may have ended before the click");
        QVERIFY(pressKeyIn(box, QStringLiteral("Return")));
        // The build ends at once: no player window, the main window back.
        QVERIFY(pollUntil(
            [&] {
                const QString shown = runTool(QStringLiteral("xdotool"),
                                              {QStringLiteral("search"), QStringLiteral("--all"),
                                               QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                               QString::number(program.processId()), QStringLiteral("--name"),
                                               QStringLiteral("/400  ")});
                return shown.trimmed().isEmpty();
            },
            10000));
        // The main window comes back (shown after the player has gone).
        QVERIFY(!waitForWindowId(program, QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION), 10000).isEmpty());
        if (closeBox)
            QVERIFY(pollUntil([&] { return windowIds(program, catalogTitle).isEmpty(); }, 10000));
        else
            QVERIFY(!windowId(program, catalogTitle).isEmpty());
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(ProgramRunTest)
#include "program_run_qtest.moc"
