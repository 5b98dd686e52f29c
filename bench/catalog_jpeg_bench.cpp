// SPDX-License-Identifier: GPL-3.0-or-later
// A catalog of 200 JPEG photos of 4000 x 3000 (12 megapixels, quality 90):
// the whole build, from BuildCatalog to its end, against the same 200
// files made into the same 89 x 81 thumbnails, or decoded as small, by
//   - djpeg -scale 1/8 (to /dev/null) on all the cores, one file a call
//     through xargs -P $(nproc): what the decode alone can do here;
//     target: at most 1.5 x its time;
//   - vipsthumbnail -s 89x81! on all the cores, through xargs -P $(nproc),
//     the files shared evenly among the calls; target: at most 1.0 x;
//   - vipsthumbnail -s 89x81! once over all the files (no target).
// Quorvid's build and the peers take turns (Quorvid before each peer), in
// `rounds` rounds (5 unless given); the figures are medians.
//
// The photos are painted once (soft gradients, shapes and grain, each file
// its own) and written with the program's own JPEG writer.
//
// Usage: catalog_jpeg_bench [folder [rounds]]   (under an X server; the
// photos are kept in `folder` when given, and made again only when missing)

#include "BenchFigure.h"
#include "CatalogBenchRun.h"

#include "catalog/CatalogBuildRules.h"
#include "imaging/ImagingKit.h"
#include "platform/Fonts.h"
#include "playback/Preloader.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <cstdio>

using namespace quorvid;
using namespace catalogbench;

namespace {

constexpr int Photos = 200;
constexpr int PhotoWidth = 4000;
constexpr int PhotoHeight = 3000;
constexpr int PhotoQuality = 90;

QImage paintPhoto(int seed)
{
    QRandomGenerator random(quint32(seed) * 7919u + 17u);
    const auto colour = [&random] { return QColor(random.bounded(256), random.bounded(256), random.bounded(256)); };
    QImage image(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, random.bounded(PhotoWidth), PhotoHeight);
    sky.setColorAt(0, colour());
    sky.setColorAt(0.6, colour());
    sky.setColorAt(1, colour());
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        const QPointF centre(random.bounded(PhotoWidth), random.bounded(PhotoHeight));
        const double radius = 150 + random.bounded(900);
        QRadialGradient blob(centre, radius);
        QColor inner = colour();
        QColor outer = inner;
        outer.setAlpha(0);
        blob.setColorAt(0, inner);
        blob.setColorAt(1, outer);
        p.setBrush(blob);
        p.drawEllipse(centre, radius, radius * (0.5 + random.bounded(1.0)));
    }
    p.end();
    // Sensor grain: a few levels up and down, so the file is a photo's size.
    quint32 state = quint32(seed) * 2654435761u + 1u;
    for (int y = 0; y < PhotoHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < PhotoWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int d = int(state % 13) - 6;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
    return image;
}

// The photos in `folder`, painted where missing; empty on a failure.
QStringList makePhotos(const QString &folder)
{
    QStringList paths;
    for (int i = 0; i < Photos; ++i)
        paths << QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    std::atomic<bool> ok = true;
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    for (int i = 0; i < Photos; ++i) {
        if (QFileInfo(paths[i]).size() > 0)
            continue;
        pool.start([&ok, &paths, i] {
            QString error;
            if (!writeJpeg(paintPhoto(i), paths[i], PhotoQuality, JpegColour::Colour, &error)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(paths[i]), qPrintable(error));
                ok = false;
            }
        });
    }
    pool.waitForDone();
    return ok ? paths : QStringList();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installFontSubstitutions();
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(folder);
    std::printf("painting %d photos of %d x %d at quality %d in %s\n", Photos, PhotoWidth, PhotoHeight,
                PhotoQuality, qPrintable(folder));
    std::fflush(stdout);
    const QStringList photos = makePhotos(folder);
    if (photos.isEmpty())
        return 1;
    qint64 bytes = 0;
    for (const QString &path : photos)
        bytes += QFileInfo(path).size();
    std::printf("%.1f MB of JPEG, %.1f MB a photo\n", bytes / 1e6, bytes / 1e6 / Photos);

    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const int cores = availableCores();
    std::printf("%d cores to run on (the decode pool: %d workers), %d rounds\n", cores, decodeWorkerCount(), rounds);

