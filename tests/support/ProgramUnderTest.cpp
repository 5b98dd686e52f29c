// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramUnderTest.h"

#include <algorithm>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <X11/Xlib.h>

namespace programtest {

// Drives a separately running program through its X11 windows, as a user would: xdotool finds
// windows and sends input, xwininfo and import read them, and Xlib is used directly to close,
// raise and watch them. Window ids pass between the functions as decimal text, and an empty id
// means no window. Waits for windows go through this polling loop, which tests before it looks at
// the deadline, so even a timeout of 0 gets one try. Between tries it runs the event loop, which
// also lets a QProcess notice that its program has ended.
bool pollUntil(const std::function<bool()> &done, int timeoutMs, int intervalMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(int(qMin<qint64>(intervalMs, deadline.remainingTime())));
    }
}

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A failed or overlong run gives the same empty text as one that printed nothing. The window
    // searches rely on this: xdotool exits with an error when nothing matches, and that becomes an
    // empty list.
    if (!process.waitForFinished(15000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool requestClose(const QString &windowId)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // This is the message a window manager sends when the user closes a window. The program
    // decides what to do with it, so a true result means that the request went out, not that the
    // window is gone.
    XEvent event{};
    event.xclient.type = ClientMessage;
    // The conversion is decimal, as xdotool prints ids; a hexadecimal id with 0x would turn into
    // 0.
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

QString windowName(const QString &windowId)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), windowId}).trimmed();
}

QStringList visibleWindowIds(const QProcess &process)
{
    // --all makes a window meet both conditions, the process and the name, where xdotool would
    // otherwise accept either. The name pattern "." matches any character, so windows without a
    // name are left out.
    const QStringList ids =
        runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                            QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                            QString::number(process.processId()), QStringLiteral("--name"),
                                            QStringLiteral(".")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList trimmed;
    for (const QString &id : ids)
        trimmed << id.trimmed();
    return trimmed;
}

QStringList windowIds(const QProcess &process, const QString &title)
{
    QStringList matching;
    for (const QString &id : visibleWindowIds(process)) {
        // windowName has trimmed its answer, so the wanted title is trimmed as well, or one with a
        // blank at its end could not match.
        if (windowName(id) == title.trimmed())
            matching << id;
    }
    return matching;
}

QString windowId(const QProcess &process, const QString &title)
{
    return windowIds(process, title).value(0);
}

QRect windowRect(const QProcess &process, const QString &title)
{
    const QString id = windowId(process, title);
    if (id.isEmpty())
        return {};
    const QString out = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    // A line such as "Width:  640" gives 640, and the optional minus admits windows partly off the
    // screen. A missing line gives 0, so a window that vanished after the search yields an empty
    // rectangle, which the waits below treat as not there.
    const auto value = [&out](const char *key) {
        const QRegularExpression re(QString::fromLatin1(key) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

QString waitForWindowId(const QProcess &process, const QString &title, int timeoutMs)
{
    QString id;
    pollUntil(
        [&] {
            id = windowId(process, title);
            // An ended program cannot open the window any more, so the wait stops early. The id is
            // then empty, as after a timeout; the process state tells the two apart.
            return !id.isEmpty() || process.state() != QProcess::Running;
        },
        timeoutMs);
    return id;
}

QRect waitForWindow(const QProcess &process, const QString &title, const QRect &expected)
{
    QRect rect;
    pollUntil(
        [&] {
            rect = windowRect(process, title);
            // A null expected rectangle accepts the first valid one. After a timeout the last
            // rectangle seen is still returned, so the caller has to compare it with what it
            // wanted.
            return (rect.isValid() && (expected.isNull() || rect == expected)) ||
                   process.state() != QProcess::Running;
        },
        60000);
    return rect;
}

QRect waitForSettledWindow(const QProcess &process, const QString &title, int timeoutMs)
{
    QRect last;
    const bool settled = pollUntil(
        [&] {
            const QRect now = windowRect(process, title);
            // Two readings in a row, half a second apart, must agree. The first cannot pass,
            // because last starts out invalid. Unlike waitForWindow, a timeout gives a null
            // rectangle.
            const bool same = now.isValid() && now == last;
            last = now;
            return same;
        },
        timeoutMs, 500);
    return settled ? last : QRect();
}

bool pressKeyIn(const QString &windowId, const QString &key)
{
    QProcess focus;
    focus.start(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId});
    if (!focus.waitForFinished(5000) || focus.exitCode() != 0)
        return false;
    // The key command names no window, so the key goes to whatever has the focus. That is why the
    // focus step waits with --sync and a failure there ends the call.
    QProcess press;
    press.start(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    return press.waitForFinished(5000) && press.exitCode() == 0;
}

bool typeIn(const QString &windowId, const QString &text)
{
    QProcess focus;
    focus.start(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId});
    if (!focus.waitForFinished(5000) || focus.exitCode() != 0)
        return false;
    // A character the keyboard map lacks is typed through a key the tool
    // maps to it for the moment: a program slow to read the new map (one
    // built with the sanitizers) would see another character at 5 ms a key.
    const bool beyondAscii = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x7E; });
    QProcess type;
    // One character beyond ASCII slows the whole text. At 150 ms a key the 30 seconds below are
    // used up by about 200 characters.
    type.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                           beyondAscii ? QStringLiteral("150") : QStringLiteral("5"), text});
    return type.waitForFinished(30000) && type.exitCode() == 0;
}

