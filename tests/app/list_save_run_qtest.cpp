// SPDX-License-Identifier: GPL-3.0-or-later
// The built program saving list files (.mxd) as a user does, through its
// real dialogs and boxes: names holding a line break left out with their
// message, a save killed again and again as a user who may write the list
// but not its folder, and the stale temporaries of its settings files
// removed at start-up.

#include "support/ProgramUnderTest.h"
#include "core/Version.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace programtest;

namespace {

const QString MainTitle = QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION);

// Places in the main window's client area (twips / 15 at 96 dpi, at the
// first start's size): the centres of "読 込", "保 存" and "全 登 録".
const QPoint LoadButton(392, 20);
const QPoint SaveButton(440, 20);
const QPoint RegisterAllButton(292, 327);

// Clicks `button` and types `path` into the file dialog that opens, then
// Return; true once the dialog has gone.
bool chooseInDialog(const QProcess &process, const QString &main, const QPoint &button, const QString &path)
{
    return answerFileDialog(process, clickForDialog(process, MainTitle, main, button), path);
}

constexpr uid_t Nobody = 65534;

bool giveTo(const QString &path, uid_t user, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    return ::chown(native.constData(), user, user) == 0 && ::chmod(native.constData(), mode) == 0;
}

} // namespace

class ListSaveRunTest : public QObject {
    Q_OBJECT

private slots:
    void namesWithALineBreakAreLeftOutAndNamedInTheRealBox()
    {
        ProgramCopy copy;
        QVERIFY(copy.ok());
        QTemporaryDir media;
        const QString folder = QDir(media.path()).canonicalPath();
        for (const char *name : {"a.jpg", "new\nline.jpg", "cr\rname.jpg"})
            QVERIFY(testsupport::writeFile(QDir(folder).filePath(QString::fromUtf8(name)), {}));
        QProcess program;
        copy.start(program, {}, folder);
        const QString main = waitForWindowId(program, MainTitle);
        QVERIFY(!main.isEmpty());
        QVERIFY(clickAt(windowRect(program, MainTitle).topLeft() + RegisterAllButton));
        const QString target = QDir(folder).filePath(QStringLiteral("saved.mxd"));
        QVERIFY(chooseInDialog(program, main, SaveButton, target));
        const QString box = waitForWindowId(program, QStringLiteral("Ｑｕｏｒｖｉｄ"), 20000);
        QVERIFY2(!box.isEmpty(), "no message naming the names left out");
        // The others are written before the box shows.
        QCOMPARE(testsupport::readFile(target), (QDir(folder).filePath(QStringLiteral("a.jpg")) + "\r\n").toUtf8());
        QVERIFY(pressKeyIn(box, QStringLiteral("Return")));
        QVERIFY(pollUntil([&] { return windowIds(program, QStringLiteral("Ｑｕｏｒｖｉｄ")).isEmpty(); }, 10000));
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(endedCleanly(program));
    }

