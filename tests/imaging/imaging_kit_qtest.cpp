// SPDX-License-Identifier: GPL-3.0-or-later
// The kit's display and clipboard effect on a real X display.

#include "imaging/ImagingKit.h"
#include "imaging/ImgKitDisp.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImageWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvid;

namespace {

// Left half red, right half blue.
QImage twoColours(int w, int h)
{
    // Blue fills everything first, then columns below w / 2 turn red. With an odd width the middle
    // column stays blue.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// The limits leave room for JPEG loss and scaling around pure 255 and 0, and green is not looked
// at.
bool reddish(QRgb c) { return qRed(c) > 200 && qBlue(c) < 60; }
bool bluish(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60; }

} // namespace

// Each private slot runs as a test with its own kit and display. Only `dir` is shared between
// them.
class ImagingKitQTest : public QObject {
    Q_OBJECT

private:
    // The name comes from the size alone, so a second call with the same size overwrites the first
    // file. A failed write only warns; the caller's check of the handle then ends the test.
    QString jpeg(int w, int h)
    {
        const QString path = dir.filePath(QStringLiteral("%1x%2.jpg").arg(w).arg(h));
        QImageWriter writer(path, "jpg");
        writer.setQuality(95);
        if (!writer.write(twoColours(w, h)))
            qWarning() << writer.errorString();
        return path;
    }

    QTemporaryDir dir;

private slots:
    void stretchedDisplayDecodesAtTheCoveringScaleAndGrabsTheImage()
    {
        ImagingKit kit;
        const ImgKitHandle handle = kit.ImgKitFileLoad(jpeg(4000, 3000));
        QVERIFY(handle != 0);
        ImgKitDisp display(kit);
        display.resize(400, 300);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        display.setHandle(handle);
        display.setAction(ImgKitDisp::Stretched);
        QCOMPARE(display.execute(), ImgKitStatus::Ok);
        // The smallest eighth that covers 400 x 300 is 1/8 of 4000 x 3000, so 500 x 375 is decoded
        // and the display scales that down to its own size.
        QCOMPARE(display.decodedSize(), QSize(500, 375));

        const QImage grab = display.grab().toImage();
        QCOMPARE(grab.size(), QSize(400, 300));
        // Columns 100 and 300 lie 100 pixels to either side of the seam at 200, so blurring there
        // cannot change the result.
        QVERIFY(reddish(grab.pixel(100, 150)));
        QVERIFY(bluish(grab.pixel(300, 150)));

        // Freeing the kit image leaves the shown picture, as a grab after it needs.
        QCOMPARE(kit.ImgKitMemFree(handle), ImgKitStatus::Ok);
        display.repaint();
        QVERIFY(reddish(display.grab().toImage().pixel(100, 150)));
        // The display still holds the freed number, so this is an unknown handle. Only 0 counts as
        // having none.
        QCOMPARE(display.execute(), ImgKitStatus::UnknownHandle);
        display.setHandle(0);
        QCOMPARE(display.execute(), ImgKitStatus::NoHandle);
    }