bool answerFileDialog(const QProcess &process, const QString &dialog, const QString &text)
{
    if (dialog.isEmpty() || !typeIn(dialog, text))
        return false;
    const auto gone = [&] { return !visibleWindowIds(process).contains(dialog); };
    for (int press = 0; press < 3; ++press) {
        // Focusing fails when the window has already closed, so a failed press may well mean
        // success; the window list decides.
        if (!pressKeyIn(dialog, QStringLiteral("Return")))
            return gone();
        // Return is pressed again only if the dialog is still listed after 3 seconds, and at most
        // three times in all.
        if (pollUntil(gone, 3000))
            return true;
    }
    return false;
}

QString clickForDialog(const QProcess &process, const QString &mainTitle, const QString &main, const QPoint &button)
{
    // Any other window counts as the dialog below, so one left from an earlier step is given up to
    // 10 seconds to go first.
    pollUntil([&] { return visibleWindowIds(process) == QStringList{main}; }, 10000);
    QString id;
    pollUntil(
        [&] {
            // The window is measured again for each click, since it may have moved. With its
            // corner at (100, 50) and a button offset of (20, 10) the click lands at (120, 60). A
            // click that cannot be sent ends the wait with an empty id.
            if (!clickAt(windowRect(process, mainTitle).topLeft() + button))
                return true;
            // Once the program is done with what came before the click, the
            // dialog shows at once.
            pollUntil(
                [&] {
                    for (const QString &candidate : visibleWindowIds(process)) {
                        if (candidate != main)
                            id = candidate;
                    }
                    return !id.isEmpty();
                },
                3000);
            // Without a dialog the click is repeated. The inner wait has already taken 3 seconds,
            // so the outer one adds no pause of its own.
            return !id.isEmpty() || process.state() != QProcess::Running;
        },
        30000, 0);
    return id;
}

bool clickAt(const QPoint &point)
{
    // Move and click go in one xdotool run, in that order, so no second process has to start
    // between them.
    QProcess click;
    click.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                            QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    return click.waitForFinished(5000) && click.exitCode() == 0;
}

bool clickWhereThePointerIs()
{
    QProcess click;
    click.start(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    return click.waitForFinished(5000) && click.exitCode() == 0;
}

bool movePointerTo(const QPoint &point)
{
    QProcess move;
    move.start(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    return move.waitForFinished(5000) && move.exitCode() == 0;
}

bool raiseWindow(const QString &windowId)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XRaiseWindow(display, windowId.toULong());
    // Waits until the server has handled the raise before the connection closes. The window must
    // exist: Xlib's default error handler ends the calling process on a bad window id.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

QImage windowImage(const QString &windowId)
{
    // ImageMagick's import writes the PNG to its standard output here, so no temporary file is
    // needed.
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), windowId, QStringLiteral("png:-")});
    if (!import.waitForFinished(15000) || import.exitStatus() != QProcess::NormalExit || import.exitCode() != 0)
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

