// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintedPage.h"

#include "ProgramUnderTest.h"
#include "TestFiles.h"
#include "TestImages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testsupport {

namespace {

// Connects a printing test to its private queue and measures what came out: settings come from
// environment variables, a finished PDF is found by polling the output folder, pdftoppm turns its
// first page into pixels, and the page is then searched or sampled in millimetres. Nothing is kept
// between calls, so the caller must list the folder before printing and hand that list to the
// wait. It must also measure with the dpi it rendered with, since millimetres are worked out from
// that number alone.
constexpr double mmPerInch = 25.4;

QString variable(const char *name)
{
    return qEnvironmentVariable(name);
}

// The last `count` lines of a text file ("" when it cannot be read).
QString lastLines(const QString &path, int count)
{
    QStringList lines = QString::fromLocal8Bit(readFile(path)).split(QLatin1Char('\n'));
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\n'));
}

// A PDF ends with "%%EOF", perhaps followed by a line end.
bool endsLikePdf(const QString &path)
{
    QFile file(path);
    // Shorter files are refused first, so the seek below cannot go before the start. Eight bytes
    // hold the five of the marker and up to three more, enough for a carriage return and line
    // feed.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8)
        return false;
    file.seek(file.size() - 8);
    return file.read(8).contains("%%EOF");
}

} // namespace

TestPrintQueue testPrintQueue()
{
    TestPrintQueue queue;
    queue.printer = variable("QUORVID_TEST_PRINTER");
    queue.pdfFolder = variable("QUORVID_TEST_PDF_DIR");
    queue.errorLog = variable("QUORVID_TEST_CUPS_LOG");
    queue.marginPrinter = variable("QUORVID_TEST_MARGIN_PRINTER");
    const QStringList area = variable("QUORVID_TEST_MARGIN_AREA").split(QLatin1Char(','));
    // The variable counts points up from the sheet's bottom, the result millimetres down from its
    // top. With 18,36,577,806 the left is 6.35 mm and the top 842 - 806 = 36 points, or 12.7 mm.
    // Any other number of fields leaves the rectangle null, which makes the queue unavailable
    // below.
    if (area.size() == 4) {
        constexpr double A4HeightPt = 842, MmPerPt = 25.4 / 72;
        const double left = area[0].toDouble(), bottom = area[1].toDouble();
        const double right = area[2].toDouble(), top = area[3].toDouble();
        queue.marginAreaMm = QRectF(left * MmPerPt, (A4HeightPt - top) * MmPerPt, (right - left) * MmPerPt,
                                    (top - bottom) * MmPerPt);
    }
    const QString skip = variable("QUORVID_TEST_PRINT_SKIP");
    // A given skip reason wins over missing settings. CUPS_SERVER is required too, because without
    // it the CUPS library would look for the machine's usual scheduler instead of the private one.
    if (!skip.isEmpty())
        queue.unavailable = QStringLiteral("no print queue: ") + skip;
    else if (queue.printer.isEmpty() || queue.marginPrinter.isEmpty() || queue.marginAreaMm.isEmpty()
             || queue.pdfFolder.isEmpty() || variable("CUPS_SERVER").isEmpty())
        queue.unavailable = QStringLiteral("no private print queue: run the tests with `make test`, which "
                                           "starts one (tools/cups-queue)");
    return queue;
}

QStringList pdfFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

QString waitForPrintedPdf(const QString &folder, const QStringList &before, int timeoutMs, QString *why)
{
    QString candidate;
    qint64 lastSize = -1;
    const bool arrived = programtest::pollUntil(
        [&] {
            QFileInfoList fresh;
            for (const QString &name : pdfFiles(folder)) {
                if (!before.contains(name))
                    fresh << QFileInfo(QDir(folder).filePath(name));
            }
            if (fresh.isEmpty())
                return false;
            // Equal times are settled by file name, so successive polls pick the same file and its
            // sizes can be compared.
            const QFileInfo newest = *std::max_element(
                fresh.cbegin(), fresh.cend(), [](const QFileInfo &a, const QFileInfo &b) {
                    return a.lastModified() != b.lastModified() ? a.lastModified() < b.lastModified()
                                                                : a.fileName() < b.fileName();
                });
            const qint64 size = newest.size();
            // The poll that first sees a file cannot accept it; its size must hold for one more
            // interval. Sizes of 0, 40960 and 40960 can pass at the third look, and a newer file
            // starts the comparison afresh.
            if (newest.filePath() != candidate || size != lastSize) {
                candidate = newest.filePath();
                lastSize = size;
                return false;
            }
            return size > 0 && endsLikePdf(candidate);
        },
        timeoutMs, 100);
    if (arrived)
        return candidate;
    if (why) {
        *why = QStringLiteral("no new whole PDF in %1 within %2 ms; it holds: %3")
                   .arg(folder)
                   .arg(timeoutMs)
                   .arg(pdfFiles(folder).join(QStringLiteral(", ")));
        if (!candidate.isEmpty())
            *why += QStringLiteral("\nlast seen: %1, %2 bytes").arg(candidate).arg(lastSize);
        const QString log = variable("QUORVID_TEST_CUPS_LOG");
        if (!log.isEmpty())
            *why += QStringLiteral("\nthe scheduler's log ends:\n") + lastLines(log, 15);
    }
    return {};
}

