// SPDX-License-Identifier: GPL-3.0-or-later
// Resident memory of the movie player component over many opened files.
//
// Makes small files with ffmpeg (an MPEG-1 movie with sound, a 640 x 480
// MPEG-1 movie, a WAV sound) and a text file named .mpg, then
//   1. opens and closes them in turn 1,000 times on one component, each
//      open waited for (OpenCompleted or PlaybackError), the first frame
//      shown, then SourcePath set to "";
//   2. creates a component, opens one movie and destroys the component,
//      100 times (a libmpv core each time); a leak there grows linearly,
//      the allocator's per-thread arenas level off.
// Resident memory is read after a warm-up of 200 files (the allocator and
// libmpv's caches settle) and every 250 files;
// the growth over phase 1 has a target below 20 MB.
//
// Usage: movie_memory_bench [files [components]]   (under an X server; QUORVID_MPV_AO=null)

#include "movie/MoviePlayer.h"

#include "ResidentMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace quorvid;

namespace {

double residentMegabytes()
{
    return benchsupport::residentKiB() / 1024.0;
}

bool ffmpeg(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

// Opens `file` and waits for the outcome; true when it opened.
bool openAndWait(MoviePlayer *player, const QString &file)
{
    QEventLoop loop;
    bool opened = false;
    auto a = QObject::connect(player, &MoviePlayer::OpenCompleted, &loop, [&] {
        opened = true;
        loop.quit();
    });
    player->setReportWanted([](MoviePlayer::ErrorCode) { return false; });
    auto b = QObject::connect(player, &MoviePlayer::PlaybackError, &loop, [&] { loop.quit(); });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    player->setSourcePath(file);
    loop.exec();
    QObject::disconnect(a);
    QObject::disconnect(b);
    return opened;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int components = argc > 2 ? std::max(1, atoi(argv[2])) : 100;
    constexpr int WarmUp = 200;

    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.mpg"));
    const QString large = dir.filePath(QStringLiteral("large.mpg"));
    const QString sound = dir.filePath(QStringLiteral("sound.wav"));
    const QString text = dir.filePath(QStringLiteral("text.mpg"));
    bool made = dir.isValid()
                && ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine", "-t", "1",
                           "-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg", small})
                && ffmpeg({"-f", "lavfi", "-i", "testsrc=size=640x480:rate=25", "-t", "1", "-c:v", "mpeg1video",
                           "-f", "mpeg", large})
                && ffmpeg({"-f", "lavfi", "-i", "sine", "-t", "1", "-c:a", "pcm_s16le", sound});
    QFile textFile(text);
    made = made && textFile.open(QIODevice::WriteOnly) && textFile.write("not a movie\r\n") > 0;
    textFile.close();
    if (!made) {
        std::fprintf(stderr, "could not make the files\n");
        return 1;
    }
    const QString cycle[] = {small, large, sound, text};

    QWidget window;
    auto *player = new MoviePlayer(&window);
    window.resize(700, 600);
    window.show();

    QCoreApplication::processEvents();
    const double beforeAll = residentMegabytes();
    int opened = 0;
    for (int i = 0; i < WarmUp; ++i) {
        opened += openAndWait(player, cycle[i % 4]);
        player->setSourcePath(QString());
    }
    QCoreApplication::processEvents();
    const double start = residentMegabytes();
    QElapsedTimer timer;
    timer.start();
    opened = 0;
    QList<QPair<int, double>> checkpoints;
    for (int i = 0; i < files; ++i) {
        opened += openAndWait(player, cycle[i % 4]);
        player->setSourcePath(QString());
        if ((i + 1) % 250 == 0)
            checkpoints.append({i + 1, residentMegabytes()});
    }
    QCoreApplication::processEvents();
    const double afterFiles = residentMegabytes();
    const double perOpen = timer.elapsed() / double(files);
    delete player;

    std::printf("files: %d opened and closed (%d opened, %d errors), %.1f ms each\n", files, opened, files - opened,
                perOpen);
    std::printf("resident memory: %.1f MB before the first file;", beforeAll);
    for (const auto &[count, megabytes] : checkpoints)
        std::printf(" %.1f MB after %d,", megabytes, count);
    std::printf("\n");
    std::printf("resident memory: %.1f MB after %d files of warm-up, %.1f MB after %d more: growth %.1f MB "
                "(target < 20 MB) %s\n",
                start, WarmUp, afterFiles, files, afterFiles - start, afterFiles - start < 20 ? "OK" : "OVER");
    std::fflush(stdout);

    const double beforeComponents = residentMegabytes();
    double afterHalf = 0;
    for (int i = 0; i < components; ++i) {
        if (i == components / 2)
            afterHalf = residentMegabytes();
        auto *component = new MoviePlayer(&window);
        component->show();
        openAndWait(component, small);
        delete component;
        QCoreApplication::processEvents();
    }
    const double afterComponents = residentMegabytes();
    std::printf("components: %d created, opened a movie, destroyed: %.1f MB -> %.1f MB (%.1f MB half-way), "
                "growth %.1f MB\n",
                components, beforeComponents, afterComponents, afterHalf, afterComponents - beforeComponents);
    return 0;
}
