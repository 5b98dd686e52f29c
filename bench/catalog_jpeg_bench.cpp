// SPDX-License-Identifier: GPL-3.0-or-later
// A catalog of 200 JPEG photos of 4000 x 3000 (12 megapixels, quality 90):
// the whole build, from BuildCatalog to its end, against vipsthumbnail
// making the same 89 x 81 thumbnails of the same files in the same run.
// Target: the build takes at most 1.5 x vipsthumbnail's time.
//
// The photos are painted once (soft gradients, shapes and grain, each file
// its own) and written with the program's own JPEG writer.
//
// Usage: catalog_jpeg_bench [folder]   (under an X server; the photos are
// kept in `folder` when given, and made again only when missing)

#include "CatalogBenchRun.h"

#include "catalog/CatalogBuildRules.h"
#include "imaging/ImagingKit.h"
#include "platform/Fonts.h"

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

    CatalogRun run;
    run.settings.AutoStart = 0;
    if (!runCatalogBuild(run, photos, 600000)) {
        std::fprintf(stderr, "the build did not end\n");
        return 1;
    }
    const int cells = run.catalog ? run.catalog->cellCount() : 0;
    const QSize thumbnail = catalogThumbnailPixels(run.state.TwipsPerPixelX, run.state.TwipsPerPixelY);
    const CatalogCell *first = run.catalog ? run.catalog->cellAt(0) : nullptr;
    std::printf("catalog build: %d cells of %d, %.2f s (%.1f ms a photo), thumbnails %d x %d\n", cells, Photos,
                run.buildSeconds, run.buildSeconds * 1000 / Photos,
                first ? first->thumbnail.width() : 0, first ? first->thumbnail.height() : 0);
    delete run.catalog;

    QTemporaryDir out;
    QStringList args{QStringLiteral("-s"), QStringLiteral("%1x%2!").arg(thumbnail.width()).arg(thumbnail.height()),
                     QStringLiteral("-o"), out.filePath(QStringLiteral("%s.jpg"))};
    args << photos;
    const double vips = runProgramSeconds(QStringLiteral("vipsthumbnail"), args);
    if (vips <= 0)
        return 1;
    const int made = int(QDir(out.path()).entryList(QDir::Files).size());
    std::printf("vipsthumbnail -s %dx%d!: %d thumbnails, %.2f s (%.1f ms a photo)\n", thumbnail.width(),
                thumbnail.height(), made, vips, vips * 1000 / Photos);
    const double ratio = run.buildSeconds / vips;
    std::printf("ratio %.2f (target <= 1.5): %s\n", ratio, verdict(ratio <= 1.5 && cells == Photos));
    return 0;
}
