// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogBenchRun.h"

#include "catalog/CatalogBuilder.h"
#include "core/NumberText.h"
#include "playback/Sequencer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sched.h>

using namespace quorvid;

namespace catalogbench {

// Showing the player window sets off the build: its sequencer asks for a catalog, the handler
// makes and starts a builder, and the builder's end quits the waiting loop. Times and failures
// land in `run`, which keeps the catalog window for the caller to examine and delete.
bool runCatalogBuild(CatalogRun &run, const QStringList &paths, int timeoutMs)
{
    bool finished = false;
    // The loop sleeps between events: a build that waits for its decodes
    // leaves the cores to them.
    QEventLoop loop;
    QElapsedTimer clock;
    run.state.runMode = RunMode::CatalogBuild;
    run.state.CurrentPath.clear();
    PlayerContext context;
    context.state = &run.state;
    context.settings = &run.settings;
    context.registeredCount = [] { return 0; };
    run.player = new PlayerWindow(context);
    const QString count = Str(qint64(paths.size()));
    // Connected before the window is shown, so a request made during show() is not missed.
    QObject::connect(&run.player->sequencer(), &Sequencer::catalogBuildRequested, run.player, [&, paths, count] {
        if (!run.catalog)
            run.catalog = new CatalogWindow(run.state);
        // The window is shown and its events handled before `atStart` runs, so a memory reading
        // taken there already includes the empty catalog.
        if (run.catalogFirst) {
            run.catalog->placeOnScreen();
            run.catalog->show();
            QCoreApplication::processEvents();
        }
        if (run.atStart)
            run.atStart();
        auto *builder = new CatalogBuilder(run.player->buildView(), run.state, run.settings, {paths, count},
                                           [&run] { return run.catalog.data(); });
        // Connected before BuildCatalog, in case the builder finishes within that call.
        QObject::connect(builder, &CatalogBuilder::finished, builder, [&, builder] {
            run.buildSeconds = clock.nsecsElapsed() / 1e9;
            run.failed = builder->failedFiles();
            finished = true;
            loop.quit();
        });
        // Started last, so making the windows and whatever `atStart` does stay out of the build
        // time.
        clock.start();
        builder->BuildCatalog();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    run.player->show();
    // A build that ended during show() has already called quit(), which does nothing to a loop not
    // yet running; exec() would then wait out the whole timeout.
    if (!finished)
        loop.exec();
    // The player window closes itself after a build without failures.
    for (int i = 0; i < 20 && run.player; ++i) {
        // processEvents() alone does not carry out deleteLater() here, so deferred deletions are
        // sent by name. The QPointer turns null once the window is gone; after 20 rounds a window
        // still open is left alone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return finished;
}

void readOnce(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            while (!file.read(1 << 20).isEmpty()) {
            }
    }
}

double runProgramSeconds(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    // waitForFinished is also false when the program could not start, so that case gives -1 too.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAll().left(2000).constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

int availableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts only permitted cores: a process held to 2 of 8 gets 2.
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

double runParallelSeconds(const QString &program, const QStringList &args, const QStringList &files, int perCall,
                          int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray names;
    // Names end in a zero byte for `xargs -0`, so spaces and newlines in them are harmless.
    for (const QString &file : files)
        names += QFile::encodeName(file) + '\0';
    QElapsedTimer clock;
    clock.start();
    // The first argument after the script becomes $0, here `perCall`; the program and its
    // arguments become "$@". With exec, the exit status is that of xargs, which is nonzero if any
    // call failed.
    process.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"),
                                                    QStringLiteral("exec xargs -0 -P \"$(nproc)\" -n \"$0\" \"$@\""),
                                                    QString::number(perCall), program}
                                            + args);
    process.write(names);
    // xargs reads names until end of input, so it would not finish while this channel stayed open.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "xargs %s failed: %s\n", qPrintable(program), process.readAll().left(2000).constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

int evenShare(int files)
{
    const int cores = availableCores();
    // Rounded up so there are no more calls than cores: 200 files on 16 cores give 13 a call, 16
    // calls. No files still give 1, as xargs rejects 0.
    return std::max(1, (files + cores - 1) / cores);
}

bool targetMet(double ours, double theirs, double target)
{
    // A peer time of 0 or below, from a failure or an empty median, never meets the target.
    return theirs > 0 && ours <= target * theirs;
}

QImage boxFiltered(const QImage &image, QSize size)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    QImage out(size, QImage::Format_RGB32);
    const int w = source.width();
    const int h = source.height();
    for (int oy = 0; oy < size.height(); ++oy) {
        const int y0 = oy * h / size.height();
        // Neighbouring boxes share their edges, so none overlap when shrinking: 10 rows into 4
        // give 0-2, 2-5, 5-7 and 7-10, ends excluded. The max keeps a box at least one row high
        // when enlarging, so `n` is never 0.
        const int y1 = std::max(y0 + 1, (oy + 1) * h / size.height());
        for (int ox = 0; ox < size.width(); ++ox) {
            const int x0 = ox * w / size.width();
            const int x1 = std::max(x0 + 1, (ox + 1) * w / size.width());
            double r = 0, g = 0, b = 0;
            for (int y = y0; y < y1; ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
                for (int x = x0; x < x1; ++x) {
                    r += qRed(line[x]);
                    g += qGreen(line[x]);
                    b += qBlue(line[x]);
                }
            }
            const double n = double(y1 - y0) * (x1 - x0);
            out.setPixel(ox, oy, qRgb(int(r / n + 0.5), int(g / n + 0.5), int(b / n + 0.5)));
        }
    }
    return out;
}

double squaredDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    // The size of `a` sets the range, so `b` must be no smaller. A pixel off by 3 in red and 4 in
    // blue adds 25; alpha is ignored.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int dr = qRed(p) - qRed(q), dg = qGreen(p) - qGreen(q), db = qBlue(p) - qBlue(q);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    return sum;
}

const char *verdict(bool met)
{
    return met ? "PASS" : "MISS";
}

} // namespace catalogbench
