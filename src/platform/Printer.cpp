// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Printer.h"

#include "platform/DialogContinuation.h"
#include "platform/PrinterTexts.h"

#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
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

// The page's margins are the device's own: the painter's origin and the
// printable size are then those of the area the printer can print on (the
// toolkit's default margins of 10 points would move every place inwards).
void useWholePrintableArea(QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    if (layout.margins() != layout.minimumMargins())
        printer.setPageMargins(layout.minimumMargins(), layout.units());
}

} // namespace

QPrinter &programPrinter()
{
    // Made when first asked for: the print support looks for printers then.
    static QPrinter printer(QPrinter::HighResolution);
    static const bool marginsSet = (useWholePrintableArea(printer), true);
    Q_UNUSED(marginsSet);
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
    // Also after the printer was changed by other means than the set-up.
    useWholePrintableArea(programPrinter());
    return programPrinter().pageLayout().paintRect(QPageLayout::Millimeter).size();
}

bool printPicture(const QImage &image, const QRectF &placeMm, QString *error)
{
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (image.isNull())
        return failed(QStringLiteral("no picture to print"));
    if (!printerAvailable())
        return failed(QStringLiteral("no printer"));
    QPrinter &printer = programPrinter();
    printer.setFullPage(false); // the origin is the printable area's corner
    useWholePrintableArea(printer);
    printer.setDocName(QStringLiteral("Quorvid"));
    QPainter painter;
    if (!painter.begin(&printer))
        return failed(QStringLiteral("printer %1 cannot begin a page").arg(printer.printerName()));
    const double dotsPerMm = printer.resolution() / MmPerInch;
    const QRectF target(placeMm.left() * dotsPerMm, placeMm.top() * dotsPerMm, placeMm.width() * dotsPerMm,
                        placeMm.height() * dotsPerMm);
    if (target.width() > 0 && target.height() > 0) {
        // No JPEG of the picture and no smoothing: a PDF printer embeds the
        // pixels as they are, the image not interpolated.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, image);
    }
    if (!painter.end())
        return failed(QStringLiteral("printer %1 did not take the page").arg(printer.printerName()));
    return true;
}

void openPrinterSetup(QWidget *parent, QObject *context, std::function<void(bool accepted)> then)
{
    if (answererSlot()) {
        // Up before the answerer sees it, as the dialog is.
        QObject *standIn = openStandIn(parent, context);
        QPrinter &printer = programPrinter();
        const QString name = printer.printerName();
        const QPageLayout layout = printer.pageLayout();
        const bool accepted = answererSlot()(printer);
        if (!accepted) {
            // Cancelled: the printer is as it was.
            printer.setPrinterName(name);
            printer.setPageLayout(layout);
        }
        useWholePrintableArea(printer);
        // The answer comes from the event loop, as the dialog's would.
        answerFromTheEventLoop(standIn, context, stepFor(then, accepted));
        return;
    }
    auto *dialog = new QPrintDialog(&programPrinter(), parent);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    // A set-up, not a print: its button takes the settings and prints
    // nothing.
    dialog->setWindowTitle(printertexts::SetupTitle);
    if (auto *buttons = dialog->findChild<QDialogButtonBox *>()) {
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(printertexts::SetupOk);
    }
    openDialogFor(dialog, context, [then](QDialog *d) -> std::function<void()> {
        const bool accepted = d->result() == QDialog::Accepted;
        // Another printer or paper has margins of its own.
        useWholePrintableArea(programPrinter());
        return stepFor(then, accepted);
    });
}

void setPrinterSetupAnswerer(PrinterSetupAnswerer answerer)
{
    answererSlot() = std::move(answerer);
}

} // namespace quorvid
