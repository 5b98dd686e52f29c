// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a 1256 x 932 still of the player at PrintZoom 999 through the
// print window, as a user does: the window loads the still, the settings
// panel opens (magnification 100) and 開  始 prints on A4 to a PDF file
// (the printer's PDF output: the document a print queue is handed). The
// page shows a corner of the still at 10 x its size; the whole still is in
// the PDF.
//
// Each round is a process of its own (this program, started again with
// --round): it reads the still, sets the printer up and shows a window in
// the program's fonts, and then takes its resident size as the start. The
// figures: the peak resident memory above that start (the kernel's
// high-water mark, VmHWM, reset to the start through clear_refs), the time
// from the click on 開  始 to the finished job, and the PDF's size.
//
// The peer is the least a Qt program can do for the same page: a
// QPdfWriter of its own drawing the same still once, losslessly, into the
// same rectangle of an A4 page, in a process set up the same way. Quorvid
// and the peer alternate, 5 rounds each (or the count given); the figures
// are medians, each with the peer's and the ratio. Targets: at most 100
// MiB above the start, and a PDF of at most 2 x the still's PNG (Qt's PNG
// writer at its default level).
//
// Usage (under an X server): print_memory_bench [rounds]

#include "core/ProgramState.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/Printer.h"
#include "print/PrintRules.h"
#include "print/PrintWindow.h"
#include "settings/Settings.h"

#include "BenchFigure.h"
#include "BenchPhotos.h"
#include "ResidentMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using benchsupport::median;

using namespace quorvid;
using benchsupport::statusKiB;

namespace {

constexpr QSize StillSize(1256, 932);
constexpr int Zoom = 999;
constexpr int RoundTimeoutMs = 300000;

// Where the window prints the still: at the default offsets, the print
// image's size in mm (15 twips a pixel, times the zoom) at magnification
// 100.
QRectF printedPlaceMm()
{
    const QSizeF imageMm = millimetresOf({StillSize.width() * 15.0 * Zoom / 100, StillSize.height() * 15.0 * Zoom / 100});
    return printedRectMm(DefaultOffsetMm, DefaultOffsetMm, imageMm, 100);
}

// Sets the kernel's high-water mark of this process back to its present
// resident size; the resident size then, in KiB.
double startPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        std::fprintf(stderr, "cannot reset the peak resident size: the peak counts from the process's start\n");
    refs.close();
    return statusKiB("VmRSS");
}

// Quorvid: the print window as the player opens it, its panel, 開  始.
// `jobMiB`: the peak above the resident size as 開  始 is clicked;
// `roundPeakKiB`: the peak of the whole round.
bool printThroughTheWindow(const QImage &still, double *seconds, double *jobMiB, double *roundPeakKiB)
{
    ProgramState state;
    Settings settings;
    settings.PrintZoom = Zoom;
    auto *window = new PrintWindow(state, settings);
    window->loadFromPlayer(still, QStringLiteral(" 1/ 1  /m/still.bmp"));
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QTest::mouseClick(window->SSCommand6, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The peak so far stays the peak of the whole round.
    const double before = statusKiB("VmHWM");
    const double jobStart = startPeak();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window->SSCommand3, Qt::LeftButton);
    *seconds = clock.nsecsElapsed() / 1e9;
    *jobMiB = (statusKiB("VmHWM") - jobStart) / 1024.0;
    QCoreApplication::processEvents();
    delete window;
    *roundPeakKiB = std::max(before, statusKiB("VmHWM"));
    return true;
}

// The peer: the same still in the same rectangle through a bare PDF writer.
bool printThroughAPdfWriter(const QImage &still, const QString &pdf, double *seconds, double *roundPeakKiB)
{
    QElapsedTimer clock;
    clock.start();
    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const QRectF placeMm = printedPlaceMm();
    const double dotsPerMm = writer.resolution() / 25.4;
    painter.drawImage(QRectF(placeMm.topLeft() * dotsPerMm, placeMm.size() * dotsPerMm), still);
    const bool ok = painter.end();
    *seconds = clock.nsecsElapsed() / 1e9;
    *roundPeakKiB = statusKiB("VmHWM");
    return ok;
}

// One round in this process: prints "peak seconds job-peak" on standard
// output (MiB, s, MiB; the peer's job is its whole round).
int runRound(bool quorvid, const QString &png, const QString &pdf)
{
    installFontSubstitutions();
    const QImage still = QImage(png).convertToFormat(QImage::Format_RGB32);
    if (still.size() != StillSize)
        return 1;
    QPrinter &printer = programPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    {
        // The program has its fonts loaded and its windows drawn before
        // anyone prints.
        QLabel shown(QStringLiteral("印刷　開  始 ｷｬﾝｾﾙ (幅)84.7 mm"));
        shown.setFont(programFont(FontPGothic, 9));
        shown.show();
        if (!QTest::qWaitForWindowExposed(&shown))
            return 1;
    }
    QCoreApplication::processEvents();
    const double start = startPeak();
    double seconds = 0, jobMiB = 0, peakKiB = 0;
    const bool ok = quorvid ? printThroughTheWindow(still, &seconds, &jobMiB, &peakKiB)
                            : printThroughAPdfWriter(still, pdf, &seconds, &peakKiB);
    const double peakMiB = (peakKiB - start) / 1024.0;
    if (!ok)
        return 1;
    std::printf("%.3f %.6f %.3f\n", peakMiB, seconds, quorvid ? jobMiB : peakMiB);
    return 0;
}