namespace {

// pdftoppm's rendering of the first page at `dpi`, with `more` arguments.
QImage renderFirstPage(const QString &pdf, int dpi, const QStringList &more)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    if (!dir.isValid()
        || !runProgram(QStringLiteral("pdftoppm"),
                       QStringList{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                   QStringLiteral("-singlefile")}
                           + more + QStringList{pdf, base},
                       60000))
        return {};
    // With -singlefile pdftoppm adds no page number to the base name, so the file is page.png. It
    // is loaded here because the folder goes when the function returns.
    QImage page(base + QStringLiteral(".png"));
    if (page.isNull())
        qWarning().noquote() << "pdftoppm left no readable page for" << pdf;
    return page.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage rasterisePdf(const QString &pdf, int dpi)
{
    return renderFirstPage(pdf, dpi, {});
}

QImage rasterisePdfArea(const QString &pdf, int dpi, const QRectF &areaMm)
{
    // The corner is rounded down and the size up: at 600 dpi a left edge of 10 mm (236.2 pixels)
    // becomes 236, a width of 5 mm (118.1) becomes 119. Positions found in the result count from
    // this corner, not from the page's.
    const QPoint corner(int(std::floor(mmToPixels(areaMm.left(), dpi))), int(std::floor(mmToPixels(areaMm.top(), dpi))));
    const QSize size(int(std::ceil(mmToPixels(areaMm.width(), dpi))), int(std::ceil(mmToPixels(areaMm.height(), dpi))));
    return renderFirstPage(pdf, dpi,
                           {QStringLiteral("-x"), QString::number(corner.x()), QStringLiteral("-y"),
                            QString::number(corner.y()), QStringLiteral("-W"), QString::number(size.width()),
                            QStringLiteral("-H"), QString::number(size.height())});
}

double pixelsToMm(double pixels, int dpi)
{
    return pixels * mmPerInch / dpi;
}

double mmToPixels(double mm, int dpi)
{
    return mm * dpi / mmPerInch;
}

QRectF findPicture(const QImage &page, int dpi, int backgroundTolerance)
{
    const QImage image = page.convertToFormat(QImage::Format_RGB32);
    // A tolerance of 40 gives 215: a pixel with 215 in all three channels is still background, one
    // with 214 in any of them is picture.
    const int limit = 255 - backgroundTolerance;
    // Starts inside out, so the first picture pixel sets all four sides; right stays -1 if there
    // is none.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (qRed(pixel) >= limit && qGreen(pixel) >= limit && qBlue(pixel) >= limit)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    // right and bottom are the last picture pixels, so their far edges lie one further. At 254 dpi
    // columns 10 to 19 span 1.0 to 2.0 mm.
    return QRectF(QPointF(pixelsToMm(left, dpi), pixelsToMm(top, dpi)),
                  QPointF(pixelsToMm(right + 1, dpi), pixelsToMm(bottom + 1, dpi)));
}

QColor colourAtMm(const QImage &page, int dpi, QPointF mm)
{
    // Rounding down sends a point just off the left or top edge to -1, outside the page; a plain
    // cast would give 0 and read the edge pixel.
    const QPoint pixel(int(std::floor(mmToPixels(mm.x(), dpi))), int(std::floor(mmToPixels(mm.y(), dpi))));
    if (!page.valid(pixel))
        return {};
    return page.pixelColor(pixel);
}

bool sameColour(const QColor &a, const QColor &b, int tolerance)
{
    // An invalid colour would read as black, so it is ruled out before the values are compared;
    // two invalid colours do not match either.
    return a.isValid() && b.isValid() && nearColour(a.rgb(), b.rgb(), tolerance);
}

PrintableArea printableArea(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    return {layout.fullRect(QPageLayout::Millimeter).size(), layout.paintRect(QPageLayout::Millimeter)};
}

PrintableArea printableArea(const QString &printerName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    return printableArea(printer);
}

} // namespace testsupport
