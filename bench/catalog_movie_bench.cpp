// SPDX-License-Identifier: GPL-3.0-or-later
// A catalog of 50 MPEG-1 clips (10 s, 320 x 240, key frames every 12
// frames, each its own colours, turning over time) at CatalogGrabSecond 5:
// the whole build, from BuildCatalog to its end, against ffmpegthumbnailer
// taking a thumbnail at 00:00:05 of the same files in the same run
// (target: at most 1.5 x its time). Then frame accuracy: each cell's
// thumbnail and the frames ffmpeg decodes exactly at 4, 5 and 6 s, all
// averaged down to 16 x 12; a cell passes when it is closer to the 5 s
// frame than to either neighbour.
//
// Usage: catalog_movie_bench [folder]   (under an X server, QUORVID_MPV_AO=null;
// the clips are kept in `folder` when given, and made again only when missing)

#include "CatalogBenchRun.h"

#include "platform/Fonts.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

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
        const QString path = QDir(folder).filePath(QStringLiteral("clip%1.mpg").arg(i, 2, 10, QLatin1Char('0')));
        paths << path;
        if (QFileInfo(path).size() > 0)
            continue;
        // The test picture with its counter, its hues turning 36 degrees a
        // second: 4, 5 and 6 s look different. Each clip starts from a hue
        // far from the clip before it (137 degrees on), so a frame left
        // over from the last clip shows as a miss.
        const QString source = QStringLiteral("testsrc=size=320x240:rate=25:duration=10,hue=h=%1+36*t:s=1.5")
                                   .arg(i * 137 % 360);
        if (!testsupport::runFfmpeg({"-f", "lavfi", "-i", source, "-c:v", "mpeg1video", "-g", "12", "-q:v", "3",
                                     "-f", "mpeg", path}))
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
    std::printf("%d MPEG-1 clips of 10 s, 320 x 240, key frames every 12, in %s\n", Clips, qPrintable(folder));

    CatalogRun run;
    run.settings.AutoStart = 0;
    run.settings.CatalogGrabSecond = GrabSecond;
    if (!runCatalogBuild(run, clips, 900000)) {
        std::fprintf(stderr, "the build did not end\n");
        return 1;
    }
    const int cells = run.catalog ? run.catalog->cellCount() : 0;
    std::printf("catalog build at CatalogGrabSecond %d (CatalogDrawWait %d ms): %d cells of %d, %.2f s "
                "(%.0f ms a clip)\n",
                GrabSecond, int(run.settings.CatalogDrawWait), cells, Clips, run.buildSeconds,
                run.buildSeconds * 1000 / Clips);

    QTemporaryDir scratch;
    double peer = 0;
    for (int i = 0; i < Clips; ++i) {
        const double took = runProgramSeconds(
            QStringLiteral("ffmpegthumbnailer"),
            {QStringLiteral("-i"), clips[i], QStringLiteral("-o"), scratch.filePath(QStringLiteral("%1.png").arg(i)),
             QStringLiteral("-t"), QStringLiteral("00:00:%1").arg(GrabSecond, 2, 10, QLatin1Char('0'))});
        if (took < 0)
            return 1;
        peer += took;
    }
    std::printf("ffmpegthumbnailer -t 00:00:%02d: %.2f s (%.0f ms a clip)\n", GrabSecond, peer, peer * 1000 / Clips);
    const double ratio = run.buildSeconds / peer;
    std::printf("ratio %.2f (target <= 1.5): %s\n", ratio, verdict(ratio <= 1.5 && cells == Clips));

    int passed = 0;
    for (int i = 0; i < Clips && i < cells; ++i) {
        const QImage cell = boxFiltered(run.catalog->cellAt(i)->thumbnail, Compared);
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
    delete run.catalog;
    return 0;
}
