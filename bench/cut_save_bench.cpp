// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a cut of 1920 x 1080 as a colour JPEG at quality 90 through the
// program's still writer, beside `cjpeg -quality 90` compressing the same
// pixels (handed to it as a PPM file) in the same run. Alternating runs;
// prints the medians and their ratio (target: the writer at most 1.3 x
// cjpeg), the files' sizes, and for information the median BMP save and
// the cost of merely starting cjpeg (`cjpeg -version`), which is part of
// its figure.

#include "BenchFigure.h"
#include "capture/StillWriters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using benchsupport::median;

using namespace quorvid;

namespace {

constexpr int Runs = 21;

// Photo-like content: smooth colour fields, a few sharp edges and sensor
// noise, so the JPEG comes out at a realistic size for its quality.
QImage photoStill()
{
    const int w = 1920, h = 1080;
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(1);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            int r = int(128 + 100 * std::sin(6.0 * u + 2.0 * v));
            int g = int(128 + 90 * std::cos(4.0 * v - 3.0 * u * v));
            int b = int(110 + 80 * std::sin(9.0 * (u - v)));
            if ((x / 240 + y / 180) % 5 == 0) { // some hard-edged blocks
                r = 255 - r;
                b = b / 2;
            }
            const int noise = int(random.bounded(13)) - 6;
            row[x] = qRgb(qBound(0, r + noise, 255), qBound(0, g + noise, 255), qBound(0, b + noise, 255));
        }
    }
    return image;
}

bool writePpm(const QImage &image, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = QByteArray("P6\n") + QByteArray::number(image.width()) + ' '
                       + QByteArray::number(image.height()) + "\n255\n";
    const qsizetype header = bytes.size();
    bytes.resize(header + qsizetype(image.width()) * image.height() * 3);
    char *out = bytes.data() + header;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            *out++ = char(qRed(row[x]));
            *out++ = char(qGreen(row[x]));
            *out++ = char(qBlue(row[x]));
        }
    }
    return file.write(bytes) == bytes.size();
}

// Wall time of one cjpeg run in milliseconds; negative when it failed.
double runCjpeg(const QStringList &args)
{
    QProcess cjpeg;
    QElapsedTimer timer;
    timer.start();
    cjpeg.start(QStringLiteral("cjpeg"), args);
    if (!cjpeg.waitForFinished(60000) || cjpeg.exitStatus() != QProcess::NormalExit)
        return -1;
    const double ms = timer.nsecsElapsed() / 1e6;
    return cjpeg.exitCode() == 0 ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QImage still = photoStill();
    const QString ppm = dir.filePath("still.ppm");
    const QString ours = dir.filePath("ours.jpg");
    const QString theirs = dir.filePath("cjpeg.jpg");
    const QString bmp = dir.filePath("ours.bmp");
    if (!writePpm(still, ppm)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(ppm));
        return 1;
    }
    const QStringList cjpegArgs{"-quality", "90", "-outfile", theirs, ppm};
    // One of each first, so the files and the libraries are warm.
    QString error;
    if (!saveStill(still, ours, 1, 90, &error) || runCjpeg(cjpegArgs) < 0) {
        std::fprintf(stderr, "a first save failed: %s\n", qPrintable(error));
        return 1;
    }

    std::vector<double> writerMs, cjpegMs, bmpMs, startMs;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!saveStill(still, ours, 1, 90, &error)) {
            std::fprintf(stderr, "save %d failed: %s\n", i + 1, qPrintable(error));
            return 1;
        }
        writerMs.push_back(timer.nsecsElapsed() / 1e6);
        const double c = runCjpeg(cjpegArgs);
        if (c < 0) {
            std::fprintf(stderr, "cjpeg run %d failed\n", i + 1);
            return 1;
        }
        cjpegMs.push_back(c);
        timer.restart();
        if (!saveStill(still, bmp, 0, 90, &error)) {
            std::fprintf(stderr, "BMP save %d failed: %s\n", i + 1, qPrintable(error));
            return 1;
        }
        bmpMs.push_back(timer.nsecsElapsed() / 1e6);
        startMs.push_back(runCjpeg({"-version"}));
    }

    const double writer = median(writerMs), cjpeg = median(cjpegMs);
    const double ratio = writer / cjpeg;
    std::printf("colour JPEG of 1920 x 1080 at quality 90, median of %d: writer %.1f ms, cjpeg %.1f ms "
                "(of which starting cjpeg %.1f ms); ratio %.2f (target <= 1.3)\n",
                Runs, writer, cjpeg, median(startMs), ratio);
    std::printf("files: writer %lld bytes, cjpeg %lld bytes; BMP save median %.1f ms (%lld bytes)\n",
                QFileInfo(ours).size(), QFileInfo(theirs).size(), median(bmpMs), QFileInfo(bmp).size());
    const bool met = ratio <= 1.3;
    std::printf("%s\n", met ? "target met" : "target NOT met");
    return met ? 0 : 2;
}
