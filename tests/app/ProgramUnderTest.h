#pragma once
// The built program as a user meets it, for the end-to-end tests: a copy of
// the executable in a folder of its own (so its settings files land
// there), run under the test's X server, its windows found by process and
// exact title, real message boxes answered by key and windows closed as a
// window manager's close box would.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>

namespace programtest {

// Runs a helper command and returns what it printed ("" on failure).
inline QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What a window manager does for the close box: the window gets the
// WM_DELETE_WINDOW request (no pointer is moved, so other windows on the
// display are left alone).
inline bool requestClose(const QString &windowId)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = windowId.toULong();
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

// The visible windows of `process` whose title is exactly `title` (other
// tests may show windows of the same name meanwhile).
inline QStringList windowIds(const QProcess &process, const QString &title)
{
    const QStringList ids =
        runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                            QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                            QString::number(process.processId()), QStringLiteral("--name"),
                                            QStringLiteral(".")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList matching;
    for (const QString &id : ids) {
        if (runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id.trimmed()}).trimmed() ==
            title.trimmed())
            matching << id.trimmed();
    }
    return matching;
}

inline QString windowId(const QProcess &process, const QString &title)
{
    return windowIds(process, title).value(0);
}

// Outer rectangle of that window, from the X server.
inline QRect windowRect(const QProcess &process, const QString &title)
{
    const QString id = windowId(process, title);
    if (id.isEmpty())
        return {};
    const QString out = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto value = [&out](const char *key) {
        const QRegularExpression re(QString::fromLatin1(key) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

// Polls the X server (wall-clock time; each poll runs xdotool, which may be
// slow on a busy machine) until that window shows; its id, or "".
inline QString waitForWindowId(const QProcess &process, const QString &title, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs && process.state() == QProcess::Running) {
        const QString id = windowId(process, title);
        if (!id.isEmpty())
            return id;
        QTest::qWait(200);
    }
    return {};
}

// Polls until that window shows (at `expected`, when given).
inline QRect waitForWindow(const QProcess &process, const QString &title, const QRect &expected = {})
{
    QElapsedTimer clock;
    clock.start();
    QRect rect;
    while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
        rect = windowRect(process, title);
        if (rect.isValid() && (expected.isNull() || rect == expected))
            return rect;
        QTest::qWait(200);
    }
    return rect;
}

// Gives the window the keyboard and presses `key` there (xdotool's key
// names: "y", "n", "Return", "Escape").
inline bool pressKeyIn(const QString &windowId, const QString &key)
{
    QProcess focus;
    focus.start(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId});
    if (!focus.waitForFinished(5000) || focus.exitCode() != 0)
        return false;
    QProcess press;
    press.start(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    return press.waitForFinished(5000) && press.exitCode() == 0;
}

// A left click at a point of the screen.
inline bool clickAt(const QPoint &point)
{
    QProcess click;
    click.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                            QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    return click.waitForFinished(5000) && click.exitCode() == 0;
}

// A folder holding a copy of the built program.
class ProgramCopy {
public:
    ProgramCopy()
    {
        binary_ = QDir(dir_.path()).filePath(QStringLiteral("quorvid"));
        ok_ = QFile::copy(QStringLiteral(QUORVID_BINARY), binary_) &&
              QFile::setPermissions(binary_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool ok() const { return ok_ && dir_.isValid(); }
    QString folder() const { return dir_.path(); }
    QString filePath(const QString &name) const { return QDir(dir_.path()).filePath(name); }
    QString binary() const { return binary_; }

    void start(QProcess &process, const QStringList &arguments = {}, const QString &workingFolder = {}) const
    {
        process.setWorkingDirectory(workingFolder.isEmpty() ? dir_.path() : workingFolder);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(binary_, arguments);
        process.waitForStarted(5000);
    }

private:
    QTemporaryDir dir_;
    QString binary_;
    bool ok_ = false;
};

} // namespace programtest
