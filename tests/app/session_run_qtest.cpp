// SPDX-License-Identifier: GPL-3.0-or-later
// The built program on the displays and fonts a user's session may give
// it: no display at all, a Wayland display beside an X one, no font that
// covers Japanese.

#include "core/Version.h"
#include "platform/Fonts.h"
#include "support/ProgramUnderTest.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace programtest;

namespace {

// The main window is recognised by this title, which must match to the letter. The version is
// joined on by literal concatenation at compile time.
const QString MainTitle = QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION);

// What the program said on standard error, without the toolkit's note on
// a missing runtime folder (a matter of the test machine's session).
QByteArray errorLines(QProcess &process)
{
    // Reading drains the process's error channel, so a second call returns only what arrived
    // since. Each kept line gets its newline back and blank ones are dropped, so an expected text
    // has to end in a newline: "a\n\nb\n" becomes "a\nb\n".
    QByteArray kept;
    for (const QByteArray &line : process.readAllStandardError().split('\n')) {
        if (!line.isEmpty() && !line.startsWith("QStandardPaths:"))
            kept += line + '\n';
    }
    return kept;
}

// A listening socket at `path` that nobody serves.
int listenAt(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The name has to be shorter than sun_path, not equal to it: the zeroed address then keeps a
    // NUL after the copied bytes.
    if (fd < 0 || name.size() >= static_cast<int>(sizeof address.sun_path))
        return -1;
    std::copy(name.begin(), name.end(), address.sun_path);
    // bind creates the socket file, and fails if the path already exists. After listen the kernel
    // lets a client connect although accept is never called, so the client gets a connection but
    // no reply.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and has to keep it open for as long as the socket should take
    // connections.
    return fd;
}

} // namespace

// The tests share one program copy and one runtime folder, and differ in the environment they give
// the process. The socket is opened once before the first test and stays open until the last has
// run.
class SessionRunTest : public QObject {
    Q_OBJECT

    ProgramCopy program_;
    QTemporaryDir runtime_; // XDG_RUNTIME_DIR with a Wayland socket in it
    // -1 means no socket is open, which cleanupTestCase checks before closing.
    int wayland_ = -1;

    // Removal comes before insertion, so a name may stand in both lists: with DISPLAY unset and
    // then set to ":4711", the process sees ":4711" and not the test's own display.
    // QT_QPA_PLATFORM is dropped each time, so a platform chosen for the test run reaches the
    // program only if `set` names it.
    QProcessEnvironment environment(const QStringList &unset, const QList<QPair<QString, QString>> &set) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const QString &name : unset)
            env.remove(name);
        for (const auto &[name, value] : set)
            env.insert(name, value);
        return env;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(program_.ok());
        QVERIFY(runtime_.isValid());
        // A socket where a Wayland compositor would have one, that answers
        // nobody: a program that took it would not start.
        wayland_ = listenAt(runtime_.filePath(QStringLiteral("wayland-test")));
        QVERIFY(wayland_ >= 0);
    }

    void cleanupTestCase()
    {
        if (wayland_ >= 0)
            ::close(wayland_);
    }

    void withoutADisplayItSaysSoAndEnds_data()
    {
        // An empty display, wayland or platform means that the variable is absent, not that it is
        // set to an empty text.
        QTest::addColumn<QStringList>("unset");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QByteArray>("line");
        const QStringList both{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY")};
        QTest::newRow("neither display")
            << both << QString() << QString() << QString()
            << QByteArray("quorvid: 表示するディスプレイがありません（DISPLAY も WAYLAND_DISPLAY もありません）。\n");
        // The runtime folder holds only "wayland-test", so this name leads to no socket.
        QTest::newRow("a Wayland display that is not there")
            << both << QString() << QStringLiteral("wayland-none") << QString()
            << QByteArray("quorvid: Wayland のディスプレイ「wayland-none」がありません。\n");
        QTest::newRow("an X display nobody serves")
            << both << QStringLiteral(":4711") << QString() << QString()
            << QByteArray("quorvid: X のディスプレイ「:4711」に接続できません。\n");
        // Here the platform is given but DISPLAY is absent, hence the empty name between the
        // brackets of the expected line.
        QTest::newRow("the user's platform, and no display for it")
            << both << QString() << QString() << QStringLiteral("xcb")
            << QByteArray("quorvid: X のディスプレイ「」に接続できません。\n");
    }

    void withoutADisplayItSaysSoAndEnds()
    {
        QFETCH(QStringList, unset);
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QString, platform);
        QFETCH(QByteArray, line);
        QList<QPair<QString, QString>> set{{QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path()}};
        if (!display.isEmpty())
            set.append({QStringLiteral("DISPLAY"), display});
        if (!wayland.isEmpty())
            set.append({QStringLiteral("WAYLAND_DISPLAY"), wayland});
        if (!platform.isEmpty())
            set.append({QStringLiteral("QT_QPA_PLATFORM"), platform});
        QProcess process;
        process.setProcessEnvironment(environment(unset, set));
        process.start(program_.binary(), {QStringLiteral(QUORVID_FIXTURES "/pictures/shapes.wmf")});
        QVERIFY(process.waitForFinished(30000));
        // A crash would also end the process, so the normal exit is checked before the code 2 is
        // given any meaning.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(errorLines(process), line);
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }

    void withAWaylandDisplayBesideTheXDisplayItRunsOnX()
    {
        // The Wayland socket answers nobody: the program shows its window
        // only when it runs on the X display.
        QProcess process;
        // Nothing is unset, so DISPLAY comes through from the test's own environment, and both
        // displays are on offer.
        process.setProcessEnvironment(environment(
            {}, {{QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path()}, {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-test")},
             {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")}}));
        process.setWorkingDirectory(program_.folder());
        process.start(program_.binary());
        QVERIFY(process.waitForStarted());
        const QString id = waitForWindowId(process, MainTitle);
        QVERIFY2(!id.isEmpty(), errorLines(process).constData());
        QVERIFY(requestClose(id));
        QVERIFY(endedCleanly(process));
        QCOMPARE(errorLines(process), QByteArray());
    }

    void withoutAJapaneseFontItSaysWhichToInstallAndStarts()
    {
        // A font configuration that knows one Latin font folder alone.
        QTemporaryDir fonts;
        // FONTCONFIG_FILE takes the place of the system's configuration, so fonts installed
        // elsewhere stay unseen. The cache goes to the temporary folder, apart from the user's
        // own.
        const QByteArray config = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                                  "<dir>/usr/share/fonts/truetype/dejavu</dir>\n<cachedir>" +
                                  QFile::encodeName(fonts.path()) + "</cachedir>\n</fontconfig>\n";
        QVERIFY(testsupport::writeFile(fonts.filePath(QStringLiteral("fonts.conf")), config));
        QProcess process;
        process.setProcessEnvironment(
            environment({}, {{QStringLiteral("FONTCONFIG_FILE"), fonts.filePath(QStringLiteral("fonts.conf"))}}));
        process.setWorkingDirectory(program_.folder());
        process.start(program_.binary());
        QVERIFY(process.waitForStarted());
        const QString id = waitForWindowId(process, MainTitle);
        QVERIFY(!id.isEmpty());
        QVERIFY(requestClose(id));
        QVERIFY(endedCleanly(process));
        // The line has to be the whole error output, and the window has already been found above:
        // the missing font is reported but does not stop the start.
        QCOMPARE(errorLines(process), QByteArray(quorvid::NoJapaneseFontLine));
    }
};

QTEST_MAIN(SessionRunTest)
#include "session_run_qtest.moc"
