// SPDX-License-Identifier: GPL-3.0-or-later
// The print window on a printer that writes a PDF file: loading a still
// from the player or a cut, what the print image shows (also where the
// window reaches past the screen), the window's sizes, the settings panel
// (limits, preview, typed offsets, magnification, the size text), the
// printer set-up, the busy pointer while the job is made, and closing.

#include "capture/CaptureRules.h"
#include "core/ProgramState.h"
#include "imaging/PictureBox.h"
#include "imaging/StretchCopy.h"
#include "platform/BusyPointer.h"
#include "platform/CommandButton.h"
#include "platform/DialogContinuation.h"
#include "platform/Fonts.h"
#include "platform/Printer.h"
#include "print/PrintImageBox.h"
#include "print/PrintWindow.h"
#include "settings/Settings.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <atomic>
#include <thread>

using namespace quorvid;

namespace {

// Red with a blue left half: mirroring shows.
QImage halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

int px(double twips)
{
    return int(std::lround(twips / 15));
}

// What a widget shows, as RGB32.
QImage shown(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class PrintWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    ProgramState state_;
    Settings settings_;
    QPointer<PrintWindow> w_;

    double outerWidth() const { return w_->width() * 15.0 + 105; }
    double outerHeight() const { return w_->height() * 15.0 + 420; }

    void openFromPlayer(const QImage &still, const QString &caption = QStringLiteral(" 1/ 2  /m/a.bmp"))
    {
        w_ = new PrintWindow(state_, settings_);
        w_->loadFromPlayer(still, caption);
        w_->show();
    }

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        QVERIFY(dir_.isValid());
        // A4 portrait to a PDF file, with margins of 10 mm asked for: the
        // program prints on the whole area the device can print on, which
        // for a PDF file is the whole sheet.
        QPrinter &printer = programPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_.filePath(QStringLiteral("out.pdf")));
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                          QPageLayout::Millimeter));
    }

    void init()
    {
        state_ = ProgramState();
        settings_ = Settings();
    }

    void cleanup() { delete w_; }

    void loadFromThePlayerAppliesZoomAndFlip_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("flip");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<bool>("blueLeft");
        QTest::newRow("as it is") << 100 << 0 << QSize(320, 240) << true;
        QTest::newRow("twice, half a turn") << 200 << 3 << QSize(640, 480) << false;
        QTest::newRow("left-right") << 100 << 2 << QSize(320, 240) << false;
        QTest::newRow("upside down") << 50 << 1 << QSize(160, 120) << true;
    }

    void loadFromThePlayerAppliesZoomAndFlip()
    {
        QFETCH(int, zoom);
        QFETCH(int, flip);
        QFETCH(QSize, pixels);
        QFETCH(bool, blueLeft);
        settings_.PrintZoom = zoom;
        settings_.EditFlip = flip;
        openFromPlayer(halves(320, 240));
        QCOMPARE(w_->objectName(), QStringLiteral("Form6"));
        QCOMPARE(w_->windowTitle(), QStringLiteral("印刷　[ 1/ 2  /m/a.bmp]"));
        QCOMPARE(w_->Picture2->size(), pixels);
        QCOMPARE(w_->Picture2->y(), px(680));
        // The still's magnified copy, to the pixel, though none is made.
        const QImage image = shown(w_->Picture2);
        QCOMPARE(image, magnifiedStill(halves(320, 240), zoom, flip));
        QCOMPARE(image.pixel(2, image.height() / 2) == qRgb(0, 0, 255), blueLeft);
        // Window: the image + 100 wide (at least 2760), + 1100 high.
        // To the pixel.
        QVERIFY(std::abs(outerWidth() - std::max(2760.0, pixels.width() * 15.0 + 100)) < 15);
        QVERIFY(std::abs(outerHeight() - (pixels.height() * 15.0 + 1100)) < 15);
        QVERIFY(!w_->Picture3->isVisible());
    }

    void aCutPrintsAsItIsAndANarrowStillKeepsTheWindowWide()
    {
        settings_.PrintZoom = 300; // not for cuts
        settings_.EditFlip = 3;
        w_ = new PrintWindow(state_, settings_);
        w_->loadFromCut(halves(40, 30), QStringLiteral("/m/cut.bmp"));
        w_->show();
        QCOMPARE(w_->windowTitle(), QStringLiteral("印刷  [/m/cut.bmp]"));
        QCOMPARE(w_->Picture2->size(), QSize(40, 30));
        QCOMPARE(shown(w_->Picture2), halves(40, 30));
        QVERIFY(std::abs(outerWidth() - 2760.0) < 15);
        // Never above or left of the screen.
        QVERIFY(w_->x() >= 0 && w_->y() >= 0);
    }

    void thePanelShowsThePrintableAreaAndTheSize()
    {
        openFromPlayer(halves(320, 240));
        QTest::mouseClick(w_->SSCommand6, Qt::LeftButton);
        QVERIFY(w_->Picture3->isVisible());
        // The whole A4 sheet: 210 x 297 mm.
        QCOMPARE(w_->VScroll1->maximum(), 210);
        QCOMPARE(w_->VScroll2->maximum(), 297);
        QCOMPARE(w_->Picture4->size(), QSize(px(2100), px(2970)));
        QCOMPARE(w_->Text1->text(), QStringLiteral(" 5"));
        QCOMPARE(w_->VScroll1->value(), 5);
        QCOMPARE(w_->Label10->text(), QStringLiteral(" 100"));
        // 320 x 240 pixels at 15 twips a pixel: 84.7 x 63.5 mm.
        QCOMPARE(w_->Label2->text(), QStringLiteral("(幅)84.7 mm × (高)63.5 mmです。"));
        QCOMPARE(w_->Picture5->geometry(), QRect(px(50), px(50), px(847), px(635)));
        // The window grew round the panel.
        QVERIFY(w_->width() >= w_->Picture3->width());
        // Magnification 0: no preview picture, sizes of .0.
        w_->VScroll3->setValue(0);
        QCOMPARE(w_->Label2->text(), QStringLiteral("(幅).0 mm × (高).0 mmです。"));
        QVERIFY(w_->Picture5->size().isEmpty());
        // Opened again with the bar at 100: the size is written all the same.
        w_->VScroll3->setValue(100);
        QTest::mouseClick(w_->SSCommand4, Qt::LeftButton);
        w_->Label2->clear();
        QTest::mouseClick(w_->SSCommand6, Qt::LeftButton);
        QCOMPARE(w_->Label2->text(), QStringLiteral("(幅)84.7 mm × (高)63.5 mmです。"));
    }

    // The preview is the print image stretched, as it was when the print
    // image was a picture of its own.
    void thePreviewIsTheMagnifiedStillStretched()
    {
        settings_.PrintZoom = 300;
        settings_.EditFlip = 3;
        QImage still = halves(64, 48);
        still.setPixel(5, 7, qRgb(0, 200, 0));
        openFromPlayer(still);
        const QImage magnified = magnifiedStill(still, 300, 3);
        QTest::mouseClick(w_->SSCommand6, Qt::LeftButton);
        for (const int m : {100, 37, 250}) {
            w_->VScroll3->setValue(m);
            const QImage preview = w_->Picture5->picture();
            QVERIFY(!preview.isNull());
            QCOMPARE(preview.size(), w_->Picture5->size());
            QVERIFY2(preview == stretchedCopy(magnified, preview.size()), qPrintable(QString::number(m)));
        }
    }

    // At 999 % the window reaches far past the screen: what the screen
    // shows of it is the print image, also where a move of the window
    // brings a part that was off the screen before.
    void aPrintImagePastTheScreenShowsWhereverTheWindowMoves()
    {
        settings_.PrintZoom = 999;
        const QImage still = halves(200, 150);
        openFromPlayer(still);
        QVERIFY(QTest::qWaitForWindowExposed(w_));
        const QImage magnified = magnifiedStill(still, 999, 0);
        QScreen *screen = w_->screen();
        QVERIFY(w_->width() > screen->geometry().width());
        // The colour the screen shows at the print image's pixel `at`. Other
        // programs' windows on the same display may cover it, so the window
        // is raised before each look: what the raise uncovers is shown from
        // what the window painted before, and nothing is painted anew.
        const auto onScreen = [&](QPoint at) {
            w_->raise();
            const QPoint global = w_->Picture2->mapToGlobal(at);
            return screen->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixel(0, 0) | 0xff000000u;
        };
        const QPoint left(300, 200);   // blue, on the screen as the window opens
        const QPoint right(1700, 200); // red, off it
        QTRY_COMPARE(onScreen(left), magnified.pixel(left));
        w_->move(w_->x() - 1500, w_->y());
        QTRY_COMPARE(onScreen(right), magnified.pixel(right));
        QCOMPARE(magnified.pixel(right), qRgb(255, 0, 0));
        QCOMPARE(w_->Picture2->paintedPart().boundingRect().left(), 1500);
    }

    // The busy pointer is up while the job is made. The PDF goes into a
    // pipe that is read on a thread of its own: the job waits on the pipe
    // until the reader has taken it all, so what the reader sees when the
    // job opens the pipe holds while the job is made.
    void theBusyPointerIsUpWhileTheJobIsMade()
    {
        QPrinter &printer = programPrinter();
        const QString file = printer.outputFileName();
        const QString pipe = dir_.filePath(QStringLiteral("job.pipe"));
        QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        printer.setOutputFileName(pipe);
        // Noise, so the PDF is far more than a pipe holds.
        QImage still(480, 360, QImage::Format_RGB32);
        for (int y = 0; y < still.height(); ++y)
            for (int x = 0; x < still.width(); ++x)
                still.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y + 13) % 253, (x ^ y) * 31 % 256));
        openFromPlayer(still);
        QTest::mouseClick(w_->SSCommand6, Qt::LeftButton);
        std::atomic<int> busyAtOpen{-1};
        std::atomic<qint64> read{0};
        std::thread reader([&] {
            QFile job(pipe);
            if (!job.open(QIODevice::ReadOnly))
                return;
            busyAtOpen = busyPointerShown() ? 1 : 0;
            read = job.readAll().size();
        });
        QVERIFY(!busyPointerShown());
        QTest::mouseClick(w_->SSCommand3, Qt::LeftButton);
        reader.join();
        printer.setOutputFileName(file);
        QVERIFY2(read > 256 * 1024, qPrintable(QString::number(read)));
        QCOMPARE(busyAtOpen.load(), 1);
        QVERIFY(!busyPointerShown());
    }

    void typedOffsets()
    {
        openFromPlayer(halves(320, 240));
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_));
        QTest::mouseClick(w_->SSCommand6, Qt::LeftButton);
        struct Step {
            QLineEdit *box;
            QString typed;
            double offset;
            int spin;
            int previewPixels;
        };
        const Step steps[] = {
            {w_->Text1, QStringLiteral("12.5"), 12.5, 12, px(125)},
            {w_->Text1, QStringLiteral("300"), 5, 5, px(50)},     // beyond 190 mm: back to 5
            {w_->Text2, QStringLiteral("20mm"), 20, 20, px(200)},
            {w_->Text2, QString(), 20, 20, px(200)},              // left empty: kept
        };
        for (const Step &s : steps) {
            s.box->setFocus();
            QTRY_VERIFY(s.box->hasFocus());
            QVERIFY(s.box->text().isEmpty());
            QTest::keyClicks(s.box, s.typed);
            const bool right = s.box == w_->Text1;
            QCOMPARE(right ? w_->startRightMm() : w_->startDownMm(), s.offset);
            QCOMPARE((right ? w_->VScroll1 : w_->VScroll2)->value(), s.spin);
            QCOMPARE(right ? w_->Picture5->x() : w_->Picture5->y(), s.previewPixels);
            w_->SSCommand4->setFocus();
        }
        // The spin bar's lower arrow raises the value and writes the box.
        w_->VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(w_->Text1->text(), QStringLiteral(" 6"));
        QCOMPARE(w_->startRightMm(), 6.0);
        // Cancel keeps the offsets and sizes the window round the image.
        QTest::mouseClick(w_->SSCommand4, Qt::LeftButton);
        QVERIFY(!w_->Picture3->isVisible());
        QCOMPARE(w_->startRightMm(), 6.0);
        QCOMPARE(w_->startDownMm(), 20.0);
        QVERIFY(std::abs(outerWidth() - (320 * 15.0 + 150)) < 15);
        QVERIFY(std::abs(outerHeight() - (240 * 15.0 + 950)) < 15);
    }

    void theSetUpChangesThePanelsLimitsNextTime()
    {
        openFromPlayer(halves(320, 240));
        // Cancelled: nothing changes.
        setPrinterSetupAnswerer([](QPrinter &printer) {
            printer.setPageOrientation(QPageLayout::Landscape);
            return false;
        });
        QTest::mouseClick(w_->SSCommand2, Qt::LeftButton);
        QTRY_COMPARE(standInsUp(), 0);
        QTest::mouseClick(w_->SSCommand6, Qt::LeftButton);
        QCOMPARE(w_->VScroll1->maximum(), 210);
        QTest::mouseClick(w_->SSCommand4, Qt::LeftButton);
        setPrinterSetupAnswerer([](QPrinter &printer) {
            printer.setPageOrientation(QPageLayout::Landscape);
            return true;
        });
        QTest::mouseClick(w_->SSCommand2, Qt::LeftButton);
        QTRY_COMPARE(standInsUp(), 0);
        setPrinterSetupAnswerer({});
        QTest::mouseClick(w_->SSCommand6, Qt::LeftButton);
        QCOMPARE(w_->VScroll1->maximum(), 297);
        QCOMPARE(w_->VScroll2->maximum(), 210);
        programPrinter().setPageOrientation(QPageLayout::Portrait);
    }

    void closingReportsWhetherTheCutWindowWaits()
    {
        for (const int source : {1, 2}) {
            w_ = new PrintWindow(state_, settings_);
            if (source == 1)
                w_->loadFromPlayer(halves(32, 24), QStringLiteral("x"));
            else
                w_->loadFromCut(halves(32, 24), QStringLiteral("x"));
            w_->show();
            QSignalSpy closed(w_.data(), &PrintWindow::closed);
            QTest::mouseClick(w_->SSCommand1, Qt::LeftButton);
            QCOMPARE(closed.size(), 1);
            QCOMPARE(closed.first().at(0).toBool(), source == 2);
            QTRY_VERIFY(!w_);
        }
        // Opened from the player while the cut window asked meanwhile: it
        // is let go all the same.
        w_ = new PrintWindow(state_, settings_);
        w_->loadFromPlayer(halves(32, 24), QStringLiteral("x"));
        w_->cutWindowWaits();
        QSignalSpy closed(w_.data(), &PrintWindow::closed);
        w_->close();
        QCOMPARE(closed.first().at(0).toBool(), true);
    }

    // The panel's spin bars are reached by Tab and moved by the keys as by
    // their arrows, and Escape closes the window as its close box does.
    void theKeyboardWorksThePanelAndEscapeCloses()
    {
        openFromPlayer(halves(320, 240));
        QTest::mouseClick(w_->SSCommand6, Qt::LeftButton);
        QApplication::setActiveWindow(w_);
        QVERIFY(QApplication::activeWindow() == w_);
        QList<QWidget *> stops;
        w_->Text1->setFocus();
        for (int i = 0; i < 12 && !stops.contains(QApplication::focusWidget()); ++i) {
            stops << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget *bar : {static_cast<QWidget *>(w_->VScroll1), static_cast<QWidget *>(w_->VScroll2),
                             static_cast<QWidget *>(w_->VScroll3)})
            QVERIFY2(stops.contains(bar), qPrintable(bar->objectName() + QStringLiteral(" is not a Tab stop")));
        w_->VScroll3->setFocus();
        QTest::keyClick(w_->VScroll3, Qt::Key_Down);
        QCOMPARE(w_->Label10->text(), QStringLiteral(" 101"));
        QTest::keyClick(w_->VScroll3, Qt::Key_End);
        QCOMPARE(w_->Label10->text(), QStringLiteral(" 999"));
        w_->VScroll1->setFocus();
        QTest::keyClick(w_->VScroll1, Qt::Key_PageDown);
        QCOMPARE(w_->Text1->text(), QStringLiteral(" 6"));
        QSignalSpy closed(w_.data(), &PrintWindow::closed);
        QTest::keyClick(w_->Text1, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(!w_);
    }

    void aHugeZoomMakesNoImageAndNoCrash()
    {
        settings_.PrintZoom = 30000;
        openFromPlayer(halves(4000, 3000));
        QVERIFY(w_->Picture2->printImage().isNull());
        QTest::mouseClick(w_->SSCommand6, Qt::LeftButton);
        QTest::mouseClick(w_->SSCommand3, Qt::LeftButton);
    }
};

QTEST_MAIN(PrintWindowTest)
#include "print_window_qtest.moc"
