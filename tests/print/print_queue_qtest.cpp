// SPDX-License-Identifier: GPL-3.0-or-later
// The print window printing on a real print queue (the private scheduler
// `make test` starts): the page that arrives has the print image at the
// chosen offsets from the printable area's corner, at the chosen
// magnification, in its colours and turned as EditFlip says for a still of
// the player, as it is for a cut; a magnified still prints with sharp
// pixels, the same page as its magnified copy gives.

#include "capture/CaptureRules.h"
#include "core/ProgramState.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/Printer.h"
#include "print/PrintRules.h"
#include "print/PrintWindow.h"
#include "settings/Settings.h"
#include "support/PrintedPage.h"
#include "support/TestImages.h"

#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>

using namespace quorvid;
using namespace testsupport;

namespace {

constexpr int Dpi = 150;
constexpr double PlaceTolerance = 0.5; // mm

// 320 x 240 pixels (84.7 x 63.5 mm at 15 twips a pixel): red, its left
// half blue, a green band along the top.
QImage still()
{
    return testsupport::halvesPicture(320, 240, 40).mirrored(true, false);
}

// 40 x 30 pixels, each one of four colours far apart: any smoothing of its
// edges makes colours it does not have.
const QRgb SharpColours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 160, 0), qRgb(20, 20, 20)};
QImage sharpStill()
{
    QImage image(40, 30, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, SharpColours[random.bounded(4)]);
    return image;
}

// The PDF a print on `queue` leaves, after `print` has run.
QString printedPdf(const TestPrintQueue &queue, const std::function<void()> &print, QString *why)
{
    const QStringList before = pdfFiles(queue.pdfFolder);
    print();
    return waitForPrintedPdf(queue.pdfFolder, before, 60000, why);
}

} // namespace

class PrintQueueTest : public QObject {
    Q_OBJECT

    ProgramState state_;
    Settings settings_;

private slots:
    void initTestCase() { installFontSubstitutions(); }

    void thePagePlacesSizesAndTurnsThePicture_data()
    {
        QTest::addColumn<bool>("fromCut");
        QTest::addColumn<int>("flip");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<bool>("margins");
        QTest::newRow("the player's still, half a turn") << false << 3 << true << false;
        QTest::newRow("the player's still, as it is") << false << 0 << false << false;
        QTest::newRow("a cut: never turned here") << true << 3 << false << false;
        QTest::newRow("on a printer with margins") << false << 0 << false << true;
    }

    void thePagePlacesSizesAndTurnsThePicture()
    {
        QFETCH(bool, fromCut);
        QFETCH(int, flip);
        QFETCH(bool, turned);
        QFETCH(bool, margins);
        const TestPrintQueue queue = testPrintQueue();
        if (!queue.unavailable.isEmpty())
            QSKIP(qPrintable(queue.unavailable));
        // The place is measured from the printable area the queue's
        // description gives, not from the program's own idea of it.
        const QPointF areaCorner = margins ? queue.marginAreaMm.topLeft() : QPointF(0, 0);
        programPrinter().setPrinterName(margins ? queue.marginPrinter : queue.printer);
        QVERIFY(printerAvailable());
        settings_.EditFlip = flip;
        QPointer<PrintWindow> w = new PrintWindow(state_, settings_);
        if (fromCut)
            w->loadFromCut(still(), QStringLiteral("/m/cut.bmp"));
        else
            w->loadFromPlayer(still(), QStringLiteral(" 1/ 1  /m/a.bmp"));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::mouseClick(w->SSCommand6, Qt::LeftButton);
        // 10 mm right, 20 mm down, 150 %, typed as a user would.
        for (const auto &[box, text] : {std::pair{w->Text1, QStringLiteral("10")}, std::pair{w->Text2, QStringLiteral("20")}}) {
            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            QTest::keyClicks(box, text);
        }
        w->VScroll3->setValue(150);
        QCOMPARE(w->startRightMm(), 10.0);
        QCOMPARE(w->startDownMm(), 20.0);

        const QStringList before = pdfFiles(queue.pdfFolder);
        QTest::mouseClick(w->SSCommand3, Qt::LeftButton);
        QString why;
        const QString pdf = waitForPrintedPdf(queue.pdfFolder, before, 60000, &why);
        QVERIFY2(!pdf.isEmpty(), qPrintable(why));
        const QImage page = rasterisePdf(pdf, Dpi);
        QVERIFY(!page.isNull());
        const QRectF picture = findPicture(page, Dpi, 40);
        const QPointF corner = areaCorner + QPointF(10, 20);
        const QSizeF size(320 * 15 / (1440 / 25.4) * 1.5, 240 * 15 / (1440 / 25.4) * 1.5);
        const QString where = QStringLiteral("(%1, %2) %3 x %4 mm, expected (%5, %6) %7 x %8")
                                  .arg(picture.x()).arg(picture.y()).arg(picture.width()).arg(picture.height())
                                  .arg(corner.x()).arg(corner.y()).arg(size.width()).arg(size.height());
        QVERIFY2(std::abs(picture.x() - corner.x()) <= PlaceTolerance, qPrintable(where));
        QVERIFY2(std::abs(picture.y() - corner.y()) <= PlaceTolerance, qPrintable(where));
        QVERIFY2(std::abs(picture.width() - size.width()) <= PlaceTolerance, qPrintable(where));
        QVERIFY2(std::abs(picture.height() - size.height()) <= PlaceTolerance, qPrintable(where));
        // Blue at the left and green at the top, or both on the other side
        // after half a turn.
        const QPointF left = picture.topLeft() + QPointF(picture.width() * 0.25, picture.height() * 0.6);
        const QPointF top = picture.topLeft() + QPointF(picture.width() * 0.75, picture.height() * 0.05);
        const QPointF bottom = picture.topLeft() + QPointF(picture.width() * 0.75, picture.height() * 0.95);
        QVERIFY(sameColour(colourAtMm(page, Dpi, left), turned ? Qt::red : Qt::blue, 60));
        QVERIFY(sameColour(colourAtMm(page, Dpi, turned ? bottom : top), Qt::green, 60));
        delete w;
    }

