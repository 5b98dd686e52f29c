// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The built program as a user meets it, for the end-to-end tests: a copy of
// the executable in a folder of its own (so its settings files land
// there), run under the test's X server, its windows found by process and
// exact title, real message boxes answered by key and windows closed as a
// window manager's close box would.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

struct _XDisplay; // Xlib's Display

namespace programtest {

// Asks `done` every `intervalMs` (letting events run in between) until it
// answers true or `timeoutMs` have passed; its last answer. For conditions
// that cost a round-trip to the X server or another process each time.
bool pollUntil(const std::function<bool()> &done, int timeoutMs, int intervalMs = 200);

// Runs a helper command and returns what it printed ("" on failure).
QString runTool(const QString &program, const QStringList &arguments);

// What a window manager does for the close box: the window gets the
// WM_DELETE_WINDOW request (no pointer is moved, so other windows on the
// display are left alone).
bool requestClose(const QString &windowId);

// The visible windows of `process` that have a title.
QStringList visibleWindowIds(const QProcess &process);

// The visible windows of `process` whose title is exactly `title` (other
// tests may show windows of the same name meanwhile).
QStringList windowIds(const QProcess &process, const QString &title);
QString windowId(const QProcess &process, const QString &title);

// The title of a window, from the X server.
QString windowName(const QString &windowId);

// Outer rectangle of that window, from the X server.
QRect windowRect(const QProcess &process, const QString &title);

// Polls the X server (wall-clock time; each poll runs xdotool, which may be
// slow on a busy machine) until that window shows; its id, or "".
QString waitForWindowId(const QProcess &process, const QString &title, int timeoutMs = 60000);

// Polls until that window shows (at `expected`, when given).
QRect waitForWindow(const QProcess &process, const QString &title, const QRect &expected = {});

// Polls until that window shows and keeps its place between two polls
// half a second apart (a window is laid out for what it shows once it
// shows); its rectangle then, or a null one after `timeoutMs`.
QRect waitForSettledWindow(const QProcess &process, const QString &title, int timeoutMs = 30000);

// Gives the window the keyboard and presses `key` there (xdotool's key
// names: "y", "n", "Return", "Escape").
bool pressKeyIn(const QString &windowId, const QString &key);

// A left click at a point of the screen.
bool clickAt(const QPoint &point);
// A left click wherever the pointer is, and moving the pointer alone.
bool clickWhereThePointerIs();
bool movePointerTo(const QPoint &point);
// Types `text` into the window `windowId` (focused first).
bool typeIn(const QString &windowId, const QString &text);

// Types `text` into a file dialog and presses Return until the dialog has
// gone (the name box's completion list takes the first Return when it has
// opened): true once it has.
bool answerFileDialog(const QProcess &process, const QString &dialog, const QString &text);

// Clicks `button` (a place in the client area of the window titled
// `mainTitle`, whose id is `main`) until a window of the program other
// than that one opens (a file dialog, titled in the user's language): its
// id, or "". A dialog answered just before may still be going: the click
// waits until the main window is alone, and a click that comes while the
// program is still busy finds the button disabled and is made again.
QString clickForDialog(const QProcess &process, const QString &mainTitle, const QString &main, const QPoint &button);

// Puts the window above its siblings (as a window manager does when it is
// clicked), so that clicks and window images reach it and not a window
// lying over it.
bool raiseWindow(const QString &windowId);

// The window's pixels as the X server shows them (parts covered by another
// window show that window); a null image when they could not be read.
QImage windowImage(const QString &windowId);

// Ends `process` if it still runs (one a failed check left): asked first
// (SIGTERM), killed when it does not go within ten seconds.
void endIfRunning(QProcess &process);

// Waits for the program to end; true when it ended by itself with status 0.
bool endedCleanly(QProcess &process, int timeoutMs = 20000);

// Counts the title changes of one window as the X server reports them, so
// none is missed however briefly a title stays.
class TitleWatch {
public:
    explicit TitleWatch(const QString &windowId);
    ~TitleWatch();
    TitleWatch(const TitleWatch &) = delete;
    TitleWatch &operator=(const TitleWatch &) = delete;
    bool ok() const { return display_ != nullptr; }
    // The changes reported since the watch began.
    int changes();

private:
    ::_XDisplay *display_ = nullptr;
    unsigned long nameAtom_ = 0;
    int changes_ = 0;
};

// Counts the times one window was hidden (unmapped) and shown (mapped) as
// the X server reports them, so that a window hidden only for a moment is
// seen too.
class MapWatch {
public:
    explicit MapWatch(const QString &windowId);
    ~MapWatch();
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;
    bool ok() const { return display_ != nullptr; }
    int hides();
    int shows();

private:
    void readEvents();

    ::_XDisplay *display_ = nullptr;
    int hides_ = 0;
    int shows_ = 0;
};

// A folder holding a copy of the built program.
class ProgramCopy {
public:
    ProgramCopy();
    bool ok() const { return ok_ && dir_.isValid(); }
    QString folder() const { return dir_.path(); }
    QString filePath(const QString &name) const;
    QString binary() const { return binary_; }

    // The program's output goes to the test's own unless `channels` says
    // otherwise (SeparateChannels to read what it wrote).
    void start(QProcess &process, const QStringList &arguments = {}, const QString &workingFolder = {},
               QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) const;
    // Started on arguments given as the bytes the system passes, also ones
    // that are not UTF-8 (the toolkit's process start would re-encode
    // them): through a launcher script that holds them. No argument may
    // hold a single quote.
    void startOnBytes(QProcess &process, const QList<QByteArray> &arguments, const QString &workingFolder = {},
                      QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) const;

private:
    QTemporaryDir dir_;
    QString binary_;
    bool ok_ = false;
};

} // namespace programtest
