// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard seam on a real X display, read back by another X client
// (xclip) as a program pasting the bitmap would.

#include "platform/Clipboard.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace quorvid;
using testsupport::readClipboard;

namespace {
// Six distinct pixels: a swap, a mirror or a lost row shows.
QImage sixPixels()
{
    // The constructor leaves the pixels uninitialised, so the loop below has to set all six.
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(0, 0, 255),
                            qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(40, 80, 120)};
    // Fills row by row: index 4 lands at column 1, row 1.
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

} // namespace

// The slots share the one system clipboard, so each puts its own image there before reading and
// none relies on what another left.
class ClipboardTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void otherProgramsReadTheImage_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QStringLiteral("image/png") << QByteArray("PNG");
        QTest::newRow("bmp") << QStringLiteral("image/bmp") << QByteArray("BMP");
    }
    void otherProgramsReadTheImage()
    {
        QFETCH(QString, mimeType);
        QFETCH(QByteArray, format);
        const QImage image = sixPixels();
        putImageOnClipboard(image);
        const QByteArray data = readClipboard(mimeType);
        QVERIFY2(!data.isEmpty(), "xclip read nothing");
        // Naming the format keeps the decoder to the type that was asked for. Data that does not
        // decode gives a null image, which the size check catches before any pixel is read.
        const QImage back = QImage::fromData(data, format.constData());
        QCOMPARE(back.size(), image.size());
        // Each pixel read back is rebuilt from red, green and blue with full alpha, so a format
        // that returns another alpha value still compares equal.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(qRgb(qRed(back.pixel(x, y)), qGreen(back.pixel(x, y)), qBlue(back.pixel(x, y))),
                         image.pixel(x, y));
    }

    void aNewImageReplacesTheLast()
    {
        putImageOnClipboard(sixPixels());
        QImage second(5, 4, QImage::Format_RGB32);
        second.fill(qRgb(10, 20, 30));
        putImageOnClipboard(second);
        const QImage back = QImage::fromData(readClipboard(QStringLiteral("image/png")), "PNG");
        QCOMPARE(back.size(), QSize(5, 4));
        // Column 4, row 3 is the far corner of the second image and lies outside the first, which
        // is only 3 x 2.
        QCOMPARE(back.pixel(4, 3), second.pixel(4, 3));
    }
};

QTEST_MAIN(ClipboardTest)
#include "clipboard_qtest.moc"