    // As a user who may write the list file but not its folder, an 8 MB
    // list saved over it through the real dialogs, the program killed at a
    // random moment after the overwrite question is answered (at once when
    // the file starts to change): after each kill the file holds its old
    // bytes or the whole new list, never part of it.
    void aSaveKilledAsAUserWithoutFolderRightsNeverLeavesAPartialList()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run the program as another user (setpriv)");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv is not installed");

        ProgramCopy copy;
        QVERIFY(copy.ok());
        QVERIFY(giveTo(copy.folder(), 0, 0755));
        QVERIFY(giveTo(copy.binary(), 0, 0755));
        // Nobody's home, configuration (the program's folder, as it may
        // not write its own) and runtime folders, and a copy of the X
        // server's key.
        QTemporaryDir home;
        QVERIFY(giveTo(home.path(), Nobody, 0700));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"config", "runtime"}) {
            QVERIFY(QDir(home.path()).mkdir(QString::fromLatin1(name)));
            QVERIFY(giveTo(QDir(home.path()).filePath(QString::fromLatin1(name)), Nobody, 0700));
        }
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home.path()).filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(home.path()).filePath(QStringLiteral("runtime")));
        const QString xauthority = qEnvironmentVariable("XAUTHORITY");
        if (!xauthority.isEmpty()) {
            const QString key = QDir(home.path()).filePath(QStringLiteral("Xauthority"));
            QVERIFY(QFile::copy(xauthority, key));
            QVERIFY(giveTo(key, Nobody, 0600));
            environment.insert(QStringLiteral("XAUTHORITY"), key);
        }

        // The lists' folder is root's (0755); the list saved over is nobody's.
        QTemporaryDir lists;
        QVERIFY(giveTo(lists.path(), 0, 0755));
        const QString source = QDir(lists.path()).filePath(QStringLiteral("source.mxd"));
        const QString target = QDir(lists.path()).filePath(QStringLiteral("list.mxd"));
        QByteArray whole;
        for (int i = 0; i < 2000; ++i)
            whole += "/m/" + QByteArray::number(i) + '/' + QByteArray(4200, 'x') + ".jpg\r\n";
        QVERIFY(whole.size() > 8 * 1000 * 1000);
        QVERIFY(testsupport::writeFile(source, whole));
        QVERIFY(giveTo(source, 0, 0644));
        const QByteArray old("/m/old.jpg\r\n/m/older.jpg\r\n");

        int untouched = 0;
        for (int run = 0; run < 20; ++run) {
            QVERIFY(testsupport::writeFile(target, old));
            QVERIFY(giveTo(target, Nobody, 0644));
            struct stat before;
            QVERIFY(::stat(QFile::encodeName(target).constData(), &before) == 0);

            QProcess program;
            program.setProcessEnvironment(environment);
            program.setWorkingDirectory(lists.path());
            program.setProcessChannelMode(QProcess::ForwardedChannels);
            program.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                    QStringLiteral("--clear-groups"), copy.binary()});
            QVERIFY(program.waitForStarted(5000));
            const QString main = waitForWindowId(program, MainTitle);
            QVERIFY2(!main.isEmpty(), "the program did not show its window as nobody");
            QVERIFY(chooseInDialog(program, main, LoadButton, source));
            QVERIFY(chooseInDialog(program, main, SaveButton, target));
            const QString question = waitForWindowId(program, QStringLiteral("上書き確認"), 20000);
            QVERIFY(!question.isEmpty());

            // Yes (the default button) without waiting for the key to go,
            // so that the watch below runs while the program saves.
            QProcess focus;
            focus.start(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
            QVERIFY(focus.waitForFinished(5000));
            QProcess yes;
            yes.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
            const qint64 killAfterMs = QRandomGenerator::global()->bounded(400);
            QElapsedTimer since;
            since.start();
            bool changed = false;
            while (!changed && since.elapsed() < killAfterMs) {
                struct stat now;
                changed = ::stat(QFile::encodeName(target).constData(), &now) == 0 &&
                          (now.st_size != before.st_size || now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                           now.st_mtim.tv_nsec != before.st_mtim.tv_nsec || now.st_ino != before.st_ino);
            }
            program.kill();
            QVERIFY(program.waitForFinished(10000));
            yes.waitForFinished(5000);

            const QByteArray after = testsupport::readFile(target);
            QVERIFY2(after == old || after == whole,
                     qPrintable(QStringLiteral("run %1: a list of %2 bytes after the kill").arg(run).arg(after.size())));
            if (after == old)
                ++untouched;
        }
        qInfo("%d of 20 kills found the old list", untouched);
        // No temporary file could be made beside it, and none was.
        QCOMPARE(QDir(lists.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"list.mxd", "source.mxd"}));
    }

    void staleTemporariesOfTheSettingsFilesGoAtStartUp()
    {
        ProgramCopy copy;
        QVERIFY(copy.ok());
        const struct {
            const char *name;
            int seconds; // how long ago it was modified
            bool removed;
        } planted[] = {
            {"QUORVID.INI.a1B2c3", 3600, true},
            {"QUORVID.CSF.Zz9Yy8", 120, true},
            {"QUORVID.INI.young1", 0, false},
            {"QUORVID.INI.abcdefg", 3600, false},
            {"notes.txt", 3600, false},
        };
        for (const auto &p : planted) {
            const QString path = copy.filePath(QString::fromLatin1(p.name));
            QVERIFY(testsupport::writeFile(path, "1\r\n"));
            QVERIFY(testsupport::setFileAge(path, p.seconds));
        }
        QVERIFY(QDir(copy.folder()).mkdir(QStringLiteral("QUORVID.CSF.folder")));
        QVERIFY(testsupport::setFileAge(copy.filePath(QStringLiteral("QUORVID.CSF.folder")), 3600));
        QVERIFY(QFile::link(copy.filePath(QStringLiteral("notes.txt")), copy.filePath(QStringLiteral("QUORVID.INI.link01"))));
        QVERIFY(testsupport::setFileAge(copy.filePath(QStringLiteral("QUORVID.INI.link01")), 3600));

        QProcess program;
        copy.start(program, {}, copy.folder());
        QVERIFY(!waitForWindowId(program, MainTitle).isEmpty());
        for (const auto &p : planted)
            QVERIFY2(QFileInfo::exists(copy.filePath(QString::fromLatin1(p.name))) != p.removed, p.name);
        QVERIFY(QFileInfo(copy.filePath(QStringLiteral("QUORVID.CSF.folder"))).isDir());
        QVERIFY(QFileInfo(copy.filePath(QStringLiteral("QUORVID.INI.link01"))).isSymLink());
        program.terminate();
        QVERIFY(endedCleanly(program));
    }
};

QTEST_GUILESS_MAIN(ListSaveRunTest)
#include "list_save_run_qtest.moc"
