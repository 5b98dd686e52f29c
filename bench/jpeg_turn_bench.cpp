// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of showing a photo upright, without the window around it: the
// whole decode of 12-megapixel JPEGs as the player does it, three ways in
// turn on the same pictures: stored 4000 x 3000 tagged with orientation 1,
// the same bytes tagged 6 (decoded, then turned a quarter), and the
// turned picture stored 3000 x 4000 tagged 1. Runs alternate photo by
// photo, so the three see the same machine; the figures are medians.
// Also at a quarter of the screen (the DCT-scaled decode the player shows
// at PlaySize 3 on 1600 x 1200).
// The whole decodes go into the buffer the photo before was decoded into,
// as when the player steps through photos of one size
// (imaging/DecodeBuffers); the photos tagged 1 are decoded into new memory
// too, and by djpeg from their files to /dev/null, in the same turns.

#include "core/PixelBudget.h"
#include "imaging/DecodeBuffers.h"
#include "imaging/ImagingKit.h"
#include "support/TestImages.h"
#include "BenchFigure.h"
#include "BenchPhotos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTransform>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using benchsupport::median;

using namespace quorvid;

namespace {

constexpr int Photos = 12;
constexpr int Rounds = 3;


} // namespace

int main(int argc, char **argv)
{
    // Memory as the program has it: large blocks go back to the system.
    returnLargeBlocksToTheSystem();
    QCoreApplication app(argc, argv);
    std::printf("encoding %d photos of 4000 x 3000 pixels...\n", Photos);
    std::fflush(stdout);
    struct Forms {
        QByteArray asStored, turned, upright;
    };
    std::vector<Forms> photos;
    QTemporaryDir dir;
    QStringList files; // the photos tagged 1, for djpeg
    for (int i = 0; i < Photos; ++i) {
        const QImage picture = bench::photo(i);
        const QByteArray jpeg = encodeJpeg(picture, 90, JpegColour::Colour);
        photos.push_back({testsupport::withSegmentAfterSoi(jpeg, testsupport::exifOrientationSegment(1)),
                          testsupport::withSegmentAfterSoi(jpeg, testsupport::exifOrientationSegment(6)),
                          encodeJpeg(picture.transformed(QTransform().rotate(90)), 90, JpegColour::Colour)});
        files << dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        QFile file(files.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(photos.back().asStored) != photos.back().asStored.size()) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(files.last()));
            return 1;
        }
    }
    const auto djpegMs = [](const QString &file) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), file});
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "djpeg failed on %s\n", qPrintable(file));
            std::exit(1);
        }
        return timer.nsecsElapsed() / 1e6;
    };
    struct Shown {
        const char *what;
        QSize box; // upright, as the player asks
        QSize boxTurned;
    };
    const Shown sizes[] = {
        {"whole (PlaySize 0)", QSize(), QSize()},
        {"a quarter of 1600 x 1200 (PlaySize 3)", QSize(800, 600), QSize(450, 600)},
    };
    bool ok = true;
    for (const Shown &shown : sizes) {
        std::vector<double> asStored, turned, upright, fresh, djpeg;
        const auto time = [&ok](const QByteArray &data, const QSize &box, const QSize &expect,
                                std::vector<double> *into) {
            QElapsedTimer timer;
            timer.start();
            QString error;
            QImage image = decodeJpeg(data, box, &error);
            const double ms = timer.nsecsElapsed() / 1e6;
            if (image.isNull() || (expect.isValid() && image.size() != expect)) {
                std::fprintf(stderr, "decode gave %d x %d (%s)\n", image.width(), image.height(),
                             qPrintable(error));
                ok = false;
            }
            into->push_back(ms);
        };
        const bool whole = !shown.box.isValid();
        for (int round = 0; round < Rounds; ++round) {
            for (size_t i = 0; i < photos.size(); ++i) {
                const Forms &forms = photos[i];
                time(forms.asStored, shown.box, whole ? QSize(4000, 3000) : QSize(), &asStored);
                time(forms.turned, shown.boxTurned, whole ? QSize(3000, 4000) : QSize(), &turned);
                time(forms.upright, shown.boxTurned, whole ? QSize(3000, 4000) : QSize(), &upright);
                if (whole) {
                    releaseIdleDecodeBuffers();
                    time(forms.asStored, shown.box, QSize(4000, 3000), &fresh);
                    djpeg.push_back(djpegMs(files[int(i)]));
                }
            }
        }
        const double a = median(asStored), t = median(turned), u = median(upright);
        std::printf("%s, median ms: tagged 1 %.1f, tagged 6 %.1f, stored upright %.1f; "
                    "tagged 6 is %.2f times tagged 1, %.2f times stored upright\n",
                    shown.what, a, t, u, t / a, t / u);
        if (whole) {
            const double f = median(fresh), d = median(djpeg);
            std::printf("%s, median ms: tagged 1 into a kept buffer %.1f, into new memory %.1f (%.2f times); "
                        "djpeg on the same files %.1f: kept %.2f times, new %.2f times, tagged 6 %.2f times djpeg\n",
                        shown.what, a, f, a / f, d, a / d, f / d, t / d);
            benchsupport::printFigure("whole decode of a 12-MP JPEG tagged 1, into a kept buffer", a, "ms", "djpeg", d);
            benchsupport::printFigure("whole decode of a 12-MP JPEG tagged 1, into new memory", f, "ms", "djpeg", d);
            benchsupport::printFigure("whole decode of a 12-MP JPEG tagged 6, turned, into a kept buffer", t, "ms",
                                      "djpeg", d);
        }
    }
    return ok ? 0 : 1;
}