void endIfRunning(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // The program first gets 10 seconds to shut down by itself; kill gives it no chance to save or
    // tidy up.
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool endedCleanly(QProcess &process, int timeoutMs)
{
    // waitForFinished answers false for a process that has already ended.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(timeoutMs))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TitleWatch::TitleWatch(const QString &windowId)
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    nameAtom_ = XInternAtom(display_, "_NET_WM_NAME", False);
    // Event masks belong to a connection, so this watch has its own and takes no events from
    // others. The sync below makes the server apply the mask before the constructor returns, so
    // later changes are not missed.
    XSelectInput(display_, windowId.toULong(), PropertyChangeMask);
    XSync(display_, False);
}

TitleWatch::~TitleWatch()
{
    if (display_)
        XCloseDisplay(display_);
}

int TitleWatch::changes()
{
    if (!display_)
        return 0;
    // Brings in what the server has sent so far; False keeps the queued events, where True would
    // discard them uncounted.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        // Other properties and deletions are passed over. Each write of the name counts, even of
        // the same text, and the total runs on: two changes, then one more, read as 2 and then 3.
        if (event.type == PropertyNotify && event.xproperty.atom == nameAtom_ &&
            event.xproperty.state == PropertyNewValue)
            ++changes_;
    }
    return changes_;
}

MapWatch::MapWatch(const QString &windowId)
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    XSelectInput(display_, windowId.toULong(), StructureNotifyMask);
    XSync(display_, False);
}

MapWatch::~MapWatch()
{
    if (display_)
        XCloseDisplay(display_);
}

void MapWatch::readEvents()
{
    if (!display_)
        return;
    // Draining the queue updates both counters at once, so asking for hides first does not lose
    // the shows that arrived with them. Moves, resizes and other structure events are dropped.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == UnmapNotify)
            ++hides_;
        else if (event.type == MapNotify)
            ++shows_;
    }
}

int MapWatch::hides()
{
    readEvents();
    return hides_;
}

int MapWatch::shows()
{
    readEvents();
    return shows_;
}

ProgramCopy::ProgramCopy()
{
    binary_ = QDir(dir_.path()).filePath(QStringLiteral("quorvid"));
    // The permissions are set only after a successful copy, so ok_ is true when both steps worked
    // and the copy can be run by its owner.
    ok_ = QFile::copy(QStringLiteral(QUORVID_BINARY), binary_) &&
          QFile::setPermissions(binary_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ProgramCopy::filePath(const QString &name) const
{
    return QDir(dir_.path()).filePath(name);
}

void ProgramCopy::start(QProcess &process, const QStringList &arguments, const QString &workingFolder,
                        QProcess::ProcessChannelMode channels) const
{
    // Folder and channels take effect at the start, so they are set before it. No result is
    // returned; a caller learns from the process whether it runs.
    process.setWorkingDirectory(workingFolder.isEmpty() ? dir_.path() : workingFolder);
    process.setProcessChannelMode(channels);
    process.start(binary_, arguments);
    process.waitForStarted(5000);
}

void ProgramCopy::startOnBytes(QProcess &process, const QList<QByteArray> &arguments, const QString &workingFolder,
                               QProcess::ProcessChannelMode channels) const
{
    // QProcess takes its arguments as text, which cannot carry arbitrary bytes, so a shell script
    // holds them. exec puts the program in the shell's place under the same process id, which the
    // window search and terminate depend on.
    QByteArray script = "exec '" + QFile::encodeName(binary_) + "'";
    // Single quotes keep spaces, dollar signs and other bytes literal, so an argument must not
    // contain a single quote itself.
    for (const QByteArray &argument : arguments)
        script += " '" + argument + "'";
    script += '\n';
    const QString launcher = filePath(QStringLiteral("launch.sh"));
    QFile file(launcher);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return;
    // Closing writes out what is still buffered, so the shell reads the whole script.
    file.close();
    process.setWorkingDirectory(workingFolder.isEmpty() ? dir_.path() : workingFolder);
    process.setProcessChannelMode(channels);
    process.start(QStringLiteral("/bin/sh"), {launcher});
    process.waitForStarted(5000);
}

} // namespace programtest