struct Round {
    double peakMiB = 0;
    double seconds = 0;
    double jobMiB = 0;
    double pdfBytes = 0;
};

bool runChild(const QString &program, bool quorvid, const QString &png, const QString &pdf, Round *round)
{
    QFile::remove(pdf);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--round"), quorvid ? QStringLiteral("quorvid") : QStringLiteral("peer"), png, pdf});
    if (!child.waitForFinished(RoundTimeoutMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 3)
        return false;
    round->peakMiB = figures[0].toDouble();
    round->seconds = figures[1].toDouble();
    round->jobMiB = figures[2].toDouble();
    round->pdfBytes = double(QFileInfo(pdf).size());
    return round->pdfBytes > 0;
}

void printRow(const char *what, double quorvid, double peer, const char *unit, const char *target)
{
    std::printf("  %-30s %12.3f %-4s | %12.3f %-4s | %6.2fx   %s\n", what, quorvid, unit, peer, unit,
                peer > 0 ? quorvid / peer : 0.0, target);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--round") == 0)
        return runRound(std::strcmp(argv[2], "quorvid") == 0, QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("still.png"));
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    // A photo's still: the benchmarks' photo, brought down to the still's
    // size as the player shows it.
    const QImage still = bench::photo(0)
                             .scaled(StillSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    if (!still.save(png, "png")) {
        std::fprintf(stderr, "could not write the still's PNG\n");
        return 1;
    }
    const double pngBytes = double(QFileInfo(png).size());

    const QString program = QCoreApplication::applicationFilePath();
    std::vector<Round> ours, theirs;
    for (int i = 0; i < rounds; ++i) {
        Round q, p;
        if (!runChild(program, true, png, pdf, &q) || !runChild(program, false, png, pdf, &p)) {
            std::fprintf(stderr, "round %d failed\n", i + 1);
            return 1;
        }
        ours.push_back(q);
        theirs.push_back(p);
        std::printf("round %d: Quorvid %.1f MiB (the job %.1f MiB), %.3f s, PDF %.0f bytes; peer %.1f MiB, %.3f s, PDF "
                    "%.0f bytes\n",
                    i + 1, q.peakMiB, q.jobMiB, q.seconds, q.pdfBytes, p.peakMiB, p.seconds, p.pdfBytes);
    }
    const auto figure = [](const std::vector<Round> &runs, double Round::*field) {
        std::vector<double> values;
        for (const Round &r : runs)
            values.push_back(r.*field);
        return median(values);
    };
    const double peak = figure(ours, &Round::peakMiB), peerPeak = figure(theirs, &Round::peakMiB);
    const double seconds = figure(ours, &Round::seconds), peerSeconds = figure(theirs, &Round::seconds);
    const double job = figure(ours, &Round::jobMiB);
    const double bytes = figure(ours, &Round::pdfBytes), peerBytes = figure(theirs, &Round::pdfBytes);
    const QRectF place = printedPlaceMm();
    std::printf("PrintZoom %d of a %d x %d still (PNG %.0f bytes), printed on A4 at (%.0f, %.0f) mm as %.0f x %.0f mm; "
                "medians of %d rounds each, Quorvid | peer (a bare PDF writer) | ratio:\n",
                Zoom, StillSize.width(), StillSize.height(), pngBytes, place.x(), place.y(), place.width(),
                place.height(), rounds);
    printRow("peak resident above the start", peak, peerPeak, "MiB", "(target: Quorvid <= 100 MiB)");
    printRow("  of it while the job is made", job, peerPeak, "MiB", "");
    printRow("making the job", seconds, peerSeconds, "s", "");
    printRow("PDF size", bytes / 1e6, peerBytes / 1e6, "MB", "");
    printRow("PDF size / the still's PNG", bytes / pngBytes, peerBytes / pngBytes, "x", "(target: Quorvid <= 2x)");
    benchsupport::printFigure("print at PrintZoom 999: peak resident above the start", peak, "MiB",
                              "a bare PDF writer", peerPeak);
    benchsupport::printFigure("print at PrintZoom 999: making the job", seconds, "s", "a bare PDF writer", peerSeconds);
    benchsupport::printFigure("print at PrintZoom 999: PDF size", bytes, "B", "the still's PNG", pngBytes, 2);
    const bool met = peak <= 100 && bytes / pngBytes <= 2;
    std::printf("%s\n", met ? "targets met" : "targets NOT met");
    return met ? 0 : 2;
}
