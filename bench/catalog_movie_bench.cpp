// SPDX-License-Identifier: GPL-3.0-or-later
// A catalog of 50 MPEG-1 clips (10 s, 640 x 480 with an MPEG audio track,
// key frames every 12 frames, each its own colours, turning over time) at
// CatalogGrabSecond 5: the whole build, from BuildCatalog to its end,
// against ffmpegthumbnailer making a thumbnail of the same size (-s 89) at
// 00:00:05 of the same files, one clip after the other (target: at most
// 1.5 x its time), and on all the cores through xargs -P $(nproc) (no
// target: the build takes one clip at a time). Quorvid and the peers take
// turns (Quorvid before each), in `rounds` rounds (5 unless given); the
// figures are medians. Then frame accuracy, on the last build: each cell's
// thumbnail and the frames ffmpeg decodes exactly at 4, 5 and 6 s, all
// averaged down to 16 x 12; a cell passes when it is closer to the 5 s
// frame than to either neighbour.
//
// Usage: catalog_movie_bench [folder [rounds]]   (under an X server,
// QUORVID_MPV_AO=null; the clips are kept in `folder` when given, and made
// again only when missing)

#include "BenchFigure.h"
#include "CatalogBenchRun.h"

#include "platform/Fonts.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace quorvid;
using namespace catalogbench;

namespace {

constexpr int Clips = 50;
constexpr int GrabSecond = 5;
const QSize Compared(16, 12);

QStringList makeClips(const QString &folder)
{
    QStringList paths;
    for (int i = 0; i < Clips; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("clip640x480-%1.mpg").arg(i, 2, 10, QLatin1Char('0')));
        paths << path;
        if (QFileInfo(path).size() > 0)
            continue;
        // The test picture with its counter, its hues turning 36 degrees a
        // second: 4, 5 and 6 s look different. Each clip starts from a hue
        // far from the clip before it (137 degrees on), so a frame left
        // over from the last clip shows as a miss.
        const QString source = QStringLiteral("testsrc=size=640x480:rate=25:duration=10,hue=h=%1+36*t:s=1.5")
                                   .arg(i * 137 % 360);
        const QString sound = QStringLiteral("sine=frequency=%1:duration=10").arg(220 + 10 * i);
        if (!testsupport::runFfmpeg({"-f", "lavfi", "-i", source, "-f", "lavfi", "-i", sound, "-c:v", "mpeg1video",
                                     "-g", "12", "-q:v", "3", "-c:a", "mp2", "-b:a", "128k", "-f", "mpeg", path}))
            return {};
    }
    return paths;
}

// The frame ffmpeg decodes at `second` (exact: the seek decodes up to it).
QImage exactFrame(const QString &clip, int second, const QString &scratch)
{
    const QString png = QDir(scratch).filePath(QStringLiteral("frame.png"));
    if (!testsupport::runFfmpeg({"-ss", QString::number(second), "-i", clip, "-frames:v", "1", png}))
        return {};
    QImage frame(png);
    QFile::remove(png);
    return frame;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installFontSubstitutions();
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(folder);
    const QStringList clips = makeClips(folder);
    if (clips.isEmpty())
        return 1;
    std::printf("%d MPEG-1 clips of 10 s, 640 x 480 with sound, key frames every 12, in %s\n", Clips, qPrintable(folder));

    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    std::printf("%d cores to run on, %d rounds\n", availableCores(), rounds);

    QTemporaryDir scratch;
    const QString grabAt = QStringLiteral("00:00:%1").arg(GrabSecond, 2, 10, QLatin1Char('0'));
    const QString size = QStringLiteral("89");
    std::unique_ptr<CatalogWindow> last;
    bool allCells = true;
    std::vector<double> ours, once, parallel;
    readOnce(clips);
    for (int round = 0; round < rounds; ++round) {
        for (int peer = 0; peer < 2; ++peer) {
            CatalogRun run;
            run.settings.AutoStart = 0;
            run.settings.CatalogGrabSecond = GrabSecond;
            if (!runCatalogBuild(run, clips, 900000)) {
                std::fprintf(stderr, "the build did not end\n");
                return 1;
            }
            allCells = allCells && run.catalog && run.catalog->cellCount() == Clips;
            ours.push_back(run.buildSeconds);
            last.reset(run.catalog.data());
            double theirs = 0;
            if (peer == 0) {
                for (int i = 0; i < Clips && theirs >= 0; ++i) {
                    const double took = runProgramSeconds(
                        QStringLiteral("ffmpegthumbnailer"),
                        {QStringLiteral("-i"), clips[i], QStringLiteral("-o"),
                         scratch.filePath(QStringLiteral("%1.png").arg(i)), QStringLiteral("-s"), size,
                         QStringLiteral("-t"), grabAt});
                    theirs = took < 0 ? -1 : theirs + took;
                }
                once.push_back(theirs);
            } else {
                // One clip a call: its thumbnail into the scratch folder.
                theirs = runParallelSeconds(
                    QStringLiteral("sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("exec ffmpegthumbnailer -i \"$1\" -o \"$0/$(basename \"$1\").png\" -s %1 -t %2")
                         .arg(size, grabAt),
                     scratch.path()},
                    clips, 1);
                parallel.push_back(theirs);
            }
            if (theirs < 0)
                return 1;
        }
        std::printf("round %d: Quorvid %.2f %.2f s; ffmpegthumbnailer one after the other %.2f s, on all cores "
                    "%.2f s\n",
                    round + 1, ours[ours.size() - 2], ours.back(), once.back(), parallel.back());
        std::fflush(stdout);
    }
    const double build = median(ours);
    std::printf("catalog build at CatalogGrabSecond %d (CatalogDrawWait %d ms): median %.2f s (%.0f ms a clip), "
                "every clip its cell: %s\n",
                GrabSecond, int(Settings().CatalogDrawWait), build, build * 1000 / Clips, verdict(allCells));
    const QByteArray parallelName =
        QStringLiteral("xargs -P %1 ffmpegthumbnailer -s 89").arg(availableCores()).toUtf8();
    const char *job = "catalog of 50 clips of 640 x 480 with sound";
    benchsupport::printFigure(job, build, "s", "ffmpegthumbnailer -s 89, one after the other", median(once), 1.5);
    benchsupport::printFigure(job, build, "s", parallelName.constData(), median(parallel));
    const bool met = targetMet(build, median(once), 1.5);

    int passed = 0;
    const int cells = last ? last->cellCount() : 0;
    for (int i = 0; i < Clips && i < cells; ++i) {
        const QImage cell = boxFiltered(last->cellAt(i)->thumbnail, Compared);
        double distance[3];
        for (int k = 0; k < 3; ++k) {
            const QImage frame = exactFrame(clips[i], GrabSecond - 1 + k, scratch.path());
            if (frame.isNull())
                return 1;
            distance[k] = squaredDifference(cell, boxFiltered(frame, Compared));
        }
        const bool pass = distance[1] < distance[0] && distance[1] < distance[2];
        passed += pass;
        if (!pass)
            std::printf("  %s: distance to 4 s %.0f, 5 s %.0f, 6 s %.0f\n", qPrintable(QFileInfo(clips[i]).fileName()),
                        distance[0], distance[1], distance[2]);
    }
    std::printf("frame accuracy: %d of %d cells closest to the %d s frame: %s\n", passed, Clips, GrabSecond,
                verdict(passed == Clips));
    std::printf("catalog_movie_bench: %s\n", verdict(met && allCells && passed == Clips));
    return met && allCells && passed == Clips ? 0 : 2;
}
