// SPDX-License-Identifier: GPL-3.0-or-later
// Files that cannot be played, tried in the built program as a user meets
// them: the player's real message boxes answered by key, lists of bad
// files with and without the quiet setting, View from the main window and
// a play size the movie component refuses. Each run must end with status 0
// (or still be alive while it plays on).

#include "support/ProgramUnderTest.h"
#include "support/TestFiles.h"
#include "core/Version.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <algorithm>

using namespace programtest;
using testsupport::runFfmpeg;
using testsupport::writeFile;
using quorvid::Settings;

namespace {

const QString BoxTitle = QStringLiteral("Ｑｕｏｒｖｉｄ");
const QString MainTitle = QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION);
const QString SplashTitle = QStringLiteral("Quorvid");

} // namespace

class UnplayableRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir media_;

    QString media(const char *name) const { return QDir(media_.path()).filePath(QString::fromLatin1(name)); }

    static bool writeSettings(const ProgramCopy &program, int quietErrors, int imageSeconds = 5, int playSize = 0)
    {
        Settings settings;
        settings.QuietErrors = quietErrors;
        settings.ImageSeconds = imageSeconds;
        settings.PlaySize = playSize;
        return quorvid::WriteSettingsFile(program.folder(), settings);
    }

    // Answers every player message with `key` until the program ends; the
    // number of messages answered, or -1 when two were up at once.
    static int answerUntilEnd(QProcess &process, const QString &key)
    {
        int answered = 0;
        pollUntil(
            [&] {
                const QStringList boxes = windowIds(process, BoxTitle);
                if (boxes.size() > 1) {
                    answered = -1;
                    return true;
                }
                if (boxes.size() == 1 && pressKeyIn(boxes.first(), key)) {
                    ++answered;
                    // The same box must not be counted twice.
                    pollUntil([&] { return !windowIds(process, BoxTitle).contains(boxes.first()); }, 5000, 50);
                }
                return process.state() != QProcess::Running;
            },
            60000, 100);
        return answered;
    }

    // Watches the program until the player window has changed its title
    // `changes` times and shows `caption` again; false if a player message
    // showed meanwhile or the program ended.
    static bool comesRoundQuietly(QProcess &process, const QString &player, const QString &caption, int changes)
    {
        TitleWatch titles(player);
        if (!titles.ok())
            return false;
        bool quiet = true;
        const bool back = pollUntil(
            [&] {
                if (process.state() != QProcess::Running || !windowIds(process, BoxTitle).isEmpty()) {
                    quiet = false;
                    return true;
                }
                return titles.changes() >= changes && windowName(player) == caption.trimmed();
            },
            30000, 100);
        return back && quiet;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(media_.isValid());
        QVERIFY(writeFile(media("text.mpg"), "This is a text file, not a movie.\r\n"));
        QVERIFY(writeFile(media("empty.mpg"), {}));
        QVERIFY(writeFile(media("text.bmp"), "BM but not a bitmap"));
        QVERIFY(writeFile(media("garbage.jpg"), QByteArray(4096, '\x5a')));
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(media("picture.bmp"), "BMP"));
    }

    void commandLineFileThatIsNoMovie_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("no") << QStringLiteral("n");
        QTest::newRow("yes") << QStringLiteral("y");
    }
    void commandLineFileThatIsNoMovie()
    {
        // One question for the one file; either answer ends the program
        // cleanly (Yes finds nothing more to play). Twice, as the fault
        // this guards against came about one run in two.
        QFETCH(QString, key);
        for (int run = 0; run < 2; ++run) {
            ProgramCopy program;
            QVERIFY(program.ok());
            QVERIFY(writeSettings(program, 0));
            QProcess process;
            program.start(process, {media("text.mpg")});
            // Exactly one box, never a second one beside it or after it.
            QCOMPARE(answerUntilEnd(process, key), 1);
            QVERIFY(endedCleanly(process));
        }
    }

    void listOfOnlyUnplayableFiles_data()
    {
        QTest::addColumn<int>("quietErrors");
        QTest::newRow("asking") << 0;
        QTest::newRow("quiet") << 1;
    }
    void listOfOnlyUnplayableFiles()
    {
        // One pass over the list, then the player closes by itself: with
        // questions, one for each file (answered Yes) and never two at once;
        // quietly, none at all.
        QFETCH(int, quietErrors);
        ProgramCopy program;
        QVERIFY(program.ok());
        QVERIFY(writeSettings(program, quietErrors));
        const QStringList files{media("text.mpg"), media("empty.mpg"), media("text.bmp"), media("garbage.jpg")};
        QProcess process;
        program.start(process, files);
        QVERIFY(process.waitForStarted(5000));
        if (quietErrors == 0) {
            QCOMPARE(answerUntilEnd(process, QStringLiteral("y")), files.size());
        } else {
            bool quiet = true;
            pollUntil(
                [&] {
                    quiet = quiet && windowIds(process, BoxTitle).isEmpty();
                    return !quiet || process.state() != QProcess::Running;
                },
                30000, 100);
            QVERIFY2(quiet, "a message showed with the quiet setting");
        }
        QVERIFY(endedCleanly(process));
    }

    void mixedListPlaysOnQuietly()
    {
        // A picture between two files that cannot play: the picture comes
        // round again and again, nothing pops up, and the close box ends it.
        ProgramCopy program;
        QVERIFY(program.ok());
        QVERIFY(writeSettings(program, 1, 1));
        QProcess process;
        program.start(process, {media("picture.bmp"), media("text.mpg"), media("empty.mpg")});
        const QString caption = QStringLiteral(" 1/ 3  ") + media("picture.bmp");
        // The player window is the same one for every item of the list.
        const QString player = waitForWindowId(process, caption);
        QVERIFY(!player.isEmpty());
        // Twice round the three items (three titles each time), back at
        // the picture.
        QVERIFY(comesRoundQuietly(process, player, caption, 6));
        QVERIFY(requestClose(player));
        QVERIFY(endedCleanly(process));
    }

    void viewOfAnUnplayableMovieFromTheMainWindow()
    {
        // The main window's first file is a text named .mpg. View shows the
        // player's message; after OK the main window is back and enabled:
        // View works a second time. Then the program ends as usual.
        ProgramCopy program;
        QVERIFY(program.ok());
        QVERIFY(writeSettings(program, 0));
        QVERIFY(QFile::copy(media("text.mpg"), program.filePath(QStringLiteral("notamovie.mpg"))));
        QProcess process;
        program.start(process);
        const QRect main = waitForWindow(process, MainTitle);
        QVERIFY(main.isValid());
        // The splash window goes once the main window shows; the click must
        // not land on it.
        QVERIFY(pollUntil([&] { return windowIds(process, SplashTitle).isEmpty(); }, 10000));
        // "ビュー" lies at 2400, 0 twips (160, 0 pixels) in the client area.
        const QPoint view = main.topLeft() + QPoint(185, 20);
        for (int time = 0; time < 2; ++time) {
            QVERIFY(clickAt(view));
            const QString box = waitForWindowId(process, BoxTitle, 20000);
            QVERIFY2(!box.isEmpty(), "View showed no message");
            QVERIFY(pressKeyIn(box, QStringLiteral("Return")));
            QVERIFY(process.state() == QProcess::Running);
            QTRY_VERIFY_WITH_TIMEOUT(windowIds(process, BoxTitle).isEmpty(), 10000);
            // Shown again where it was (and so enabled: the program enables it
            // before showing it).
            QCOMPARE(waitForWindow(process, MainTitle, main), main);
        }
        process.terminate();
        QVERIFY(endedCleanly(process));
        QVERIFY(QFile::exists(program.filePath(QStringLiteral("QUORVID.INI"))));
    }

    void refusedFilesAreLoggedWithTheirCause_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::newRow("default") << QString();
        QTest::newRow("debug on") << QStringLiteral("quorvid.*.debug=true");
    }
    void refusedFilesAreLoggedWithTheirCause()
    {
        // A picture that is none, a file that is gone and a picture that is
        // none under a Shift-JIS name, played quietly: standard error names
        // each as the program shows it (the Shift-JIS name read as such,
        // never its raw bytes) with why it was refused, at warning level
        // whatever the rules; the loader's own trace shows only when the
        // rules ask for debug.
        QFETCH(QString, rules);
        ProgramCopy program;
        QVERIFY(program.ok());
        QVERIFY(writeSettings(program, 1));
        const QString gone = media("gone.bmp");
        QVERIFY(!QFile::exists(gone));
        QTemporaryDir named;
        const testsupport::TreeRemoval clearNamed(named.path());
        const QByteArray sjisName = QFile::encodeName(named.path()) + "/\x93\xfa.bmp"; // 日.bmp in Shift-JIS
        QVERIFY(testsupport::writeBytesNamed(sjisName, "BM but not a bitmap"));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (!rules.isEmpty())
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        process.setProcessEnvironment(environment);
        program.startOnBytes(process, {QFile::encodeName(media("text.bmp")), QFile::encodeName(gone), sjisName}, {},
                             QProcess::SeparateChannels);
        QVERIFY(process.waitForStarted(5000));
        QVERIFY(endedCleanly(process));
        const QByteArray written = process.readAllStandardError();
        QVERIFY2(!written.contains("\x93\xfa"), written.constData());
        const QString errors = QString::fromUtf8(written);
        for (const QString &path : {media("text.bmp"), gone, QDir(named.path()).filePath(QStringLiteral("日.bmp"))}) {
            const QString line = QStringLiteral("quorvid.playback: cannot show ") + path + QStringLiteral(" - ");
            const qsizetype at = errors.indexOf(line);
            QVERIFY2(at >= 0, qPrintable(errors));
            // A cause follows the path.
            const QString cause = errors.mid(at + line.size()).section(QLatin1Char('\n'), 0, 0);
            QVERIFY2(!cause.trimmed().isEmpty(), qPrintable(errors));
        }
        QCOMPARE(errors.contains(QStringLiteral("quorvid.imaging: picture refused")), !rules.isEmpty());
    }

    void refusedPlaySizeIsReportedOnce()
    {
        // Double size of a movie 16400 pixels wide is wider than an X11
        // window can be: one message, nothing plays or reopens underneath,
        // and OK closes the player (and so the program, started with the
        // file).
        const QString big = media("big.mkv");
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=blue:size=16400x2:rate=25", "-t", "2", "-c:v", "ffv1",
                           "-f", "matroska", big}));
        ProgramCopy program;
        QVERIFY(program.ok());
        QVERIFY(writeSettings(program, 0, 5, 1));
        QProcess process;
        program.start(process, {big});
        const QString box = waitForWindowId(process, BoxTitle);
        QVERIFY2(!box.isEmpty(), "the refusal did not show");
        // Watched for longer than the movie: a movie started underneath
        // would have ended and been opened (and refused) again, with a box
        // of its own. (A busy X server may answer a search late, so only
        // what it does list counts.)
        const bool anotherBox = pollUntil(
            [&] {
                const QStringList boxes = windowIds(process, BoxTitle);
                return std::any_of(boxes.begin(), boxes.end(), [&box](const QString &id) { return id != box; });
            },
            4000, 100);
        QVERIFY2(!anotherBox, "a second message showed");
        QVERIFY(pressKeyIn(box, QStringLiteral("Return")));
        QVERIFY(endedCleanly(process));
    }
};

QTEST_GUILESS_MAIN(UnplayableRunTest)
#include "unplayable_run_qtest.moc"
