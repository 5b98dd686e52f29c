// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up benchmark: how long Quorvid takes to put its main window on the
// screen, against a bare Qt window (bench/startup_bare_window.cpp) started
// the same way, in the same run.
//
// Each start is timed from just before the process is spawned to the X
// server's MapNotify of the window (this program listens on the root
// window), under the X server of $DISPLAY (run it under Xvfb). The two
// programs start in turn, `rounds` times each (11 unless given) after one
// start each to warm the caches; the medians are compared. Quorvid runs as
// a copy in a fresh folder (a first start: no QUORVID.INI) and is killed
// once its window is mapped, so it writes nothing. With
// QUORVID_STARTUP_TIMING set it prints its own marks, from which the
// breakdown of where its start-up goes is taken.
//
// Target: Quorvid's main window within 2.5 times the bare window's time.
// Usage: startup_bench [rounds]     (exit status 1 when the target is missed)

#include "app/MainWindowTexts.h"

#include "BenchFigure.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

using benchsupport::median;

extern char **environ;

namespace {

constexpr double TargetRatio = 2.5;
constexpr int MapTimeoutMs = 20000;

long long nowNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class XWatch {
public:
    bool open()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (!connection_ || xcb_connection_has_error(connection_))
            return false;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        netWmName_ = atom("_NET_WM_NAME");
        xcb_flush(connection_);
        return true;
    }
    ~XWatch()
    {
        if (connection_)
            xcb_disconnect(connection_);
    }

    // Drops the events of earlier starts.
    void discardPending()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection_))
            free(event);
    }

    // The time a top-level window titled `title` was mapped; none on time-out.
    std::optional<long long> waitForMap(const QByteArray &title)
    {
        const long long deadline = nowNs() + MapTimeoutMs * 1000000LL;
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                const long long at = nowNs();
                const bool map = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = map ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
                free(event);
                if (map && titleOf(window) == title)
                    return at;
            }
            const long long left = (deadline - nowNs()) / 1000000LL;
            if (left <= 0 || xcb_connection_has_error(connection_))
                return std::nullopt;
            pollfd fd {xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left));
        }
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    }

    QByteArray titleOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, netWmName_, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        QByteArray title;
        if (reply) {
            title = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
            free(reply);
        }
        return title;
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
};

struct Start {
    bool ok = false;
    long long spawnNs = 0;
    long long mapNs = 0;
    QMap<QString, long long> marks; // the program's own marks, if any
};

// Waits (up to 5 s) until `file` holds the line a program writes after its
// marks, so that killing it cuts none off.
void waitForLastMark(const QString &file)
{
    for (int i = 0; i < 500; ++i) {
        QFile marks(file);
        if (marks.open(QIODevice::ReadOnly) && marks.readAll().contains("quorvid-startup main window shown "))
            return;
        usleep(10000);
    }
}

Start startOnce(XWatch &x, const QString &program, const QByteArray &title, const QString &errFile, bool marked)
{
    Start start;
    x.discardPending();
    std::vector<QByteArray> env;
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    env.emplace_back("QUORVID_STARTUP_TIMING=1");
    env.emplace_back("QT_QPA_PLATFORM=xcb");
    std::vector<char *> envp;
    for (QByteArray &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const QByteArray path = QFile::encodeName(program);
    const QByteArray err = QFile::encodeName(errFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};
    pid_t pid = 0;
    start.spawnNs = nowNs();
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", path.constData(), std::strerror(spawned));
        return start;
    }
    const std::optional<long long> mapped = x.waitForMap(title);
    if (mapped && marked)
        waitForLastMark(errFile);
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!mapped) {
        std::fprintf(stderr, "%s: no window \"%s\" within %d ms\n", path.constData(), title.constData(),
                     MapTimeoutMs);
        return start;
    }
    start.ok = true;
    start.mapNs = *mapped;
    QFile marks(errFile);
    if (marks.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : marks.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() >= 3 && parts.first() == "quorvid-startup")
                start.marks.insert(QString::fromUtf8(parts.mid(1, parts.size() - 2).join(' ')),
                                   parts.last().toLongLong());
        }
    }
    return start;
}