    void ownSizeActionsDifferOnlyInAnUndersizedDisplay()
    {
        ImagingKit kit;
        const ImgKitHandle handle = kit.ImgKitFileLoad(jpeg(300, 200));
        QVERIFY(handle != 0);
        ImgKitDisp display(kit);
        display.setHandle(handle);
        // isVisible() is also false for a child of a hidden window, so the count means something
        // only after show().
        const auto bars = [&display] {
            int shown = 0;
            for (QScrollBar *bar : display.findChildren<QScrollBar *>())
                shown += bar->isVisible() ? 1 : 0;
            return shown;
        };

        // At its own size both show the whole image 1:1 without bars.
        display.resize(300, 200);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        for (int action : {ImgKitDisp::OwnSizeScrolled, ImgKitDisp::OwnSize}) {
            display.setAction(action);
            QCOMPARE(display.execute(), ImgKitStatus::Ok);
            QCOMPARE(display.decodedSize(), QSize(300, 200));
            QCOMPARE(bars(), 0);
            const QImage grab = display.grab().toImage();
            // The seam is at column 150. Ten pixels to each side show that the image is neither
            // scaled nor shifted by more than that.
            QVERIFY(reddish(grab.pixel(140, 100)));
            QVERIFY(bluish(grab.pixel(160, 100)));
        }

        // Smaller than the image: Action 3 cuts it off, Action 1 scrolls it.
        display.resize(120, 100);
        display.setAction(ImgKitDisp::OwnSize);
        QCOMPARE(display.execute(), ImgKitStatus::Ok);
        QCOMPARE(bars(), 0);
        // Column 110 is red only if the image is 1:1 from its left edge. Stretched to 120 the seam
        // would be at 60, and centred this would be image column 200, both blue.
        QVERIFY(reddish(display.grab().toImage().pixel(110, 50)));
        display.setAction(ImgKitDisp::OwnSizeScrolled);
        QCOMPARE(display.execute(), ImgKitStatus::Ok);
        QCOMPARE(bars(), 2);
        // The order of the children is not relied on: if the first bar is the vertical one, the
        // last is taken.
        auto *hBar = display.findChildren<QScrollBar *>().first();
        if (hBar->orientation() != Qt::Horizontal)
            hBar = display.findChildren<QScrollBar *>().last();
        // At most 120 of the 300 columns fit, so at the maximum the view starts at column 180 or
        // later, past the seam at 150.
        hBar->setValue(hBar->maximum());
        QVERIFY(bluish(display.grab().toImage().pixel(10, 10)));

        // The handle is still valid here, so the failure comes from the action number, and
        // execute() is what reports it.
        display.setAction(7);
        QCOMPARE(display.execute(), ImgKitStatus::Failed);
    }

    void clickAndAssistivePressBothReport()
    {
        ImagingKit kit;
        ImgKitDisp display(kit);
        display.resize(50, 50);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QSignalSpy clicked(&display, &ImgKitDisp::clicked);
        QTest::mouseClick(&display, Qt::LeftButton);
        // No handle was set, so a display without a picture reports clicks too.
        QCOMPARE(clicked.count(), 1);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&display);
        QVERIFY(face && face->actionInterface());
        QCOMPARE(face->role(), QAccessible::Graphic);
        // The count is read straight after this call without running the event loop, so the press
        // has to emit the signal directly.
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 2);
    }

    void clipboardEffectPutsTheWholeImage()
    {
        ImagingKit kit;
        // The load asks for a 64 x 48 view, yet the clipboard must get all 640 x 480 pixels, not
        // the reduced decode.
        const ImgKitHandle handle = kit.ImgKitFileLoad(jpeg(640, 480), QSize(64, 48));
        QVERIFY(handle != 0);
        // Without clearing, an image left on the clipboard earlier could satisfy the checks below.
        QGuiApplication::clipboard()->clear();
        QCOMPARE(kit.ImgKitEffect(handle, ImgKitEffectClipboardAction), ImgKitStatus::Ok);
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(640, 480));
        QVERIFY(reddish(copied.pixel(100, 240)));
        QVERIFY(bluish(copied.pixel(540, 240)));

        // The handle is checked while still loaded, so Failed is about the effect number and not
        // about the image.
        QCOMPARE(kit.ImgKitEffect(handle, 3), ImgKitStatus::Failed);
        kit.ImgKitMemFree(handle);
        QCOMPARE(kit.ImgKitEffect(handle, ImgKitEffectClipboardAction), ImgKitStatus::UnknownHandle);
        QCOMPARE(kit.ImgKitEffect(0, ImgKitEffectClipboardAction), ImgKitStatus::NoHandle);
    }
};

// The class is declared in this source file, so its moc output has to be included here for the
// slots to be found.
QTEST_MAIN(ImagingKitQTest)
#include "imaging_kit_qtest.moc"
