// SPDX-License-Identifier: GPL-3.0-or-later
// Peak resident memory of the built program playing a list of four WMFs
// whose headers say 8000 x 8000 pixels (80 bytes each, 256 MB of pixels
// each at their own size), once at PlaySize 0 and once at PlaySize 1 (the
// shown copy doubled: 1 GB more each), with QuietErrors 1 and ImageSeconds
// 1. Each run lasts one pass over the list and on to the second item again
// (the read-ahead wrapped round), then the program gets SIGTERM.
//
// The peak is the higher of VmRSS sampled every 20 ms and the kernel's own
// high-water mark (VmHWM), both from /proc/<pid>/status. The shown and
// read-ahead pictures share one memory budget (a quarter of physical
// memory), so the peak stays below that budget plus the program's own
// memory; the figure is printed with the budget beside it.
//
// Usage (under an X server):
//   picture_memory_bench [--program PATH]   (default: the program built beside it)

#include "core/PixelBudget.h"
#include "settings/Settings.h"
#include "support/ProgramUnderTest.h"
#include "support/TestImages.h"

#include "ResidentMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace quorvid;

namespace {

constexpr int Pictures = 4;
constexpr int Side = 8000;
constexpr int SampleMs = 20;
constexpr int ItemTimeoutMs = 120000;

struct Run {
    int playSize = 0;
    bool ok = false;
    double peakMiB = 0;
    double seconds = 0;
    QString failure;
};

Run runOnce(const QString &program, const QStringList &files, int playSize)
{
    Run run;
    run.playSize = playSize;
    QTemporaryDir folder;
    const QString binary = QDir(folder.path()).filePath(QStringLiteral("quorvid"));
    Settings settings;
    settings.PlaySize = playSize;
    settings.QuietErrors = 1;
    settings.ImageSeconds = 1;
    if (!folder.isValid() || !QFile::copy(program, binary)
        || !QFile::setPermissions(binary, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || !WriteSettingsFile(folder.path(), settings)) {
        run.failure = QStringLiteral("could not set up a copy of %1").arg(program);
        return run;
    }
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(binary, files);
    if (!process.waitForStarted(5000)) {
        run.failure = QStringLiteral("the program did not start");
        return run;
    }
    const qint64 pid = process.processId();
    std::atomic<bool> stop{false};
    std::atomic<long> peak{0};
    std::thread sampler([&] {
        while (!stop.load()) {
            const long kib = long(std::max(benchsupport::statusKiB("VmRSS", pid), benchsupport::statusKiB("VmHWM", pid)));
            peak = std::max(peak.load(), kib);
            std::this_thread::sleep_for(std::chrono::milliseconds(SampleMs));
        }
    });
    // Each item's caption: its place in the list, then its path.
    const auto caption = [&files](int index) {
        return QStringLiteral("%1/%2  ").arg(index + 1, 2).arg(Pictures, 2) + files[index];
    };
    const auto reached = [&](int index) {
        return programtest::pollUntil(
            [&] { return process.state() == QProcess::Running && !programtest::windowIds(process, caption(index)).isEmpty(); },
            ItemTimeoutMs, 50);
    };
    for (int index : {0, 1, 2, 3, 0, 1}) {
        if (!reached(index)) {
            run.failure = QStringLiteral("item %1 was not reached").arg(index + 1);
            break;
        }
    }
    run.seconds = clock.nsecsElapsed() / 1e9;
    stop = true;
    sampler.join();
    process.terminate();
    if (!process.waitForFinished(20000))
        process.kill();
    run.peakMiB = peak.load() / 1024.0;
    run.ok = run.failure.isEmpty();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString program = QStringLiteral(QUORVID_BINARY);
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--program") && i + 1 < args.size()) {
            program = args[++i];
        } else {
            std::fprintf(stderr, "usage: picture_memory_bench [--program PATH]\n");
            return 2;
        }
    }
    QTemporaryDir media;
    QStringList files;
    for (int i = 0; i < Pictures; ++i) {
        const QString path = QDir(media.path()).filePath(QStringLiteral("drawing%1.wmf").arg(i + 1));
        QFile file(path);
        if (!media.isValid() || !file.open(QIODevice::WriteOnly) || file.write(testsupport::wmfOfSize(Side, Side)) != 80) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 2;
        }
        files << path;
    }
    const double budgetMiB = pixelBudgetFor(physicalMemoryBytes()) / 1048576.0;
    std::printf("picture memory: %d WMFs of %d x %d pixels (80 bytes each) in one list, %s\n"
                "memory budget for pixels here: %.0f MiB (a quarter of %.0f MiB)\n",
                Pictures, Side, Side, qPrintable(program), budgetMiB, physicalMemoryBytes() / 1048576.0);
    std::fflush(stdout);
    bool allRan = true;
    std::vector<Run> runs;
    for (int playSize : {0, 1}) {
        runs.push_back(runOnce(program, files, playSize));
        const Run &run = runs.back();
        std::printf("  PlaySize %d: peak RSS %.1f MiB over %.1f s%s%s\n", run.playSize, run.peakMiB, run.seconds,
                    run.ok ? "" : " - ", qPrintable(run.failure));
        std::fflush(stdout);
        allRan = allRan && run.ok;
    }
    std::printf("verdict: %s\n", allRan ? "every run went round the list" : "FAIL: a run did not go round the list");
    return allRan ? 0 : 1;
}