// The steps of Quorvid's start-up, between its marks (src/app).
struct Step {
    const char *from; // "" for the spawn
    const char *to;   // "" for the window's map
    const char *what;
};
constexpr Step Steps[] = {
    {"", "main", "process start, loading and linking libraries"},
    {"main", "application", "QApplication (display, platform plugin; font files read beside it)"},
    {"application", "fonts", "rest of the font files, font substitutions"},
    {"fonts", "translations", "toolkit translations"},
    {"translations", "splash built", "splash window built (first fonts)"},
    {"splash built", "splash on screen", "until the splash is on the screen"},
    {"splash on screen", "main window built", "building the main window"},
    {"main window built", "settings read", "layout and settings files"},
    {"settings read", "main window shown", "lists filled, main window shown"},
    {"main window shown", "", "until the main window is mapped"},
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString bare = bin + QStringLiteral("/startup_bare_window");
    QTemporaryDir work;
    const QString quorvid = work.filePath(QStringLiteral("quorvid"));
    if (!work.isValid() || !QFile::copy(bin + QStringLiteral("/quorvid"), quorvid)
        || !QFile::setPermissions(quorvid, QFile::permissions(bin + QStringLiteral("/quorvid")))
        || !QFileInfo(bare).isExecutable()) {
        std::fprintf(stderr, "startup_bench: needs quorvid and startup_bare_window beside it\n");
        return 2;
    }
    XWatch x;
    if (!x.open()) {
        std::fprintf(stderr, "startup_bench: no X display (run under xvfb-run)\n");
        return 2;
    }
    const QString errFile = work.filePath(QStringLiteral("stderr.txt"));
    const QByteArray bareTitle = "startup bare window";
    const QByteArray mainTitle = quorvid::texts::MainCaption.toUtf8();

    std::vector<double> bareSeconds, mainSeconds;
    std::vector<std::vector<double>> stepSeconds(std::size(Steps));
    for (int round = -1; round < rounds; ++round) {
        const Start b = startOnce(x, bare, bareTitle, errFile, false);
        const Start q = startOnce(x, quorvid, mainTitle, errFile, true);
        if (!b.ok || !q.ok)
            return 2;
        if (round < 0)
            continue; // warming up
        bareSeconds.push_back((b.mapNs - b.spawnNs) / 1e9);
        mainSeconds.push_back((q.mapNs - q.spawnNs) / 1e9);
        for (size_t i = 0; i < std::size(Steps); ++i) {
            const auto at = [&](const char *mark, long long otherwise) {
                return *mark ? q.marks.value(QString::fromUtf8(mark), -1) : otherwise;
            };
            const long long from = at(Steps[i].from, q.spawnNs);
            const long long to = at(Steps[i].to, q.mapNs);
            if (from >= 0 && to >= 0)
                stepSeconds[i].push_back((to - from) / 1e9);
        }
    }

    const double bareMedian = median(bareSeconds);
    const double mainMedian = median(mainSeconds);
    std::printf("startup: medians of %d alternating starts each, spawn to MapNotify\n", rounds);
    std::printf("  bare Qt window        %7.3f s   (min %.3f, max %.3f)\n", bareMedian,
                *std::min_element(bareSeconds.begin(), bareSeconds.end()),
                *std::max_element(bareSeconds.begin(), bareSeconds.end()));
    std::printf("  Quorvid main window   %7.3f s   (min %.3f, max %.3f)\n", mainMedian,
                *std::min_element(mainSeconds.begin(), mainSeconds.end()),
                *std::max_element(mainSeconds.begin(), mainSeconds.end()));
    benchsupport::printFigure("start-up to the main window", mainMedian, "s", "a bare Qt window", bareMedian, 2.5);
    std::printf("Quorvid's start-up, median of each step:\n");
    for (size_t i = 0; i < std::size(Steps); ++i) {
        if (stepSeconds[i].empty())
            std::printf("  %-55s   (no mark)\n", Steps[i].what);
        else
            std::printf("  %-55s %7.4f s\n", Steps[i].what, median(stepSeconds[i]));
    }
    const double ratio = bareMedian > 0 ? mainMedian / bareMedian : 0;
    const bool met = ratio > 0 && ratio <= TargetRatio;
    std::printf("verdict: %.2f x the bare window (target <= %.1f x): %s\n", ratio, TargetRatio,
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
