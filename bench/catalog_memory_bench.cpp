// SPDX-License-Identifier: GPL-3.0-or-later
// A catalog of 10,000 small pictures (64 x 48 BMPs, names of their own,
// hard links of a few files): the resident memory the catalog holds per
// cell (VmRSS after the build minus VmRSS with the empty catalog window
// shown; target at most 32 KB a cell), and the time to scroll one row
// (VScroll1 value + 204 and the window repainted at once) over 200 scrolls
// spread across the sheets: median and slowest (target at most 16 ms).
//
// Usage: catalog_memory_bench [pictures]   (under an X server)

#include "CatalogBenchRun.h"

#include "catalog/CatalogBuildRules.h"
#include "catalog/CatalogRules.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

using namespace quorvid;
using namespace catalogbench;

namespace {

constexpr int Originals = 8;
constexpr int Scrolls = 200;

QStringList makePictures(const QString &folder, int count)
{
    QStringList originals;
    for (int i = 0; i < Originals; ++i) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 360 / Originals, 200, 220));
        QPainter(&image).fillRect(8 + i * 4, 8, 20, 30, Qt::black);
        originals << QDir(folder).filePath(QStringLiteral("original%1.bmp").arg(i));
        if (!image.save(originals.last(), "BMP"))
            return {};
    }
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << QDir(folder).filePath(QStringLiteral("picture%1.bmp").arg(i, 5, 10, QLatin1Char('0')));
        if (::link(QFile::encodeName(originals[i % Originals]).constData(), QFile::encodeName(paths.last()).constData()) != 0)
            return {};
    }
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installFontSubstitutions();
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    QTemporaryDir folder;
    const QStringList pictures = makePictures(folder.path(), count);
    if (pictures.isEmpty()) {
        std::fprintf(stderr, "the pictures could not be made\n");
        return 1;
    }

    CatalogRun run;
    run.settings.AutoStart = 0;
    run.catalogFirst = true;
    double emptyKiB = 0;
    run.atStart = [&emptyKiB] { emptyKiB = residentKiB(); };
    if (!runCatalogBuild(run, pictures, 3600000)) {
        std::fprintf(stderr, "the build did not end\n");
        return 1;
    }
    CatalogWindow *catalog = run.catalog;
    const int cells = catalog ? catalog->cellCount() : 0;
    if (cells != count) {
        std::fprintf(stderr, "%d cells of %d\n", cells, count);
        return 1;
    }
    QCoreApplication::processEvents();
    const double fullKiB = residentKiB();
    const double perCell = (fullKiB - emptyKiB) / cells;
    const QSize thumbnail = catalogThumbnailPixels(run.state.TwipsPerPixelX, run.state.TwipsPerPixelY);
    std::printf("%d cells on %d sheets, built in %.1f s (%.2f ms a cell)\n", cells, catalog->currentSheet() + 1,
                run.buildSeconds, run.buildSeconds * 1000 / cells);
    std::printf("resident: %.1f MB with the empty catalog window, %.1f MB after the build: %.1f KiB a cell "
                "(a %d x %d thumbnail at 3 bytes a pixel is %.1f KiB; target <= 32 KiB): %s\n",
                emptyKiB * 1024 / 1e6, fullKiB * 1024 / 1e6, perCell, thumbnail.width(), thumbnail.height(),
                thumbnail.width() * thumbnail.height() * 3 / 1024.0, verdict(perCell <= 32));

    // Scrolls across the sheets: each sheet in turn brought to the front,
    // then row after row down it.
    std::vector<double> times;
    const int sheets = catalog->currentSheet() + 1;
    const int perSheet = std::max(1, Scrolls / std::min(sheets, 10));
    for (int s = 0, pass = 0; int(times.size()) < Scrolls && pass < Scrolls;
         s = (s + std::max(1, sheets / 10)) % sheets, ++pass) {
        catalog->HScroll1->setValue(s);
        catalog->VScroll1->setValue(0);
        catalog->repaint();
        for (int k = 0; k < perSheet && int(times.size()) < Scrolls; ++k) {
            const int next = catalog->VScroll1->value() + int(CatalogScrollStep);
            if (next > catalog->VScroll1->maximum())
                break;
            QElapsedTimer clock;
            clock.start();
            catalog->VScroll1->setValue(next);
            catalog->repaint();
            times.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    const double middle = median(times);
    const double worst = *std::max_element(times.begin(), times.end());
    std::printf("scrolling one row, %d scrolls over %d sheets: median %.2f ms, slowest %.2f ms (target <= 16 ms): "
                "%s\n",
                int(times.size()), std::min(sheets, 10), middle, worst, verdict(worst <= 16));
    delete catalog;
    return 0;
}
