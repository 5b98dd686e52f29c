// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the printing tests print and read back: the private print queue
// that `make test` starts (tools/cups-queue, a scheduler of its own whose
// queue writes each job as a PDF into a folder), the PDF a job leaves
// there, its page as pixels, and where the printed picture lies on the page
// in millimetres.
//
// A test prints on queue.printer with QPrinter as the program does, then:
//
//   const QStringList before = pdfFiles(queue.pdfFolder);
//   ... print ...
//   QString why;
//   const QString pdf = waitForPrintedPdf(queue.pdfFolder, before, 60000, &why);
//   QVERIFY2(!pdf.isEmpty(), qPrintable(why));
//   const QImage page = rasterisePdf(pdf, 150);
//   const QRectF picture = findPicture(page, 150, 40);
//
// Tests that print share the queue's one output folder: give them the
// ctest RESOURCE_LOCK print_queue, so the new PDF is their own.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPrinter;

namespace testsupport {

// The queue `make test` provides, read from the variables tools/cups-queue
// sets (QUORVID_TEST_PRINTER, QUORVID_TEST_PDF_DIR, QUORVID_TEST_CUPS_LOG,
// CUPS_SERVER). `unavailable` says why there is none (empty when there is
// one): the test skips with it.
struct TestPrintQueue {
    QString printer;   // the queue's name; its printable area is the whole A4 sheet
    QString pdfFolder; // where its PDFs arrive
    QString errorLog;  // the scheduler's log, for failure messages
    QString unavailable;
    // A second queue into the same folder whose A4 printable area lies
    // inside the sheet, as its description says (QUORVID_TEST_MARGIN_AREA:
    // left, bottom, right, top in points from the sheet's bottom-left).
    QString marginPrinter;
    QRectF marginAreaMm; // that area from the sheet's top-left, in millimetres
};
TestPrintQueue testPrintQueue();

// The names of the PDF files now in `folder`.
QStringList pdfFiles(const QString &folder);

// Waits up to `timeoutMs` (events run meanwhile) for a PDF in `folder`
// whose name is not in `before`; the newest such once it is whole (its size
// has stopped changing and it ends with the PDF end marker), as a full path.
// Empty when none came in time; `why` then says what the folder held and
// what the scheduler's log last said.
QString waitForPrintedPdf(const QString &folder, const QStringList &before, int timeoutMs,
                          QString *why = nullptr);

// The first page of `pdf` rendered at `dpi` (by pdftoppm); a null image,
// after a warning, when it could not be rendered.
QImage rasterisePdf(const QString &pdf, int dpi);

// The part `areaMm` (from the page's top-left) of the first page of `pdf`
// rendered at `dpi`, its corner at the pixel where the whole page's
// rendering has it; a null image, after a warning, when it could not be
// rendered. For a high resolution without the memory of a whole page.
QImage rasterisePdfArea(const QString &pdf, int dpi, const QRectF &areaMm);

// Pixels and millimetres on a page rendered at `dpi`.
double pixelsToMm(double pixels, int dpi);
double mmToPixels(double mm, int dpi);

// The smallest rectangle holding every pixel that is not background, in
// millimetres from the page's top-left. A pixel is background when none of
// its red, green and blue is further than `backgroundTolerance` below 255
// (so the light fringe that smoothing leaves at the edges does not widen
// the picture). A null rectangle when the page is blank.
QRectF findPicture(const QImage &page, int dpi, int backgroundTolerance);

// The colour of the pixel under the point `mm` from the page's top-left;
// an invalid colour outside the page.
QColor colourAtMm(const QImage &page, int dpi, QPointF mm);

// True when red, green and blue of `a` and `b` each differ by at most
// `tolerance`.
bool sameColour(const QColor &a, const QColor &b, int tolerance);

// A printer's sheet and printable area, in millimetres. A painter on the
// printer has its origin at the printable area's top-left.
struct PrintableArea {
    QSizeF page;  // the whole sheet
    QRectF paint; // the printable area, from the sheet's top-left

    // Where the point `mm` from the printable area's top-left lies on the
    // sheet.
    QPointF onPage(QPointF mm) const { return paint.topLeft() + mm; }
};
PrintableArea printableArea(const QPrinter &printer);
// The same for a printer on `printerName` as it is set up by default.
PrintableArea printableArea(const QString &printerName);

} // namespace testsupport
