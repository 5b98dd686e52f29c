// SPDX-License-Identifier: GPL-3.0-or-later
// CPU cost of playing a movie with the movie player component, against the
// mpv command (--vo=x11 --ao=null) on the same clip, in the same run.
//
// Makes a 10-second 640 x 480 MPEG-1 clip (moving test picture, MPEG audio)
// with ffmpeg, then, for each round,
//   - plays it with the component at its own size in a shown window, from
//     setting SourcePath to the end of playback, and takes this process's
//     CPU time (user + system, every thread) over that span;
//   - runs mpv on it and takes the CPU time of that process.
// Prints each round, the medians and their ratio (target: at most 1.5).
// The X server's own work is counted for neither.
//
// Usage: movie_cpu_bench [rounds]     (under an X server; QUORVID_MPV_AO=null)

#include "movie/MoviePlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "BenchFigure.h"

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

using benchsupport::median;

extern char **environ;

using namespace quorvid;

namespace {

double seconds(const timeval &t)
{
    return t.tv_sec + t.tv_usec / 1e6;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool makeClip(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25",
                  "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "10", "-c:v", "mpeg1video",
                  "-b:v", "2M", "-c:a", "mp2", "-b:a", "192k", "-f", "mpeg", path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

struct Run {
    double cpu = 0;
    double wall = 0;
    bool ok = false;
};

Run playWithComponent(const QString &clip)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("movie_cpu_bench"));
    auto *player = new MoviePlayer(&window);
    player->move(0, 0);
    window.resize(660, 560);
    window.show();

    QEventLoop loop;
    Run run;
    QObject::connect(player, &MoviePlayer::OpenCompleted, &loop, [&] {
        player->setRangeEndSeconds(player->LengthSeconds());
        window.resize(player->size());
        player->StartPlayback();
    });
    QObject::connect(player, &MoviePlayer::PlayStateChanged, &loop, [&](int, int state) {
        if (state == MovieStopped) {
            run.ok = true;
            loop.quit();
        }
    });
    player->setReportWanted([](MoviePlayer::ErrorCode) { return false; });
    QObject::connect(player, &MoviePlayer::PlaybackError, &loop,
                     [&](MoviePlayer::ErrorCode code, const QString &text, const QString &) {
                         std::fprintf(stderr, "error %d: %s\n", int(code), qPrintable(text));
                         loop.quit();
                     });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);

    QElapsedTimer wall;
    wall.start();
    const double cpu = processCpuSeconds();
    player->setSourcePath(clip);
    loop.exec();
    run.cpu = processCpuSeconds() - cpu;
    run.wall = wall.elapsed() / 1000.0;
    return run;
}

Run playWithMpv(const QString &clip)
{
    const QByteArray file = QFile::encodeName(clip);
    const char *argv[] = {"mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null", file.constData(), nullptr};
    Run run;
    QElapsedTimer wall;
    wall.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "mpv", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wall = wall.elapsed() / 1000.0;
    run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mpg"));
    if (!dir.isValid() || !makeClip(clip)) {
        std::fprintf(stderr, "could not make the clip with ffmpeg\n");
        return 1;
    }

    std::vector<double> ours, theirs;
    for (int round = 1; round <= rounds; ++round) {
        const Run component = playWithComponent(clip);
        const Run mpv = playWithMpv(clip);
        if (!component.ok || !mpv.ok) {
            std::fprintf(stderr, "round %d failed (component %d, mpv %d)\n", round, component.ok, mpv.ok);
            return 1;
        }
        std::printf("round %d: component %.2f s CPU (%.2f s wall), mpv %.2f s CPU (%.2f s wall)\n", round,
                    component.cpu, component.wall, mpv.cpu, mpv.wall);
        std::fflush(stdout);
        ours.push_back(component.cpu);
        theirs.push_back(mpv.cpu);
    }
    const double ratio = median(ours) / median(theirs);
    std::printf("median CPU: component %.2f s, mpv %.2f s; ratio %.2f (target <= 1.5) %s\n", median(ours),
                median(theirs), ratio, ratio <= 1.5 ? "OK" : "OVER");
    benchsupport::printFigure("movie playback CPU time", median(ours), "s", "mpv", median(theirs), 1.5);
    return 0;
}