    QSize thumbnail;
    bool allCells = true;
    // One build; negative when it failed or missed a cell.
    const auto build = [&]() -> double {
        CatalogRun run;
        run.settings.AutoStart = 0;
        if (!runCatalogBuild(run, photos, 600000)) {
            std::fprintf(stderr, "the build did not end\n");
            return -1;
        }
        thumbnail = catalogThumbnailPixels(run.state.TwipsPerPixelX, run.state.TwipsPerPixelY);
        const int cells = run.catalog ? run.catalog->cellCount() : 0;
        for (int i = 0; i < cells; ++i)
            allCells = allCells && run.catalog->cellAt(i)->thumbnail.size() == thumbnail
                       && run.catalog->cellAt(i)->path == photos[i];
        allCells = allCells && cells == Photos;
        delete run.catalog;
        return run.buildSeconds;
    };
    QTemporaryDir out;
    const QString size = QStringLiteral("%1x%2!");
    std::vector<double> ours, djpeg, vipsAll, vipsOnce;
    readOnce(photos);
    for (int round = 0; round < rounds; ++round) {
        for (int peer = 0; peer < 3; ++peer) {
            const double took = build();
            if (took < 0)
                return 1;
            ours.push_back(took);
            const QStringList vipsArgs{QStringLiteral("-s"), size.arg(thumbnail.width()).arg(thumbnail.height()),
                                       QStringLiteral("-o"), out.filePath(QStringLiteral("%s.jpg"))};
            double theirs = -1;
            switch (peer) {
            case 0:
                theirs = runParallelSeconds(QStringLiteral("djpeg"),
                                            {QStringLiteral("-scale"), QStringLiteral("1/8"), QStringLiteral("-outfile"),
                                             QStringLiteral("/dev/null")},
                                            photos, 1);
                djpeg.push_back(theirs);
                break;
            case 1:
                theirs = runParallelSeconds(QStringLiteral("vipsthumbnail"), vipsArgs, photos, evenShare(Photos));
                vipsAll.push_back(theirs);
                break;
            default:
                theirs = runProgramSeconds(QStringLiteral("vipsthumbnail"), vipsArgs + photos);
                vipsOnce.push_back(theirs);
                break;
            }
            if (theirs <= 0)
                return 1;
        }
        std::printf("round %d: Quorvid %.2f %.2f %.2f s; djpeg on all cores %.2f s, vipsthumbnail on all cores "
                    "%.2f s, once %.2f s\n",
                    round + 1, ours[ours.size() - 3], ours[ours.size() - 2], ours.back(), djpeg.back(),
                    vipsAll.back(), vipsOnce.back());
        std::fflush(stdout);
    }
    const double build200 = median(ours);
    std::printf("catalog build of %d photos, thumbnails %d x %d: median %.2f s (%.1f ms a photo), every cell in "
                "list order with its thumbnail: %s\n",
                Photos, thumbnail.width(), thumbnail.height(), build200, build200 * 1000 / Photos,
                verdict(allCells));
    const QByteArray djpegName = QStringLiteral("xargs -P %1 djpeg -scale 1/8").arg(cores).toUtf8();
    const QByteArray vipsName =
        QStringLiteral("xargs -P %1 -n %2 vipsthumbnail -s 89x81!").arg(cores).arg(evenShare(Photos)).toUtf8();
    const char *job = "catalog of 200 JPEGs of 12 MP";
    benchsupport::printFigure(job, build200, "s", djpegName.constData(), median(djpeg), 1.5);
    benchsupport::printFigure(job, build200, "s", vipsName.constData(), median(vipsAll), 1.0);
    benchsupport::printFigure(job, build200, "s", "vipsthumbnail -s 89x81! once", median(vipsOnce));
    const bool met = allCells && targetMet(build200, median(djpeg), 1.5) && targetMet(build200, median(vipsAll), 1.0);
    std::printf("catalog_jpeg_bench: %s\n", verdict(met));
    return met ? 0 : 2;
}
