// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DisplayPlatform.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvid {

// Chooses the toolkit's display platform from the environment, words the error for a start that
// fails, and holds back the toolkit's messages meanwhile. displayEnvironment gathers the
// variables, decideDisplay chooses from them, and noDisplayLine repeats that choice so its text
// matches. ToolkitStart installs a message handler until finished or its destructor runs; both
// work on state shared by the whole file, so only one start can be watched at a time.
DisplayDecision decideDisplay(const DisplayEnvironment &env)
{
    DisplayDecision decision;
    if (!env.platform.isEmpty())
        return decision;
    // Told which one, the toolkit tries no other when it cannot connect.
    if (!env.x11Display.isEmpty())
        decision.platform = QByteArrayLiteral("xcb");
    else if (!env.waylandDisplay.isEmpty() && env.waylandSocketFound)
        decision.platform = QByteArrayLiteral("wayland");
    else
        decision.none = true;
    return decision;
}

std::string noDisplayLine(const DisplayEnvironment &env)
{
    // With neither variable set the second message applies; a Wayland name whose socket was not
    // found gets the first, which quotes the name.
    const DisplayDecision decision = decideDisplay(env);
    if (decision.none && !env.waylandDisplay.isEmpty())
        return ("quorvid: Wayland のディスプレイ「" + env.waylandDisplay + "」がありません。\n").toStdString();
    if (decision.none)
        return "quorvid: 表示するディスプレイがありません（DISPLAY も WAYLAND_DISPLAY もありません）。\n";
    // An empty decision that is not "none" means the environment already named a platform, so that
    // name picks the message.
    const QByteArray platform = decision.platform.isEmpty() ? env.platform : decision.platform;
    QByteArray line;
    if (platform.startsWith("wayland"))
        line = "quorvid: Wayland のディスプレイ「" + env.waylandDisplay + "」に接続できません。\n";
    else if (platform.isEmpty() || platform.startsWith("xcb"))
        line = "quorvid: X のディスプレイ「" + env.x11Display + "」に接続できません。\n";
    else
        line = "quorvid: 表示の仕組み「" + platform + "」で起動できません。\n";
    return line.toStdString();
}

DisplayEnvironment displayEnvironment()
{
    DisplayEnvironment env{qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
    if (!env.waylandDisplay.isEmpty()) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // An absolute name is the path itself; "wayland-0" with the runtime directory
        // "/run/user/1000" gives "/run/user/1000/wayland-0". Without a runtime directory a
        // relative name counts as not found.
        const QByteArray socket = env.waylandDisplay.startsWith('/') ? env.waylandDisplay
                                  : runtime.isEmpty()                 ? QByteArray()
                                                                      : runtime + '/' + env.waylandDisplay;
        struct stat st {};
        // Shows only that a socket exists, not that anything answers on it; connecting can still
        // fail.
        env.waylandSocketFound = !socket.isEmpty() && ::stat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
    }
    return env;
}

namespace {

// A message of the toolkit's start, said once the start is over. The
// context's texts are the toolkit's static strings.
struct Held {
    QtMsgType type;
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString message;
};

// Kept at file level because a message handler is a plain function and cannot carry an object.
DisplayEnvironment startEnvironment;
QList<Held> held;
QtMessageHandler previousHandler = nullptr;
bool watching = false;

void holdDuringStart(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // The toolkit gives up only when it has no display to run on; its
        // own words say to reinstall, which would not help.
        const std::string line = noDisplayLine(startEnvironment);
        // Written straight to stderr, since going through the message system would lead back into
        // this handler. Messages held so far are dropped.
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        ::_exit(ExitNoDisplay);
    }
    held.append({type, context.file, context.line, context.function, context.category, message});
}

} // namespace

ToolkitStart::ToolkitStart(const DisplayEnvironment &env)
{
    startEnvironment = env;
    previousHandler = qInstallMessageHandler(holdDuringStart);
    watching = true;
}

ToolkitStart::~ToolkitStart()
{
    finished();
}

void ToolkitStart::finished()
{
    // Makes a second call harmless, as when the destructor follows an explicit call.
    if (!watching)
        return;
    watching = false;
    // Must come before the replay, or the messages would be held again instead of shown.
    qInstallMessageHandler(previousHandler);
    const QList<Held> messages = std::exchange(held, {});
    for (const Held &h : messages)
        qt_message_output(h.type, QMessageLogContext(h.file, h.line, h.function, h.category), h.message);
}

} // namespace quorvid
