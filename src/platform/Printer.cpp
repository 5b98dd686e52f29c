#include "platform/Printer.h"

#include "platform/DialogContinuation.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <memory>

namespace quorvid {

namespace {

PrinterSetupAnswerer &answererSlot()
{
    static PrinterSetupAnswerer answerer;
    return answerer;
}

constexpr double MmPerInch = 25.4;

} // namespace

QPrinter &programPrinter()
{
    // Made when first asked for: the print support looks for printers then.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool printerAvailable()
{
    const QPrinter &printer = programPrinter();
    // A file printer (PDF output to a named file) prints without a queue.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return true;
    if (QPrinterInfo::availablePrinters().isEmpty())
        return false;
    return printer.isValid() && !printer.printerName().isEmpty();
}

QSizeF printableAreaMm()
{
    if (!printerAvailable())
        return {};
    return programPrinter().pageLayout().paintRect(QPageLayout::Millimeter).size();
}

bool printPicture(const QImage &image, const QRectF &placeMm)
{
    if (image.isNull() || !printerAvailable())
        return false;
    QPrinter &printer = programPrinter();
    printer.setFullPage(false); // the origin is the printable area's corner
    printer.setDocName(QStringLiteral("Quorvid"));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double dotsPerMm = printer.resolution() / MmPerInch;
    const QRectF target(placeMm.left() * dotsPerMm, placeMm.top() * dotsPerMm, placeMm.width() * dotsPerMm,
                        placeMm.height() * dotsPerMm);
    if (target.width() > 0 && target.height() > 0)
        painter.drawImage(target, image);
    return painter.end();
}

void openPrinterSetup(QWidget *parent, QObject *context, std::function<void(bool accepted)> then)
{
    if (answererSlot()) {
        QPrinter &printer = programPrinter();
        const QString name = printer.printerName();
        const QPageLayout layout = printer.pageLayout();
        const bool accepted = answererSlot()(printer);
        if (!accepted) {
            // Cancelled: the printer is as it was.
            printer.setPrinterName(name);
            printer.setPageLayout(layout);
        }
        if (then)
            then(accepted);
        return;
    }
    auto *dialog = new QPrintDialog(&programPrinter(), parent);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    openDialogFor(dialog, context, [then](QDialog *d) -> std::function<void()> {
        const bool accepted = d->result() == QDialog::Accepted;
        return [then, accepted] {
            if (then)
                then(accepted);
        };
    });
}

void setPrinterSetupAnswerer(PrinterSetupAnswerer answerer)
{
    answererSlot() = std::move(answerer);
}

} // namespace quorvid
