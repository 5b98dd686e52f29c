// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's printer: the printer, paper and orientation chosen last
// (the system's default printer until the user picks another in the set-up
// dialog), its printable area in millimetres, and printing one picture on
// one page at a place in millimetres from the printable area's top-left
// corner. Through Qt's print support, so on a desktop through CUPS. Tests
// install an answerer for the set-up dialog.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>

class QObject;
class QPrinter;
class QWidget;

namespace quorvid {

// True when there is a printer to print on.
bool printerAvailable();

// Width and height in millimetres of the printable area of the printer's
// page; empty when there is no printer.
QSizeF printableAreaMm();

// Prints `image` on one page, stretched to `placeMm` (left and top from
// the printable area's top-left corner, width and height), and sends the
// page. The picture goes to the printer once, at its own size and
// losslessly, and the painter scales it without smoothing: each of its
// pixels prints as a sharp rectangle. False, with nothing sent, when there
// is no printer or the printer fails; `error` then says why.
bool printPicture(const QImage &image, const QRectF &placeMm, QString *error = nullptr);

// The printer set-up dialog over `parent` (application modal, no loop of
// its own): on OK the chosen printer, paper and orientation become the
// program's printer; cancelling changes nothing. `then` gets whether it was
// accepted, from the event loop, only while `context` lives.
void openPrinterSetup(QWidget *parent, QObject *context, std::function<void(bool accepted)> then);

// The program's printer itself (the one the functions above use).
QPrinter &programPrinter();

// Replaces the set-up dialog by `answerer`, which may change the printer
// it is given and says whether the set-up was accepted; an empty function
// restores the dialog. The answerer is asked at once, as the dialog opens
// at once; its answer comes from the event loop, as a user's does (a test
// waits for it until standInsUp() is 0, see DialogContinuation.h).
using PrinterSetupAnswerer = std::function<bool(QPrinter &)>;
void setPrinterSetupAnswerer(PrinterSetupAnswerer answerer);

} // namespace quorvid