    // The window prints the still itself, scaled by the painter; the page
    // is the one the still's magnified copy (nearest neighbour, mirrored)
    // gives in the same place, to the pixel at the printer's resolution, and
    // no picture on it is smoothed.
    void aMagnifiedStillPrintsSharpAsItsMagnifiedCopy_data()
    {
        QTest::addColumn<int>("flip");
        QTest::newRow("as it is") << 0;
        QTest::newRow("half a turn") << 3;
        QTest::newRow("left to right") << 2;
    }

    void aMagnifiedStillPrintsSharpAsItsMagnifiedCopy()
    {
        QFETCH(int, flip);
        const TestPrintQueue queue = testPrintQueue();
        if (!queue.unavailable.isEmpty())
            QSKIP(qPrintable(queue.unavailable));
        programPrinter().setPrinterName(queue.printer);
        QVERIFY(printerAvailable());
        const int dpi = programPrinter().resolution();
        constexpr int Zoom = 300;
        settings_.PrintZoom = Zoom;
        settings_.EditFlip = flip;
        const QImage still = sharpStill();
        QPointer<PrintWindow> w = new PrintWindow(state_, settings_);
        w->loadFromPlayer(still, QStringLiteral(" 1/ 1  /m/a.bmp"));
        w->show();
        QString why;
        const QString printed = printedPdf(queue, [&] {
            w->openPanel();
            w->printNow();
        }, &why);
        QVERIFY2(!printed.isEmpty(), qPrintable(why));
        delete w;
        // At the window's place (5 mm, 5 mm) and size: 15 twips a pixel.
        const QRectF placeMm = printedRectMm(DefaultOffsetMm, DefaultOffsetMm,
                                             millimetresOf({still.width() * 15.0 * Zoom / 100,
                                                            still.height() * 15.0 * Zoom / 100}),
                                             100);
        const QString magnified = printedPdf(queue, [&] {
            QVERIFY(printPicture(magnifiedStill(still, Zoom, flip), placeMm));
        }, &why);
        QVERIFY2(!magnified.isEmpty(), qPrintable(why));

        for (const QString &pdf : {printed, magnified}) {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("/Interpolate true"), qPrintable(pdf + QStringLiteral(" smooths a picture")));
        }
        const QRectF area = placeMm.adjusted(-2, -2, 2, 2);
        const QImage page = rasterisePdfArea(printed, dpi, area);
        const QImage expected = rasterisePdfArea(magnified, dpi, area);
        QVERIFY(!page.isNull());
        QCOMPARE(page.size(), expected.size());
        int differing = 0, foreign = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QRgb pixel = page.pixel(x, y) | 0xff000000u;
                differing += pixel != (expected.pixel(x, y) | 0xff000000u);
                foreign += pixel != qRgb(255, 255, 255) && std::find(std::begin(SharpColours), std::end(SharpColours), pixel) == std::end(SharpColours);
            }
        }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 of %2 pixels differ at %3 dpi").arg(differing).arg(page.width() * page.height()).arg(dpi)));
        QVERIFY2(foreign == 0, qPrintable(QStringLiteral("%1 pixels have colours the still has not").arg(foreign)));
    }
};

QTEST_MAIN(PrintQueueTest)
#include "print_queue_qtest.moc"
