// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of showing a photo upright, without the window around it: the
// whole decode of 12-megapixel JPEGs as the player does it, three ways in
// turn on the same pictures: stored 4000 x 3000 tagged with orientation 1,
// the same bytes tagged 6 (decoded, then turned a quarter), and the
// turned picture stored 3000 x 4000 tagged 1. Runs alternate photo by
// photo, so the three see the same machine; the figures are medians.
// Also at a quarter of the screen (the DCT-scaled decode the player shows
// at PlaySize 3 on 1600 x 1200).

#include "imaging/ImagingKit.h"
#include "support/TestImages.h"
#include "BenchPhotos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace quorvid;

namespace {

constexpr int Photos = 12;
constexpr int Rounds = 3;


double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("encoding %d photos of 4000 x 3000 pixels...\n", Photos);
    std::fflush(stdout);
    struct Forms {
        QByteArray asStored, turned, upright;
    };
    std::vector<Forms> photos;
    for (int i = 0; i < Photos; ++i) {
        const QImage picture = bench::photo(i);
        const QByteArray jpeg = encodeJpeg(picture, 90, JpegColour::Colour);
        photos.push_back({testsupport::withSegmentAfterSoi(jpeg, testsupport::exifOrientationSegment(1)),
                          testsupport::withSegmentAfterSoi(jpeg, testsupport::exifOrientationSegment(6)),
                          encodeJpeg(picture.transformed(QTransform().rotate(90)), 90, JpegColour::Colour)});
    }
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
        std::vector<double> asStored, turned, upright;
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
            for (const Forms &forms : photos) {
                time(forms.asStored, shown.box, whole ? QSize(4000, 3000) : QSize(), &asStored);
                time(forms.turned, shown.boxTurned, whole ? QSize(3000, 4000) : QSize(), &turned);
                time(forms.upright, shown.boxTurned, whole ? QSize(3000, 4000) : QSize(), &upright);
            }
        }
        const double a = median(asStored), t = median(turned), u = median(upright);
        std::printf("%s, median ms: tagged 1 %.1f, tagged 6 %.1f, stored upright %.1f; "
                    "tagged 6 is %.2f times tagged 1, %.2f times stored upright\n",
                    shown.what, a, t, u, t / a, t / u);
    }
    return ok ? 0 : 1;
}
