// SPDX-License-Identifier: GPL-3.0-or-later
// The built program on a photo taken on its side: a JPEG stored 640 x 480
// whose EXIF orientation says "a quarter turn clockwise" is a 480 x 640
// picture to everything a user does with it: copied whole, it reaches
// another program upright at its full size; its catalog cell has the
// upright thumbnail and the size " 480× 640"; a still of it is printed
// upright. Each run has a copy of the program and a HOME of its own.

#include "imaging/ImagingKit.h"
#include "settings/Settings.h"
#include "support/PrintedPage.h"
#include "support/ProgramUnderTest.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "core/Version.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace programtest;
using namespace testsupport;
using quorvid::Settings;

namespace {

const QString MainTitle = QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION);
const QString CatalogTitle = QStringLiteral("カタログ");

// Places in the client areas, in pixels at 15 twips a pixel.
const QPoint PlayerCopy(200, 20);   // コピー: 2800, 60 twips
const QPoint PlayerPrint(285, 28);  // 印刷: 3900, 60, clear of its range toggle
const QPoint MainCatalog(231, 14);  // ｶﾀﾛｸﾞ: 3120, 0
const QPoint PrintPanel(64, 22);    // the print window's 印刷: 660, 60
const QPoint PrintRightBox(100, 111); // Text1 on the panel: 1200, 1485
const QPoint PrintStart(48, 242);   // 開  始: 240, 3360 on the panel at the corner
// Row 0 of a catalog sheet at its top (680 twips): the thumbnail of column
// 0 or 1 at 120 or 1680, 600 on the sheet, 1335 x 1215; the details label
// at 0 or 1560, 270 on it, 1575 x 270.
QRect thumbnailRect(int column)
{
    return {column == 0 ? 8 : 112, 85, 89, 81};
}
QRect detailsRect(int column)
{
    return {column == 0 ? 0 : 104, 63, 105, 18};
}

// The upright picture's corners: a quarter turn clockwise brings the
// stored bottom-left quarter to the top-left.
constexpr Quarter UprightCorners[4] = {BottomLeft, TopLeft, BottomRight, TopRight};

// The photo as a camera held on its side writes it: the quarters picture
// stored at `width` x `height`, tagged with orientation 6.
QByteArray photoOnItsSide(int width, int height)
{
    return withSegmentAfterSoi(quorvid::encodeJpeg(quartersPicture(width, height), 95, quorvid::JpegColour::Colour),
                               exifOrientationSegment(6));
}

// The same photo stored upright (no tag), drawn quarter by quarter.
QByteArray photoStoredUpright(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    const int left = width / 2, top = height / 2;
    painter.fillRect(0, 0, left, top, QColor(QuarterColours[UprightCorners[0]]));
    painter.fillRect(left, 0, width - left, top, QColor(QuarterColours[UprightCorners[1]]));
    painter.fillRect(0, top, left, height - top, QColor(QuarterColours[UprightCorners[2]]));
    painter.fillRect(left, top, width - left, height - top, QColor(QuarterColours[UprightCorners[3]]));
    painter.end();
    return quorvid::encodeJpeg(image, 95, quorvid::JpegColour::Colour);
}

QString describe(QRgb colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

// Empty when the corners of `rect` in `image`, `inset` pixels in, have the
// upright picture's colours; otherwise what they have.
QString uprightCornersIn(const QImage &image, const QRect &rect, int inset)
{
    const QRect in = rect.adjusted(inset, inset, -inset, -inset);
    const QPoint corners[4] = {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight()};
    QStringList found;
    bool upright = true;
    for (int i = 0; i < 4; ++i) {
        const QRgb colour = image.valid(corners[i]) ? image.pixel(corners[i]) : 0;
        upright = upright && nearColour(colour, QuarterColours[UprightCorners[i]], 40);
        found << describe(colour);
    }
    return upright ? QString() : QStringLiteral("corners TL TR BL BR: ") + found.join(QLatin1Char(' '));
}

// The window's pixels, the window raised first so that no other window of
// the program covers it.
QImage raisedWindowImage(const QString &windowId)
{
    return raiseWindow(windowId) ? windowImage(windowId) : QImage();
}

// One run of the program: a copy of its own with a HOME of its own (the
// print support reads the user's files there), printing on `printer` when
// one is given.
class Run {
public:
    explicit Run(const QString &printer = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral(".cache")));
        const QString runtime = home_.filePath(QStringLiteral("runtime"));
        QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (!printer.isEmpty()) {
            environment.insert(QStringLiteral("PRINTER"), printer);
            environment.insert(QStringLiteral("LPDEST"), printer);
        }
        process_.setProcessEnvironment(environment);
    }
    bool ok() const { return copy_.ok() && home_.isValid(); }
    QProcess &process() { return process_; }
    QString filePath(const QString &name) const { return copy_.filePath(name); }

    // Started on `arguments` in `folder` (its own when empty), staying 300 s
    // on each picture.
    bool start(const QStringList &arguments, const QString &folder = {})
    {
        Settings settings;
        settings.ImageSeconds = 300;
        if (!ok() || !quorvid::WriteSettingsFile(copy_.folder(), settings))
            return false;
        copy_.start(process_, arguments, folder);
        return process_.state() == QProcess::Running;
    }

    bool end()
    {
        process_.terminate();
        return endedCleanly(process_);
    }

private:
    ProgramCopy copy_;
    QTemporaryDir home_;
    QProcess process_;
};

} // namespace

class OrientationRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir media_;

    // The photo on its side in the media folder, stored at `size`.
    QString writePhoto(const QString &name, QSize size)
    {
        const QString path = QDir(media_.path()).filePath(name);
        return writeFile(path, photoOnItsSide(size.width(), size.height())) ? path : QString();
    }

private slots:
    void initTestCase() { QVERIFY(media_.isValid()); }

    void copiedWholeItReachesAnotherProgramUpright()
    {
        const QString photo = writePhoto(QStringLiteral("copy.jpg"), {640, 480});
        QVERIFY(!photo.isEmpty());
        Run run;
        QVERIFY(run.start({photo, photo}));
        const QRect player = waitForSettledWindow(run.process(), QStringLiteral(" 1/ 2  ") + photo);
        QVERIFY(player.isValid());
        QVERIFY(clickAt(player.topLeft() + PlayerCopy));
        QImage pasted;
        pollUntil(
            [&] {
                pasted = QImage::fromData(readClipboard(QStringLiteral("image/png")), "PNG");
                return !pasted.isNull();
            },
            10000);
        QCOMPARE(pasted.size(), QSize(480, 640));
        const QString wrong = uprightCornersIn(pasted.convertToFormat(QImage::Format_RGB32), pasted.rect(), 4);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY(run.end());
    }

    void itsCatalogCellIsThatOfTheUprightPhoto()
    {
        // Cell 0 the photo on its side, cell 1 the same photo stored
        // upright: the same thumbnail, the same details label.
        Run run;
        QVERIFY(run.ok());
        QVERIFY(writeFile(run.filePath(QStringLiteral("a_on_its_side.jpg")), photoOnItsSide(640, 480)));
        QVERIFY(writeFile(run.filePath(QStringLiteral("b_upright.jpg")), photoStoredUpright(480, 640)));
        QVERIFY(run.start({}));
        const QRect main = waitForWindow(run.process(), MainTitle);
        QVERIFY(main.isValid());
        QVERIFY(clickAt(main.topLeft() + MainCatalog));
        const QString catalog = waitForWindowId(run.process(), CatalogTitle, 30000);
        QVERIFY(!catalog.isEmpty());
        // The build has ended once both thumbnails are painted and the
        // player window has gone.
        const QString lastPlayer = QStringLiteral(" 2/ 2  ") + run.filePath(QStringLiteral("b_upright.jpg"));
        QImage cells;
        const bool built = pollUntil(
            [&] {
                cells = raisedWindowImage(catalog);
                return uprightCornersIn(cells, thumbnailRect(1), 6).isEmpty()
                       && windowIds(run.process(), lastPlayer).isEmpty();
            },
            60000, 500);
        QVERIFY2(built, qPrintable(QStringLiteral("the upright photo's cell was not built: ")
                                   + uprightCornersIn(cells, thumbnailRect(1), 6)));
        const QString wrong = uprightCornersIn(cells, thumbnailRect(0), 6);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("the thumbnail of the photo on its side: ") + wrong));
        // " 480× 640" in both: the labels' pixels are the same, and hold text.
        const QRect inner(2, 0, detailsRect(0).width() - 4, detailsRect(0).height());
        const QImage details0 = cells.copy(inner.translated(detailsRect(0).topLeft()));
        const QImage details1 = cells.copy(inner.translated(detailsRect(1).topLeft()));
        QSet<QRgb> shades;
        for (int y = 0; y < details1.height(); ++y)
            for (int x = 0; x < details1.width(); ++x)
                shades.insert(details1.pixel(x, y));
        QVERIFY2(shades.size() > 1, "the details label of the upright photo is blank");
        QVERIFY2(details0 == details1, "the photo on its side has other details than the upright photo");
        QVERIFY(run.end());
    }

    void aStillOfItIsPrintedUpright()
    {
        const TestPrintQueue queue = testPrintQueue();
        if (!queue.unavailable.isEmpty())
            QSKIP(qPrintable(queue.unavailable));
        // Stored 320 x 240 so that, upright at its own size, it fits on the
        // screen whole.
        const QString photo = writePhoto(QStringLiteral("print.jpg"), {320, 240});
        QVERIFY(!photo.isEmpty());
        Run run(queue.printer);
        QVERIFY(run.start({photo, photo}));
        const QString caption = QStringLiteral(" 1/ 2  ") + photo;
        const QRect player = waitForSettledWindow(run.process(), caption);
        QVERIFY(player.isValid());
        QVERIFY(clickAt(player.topLeft() + PlayerPrint));
        const QString printTitle = QStringLiteral("印刷　[") + caption + QStringLiteral("]");
        const QString printWindow = waitForWindowId(run.process(), printTitle, 20000);
        QVERIFY2(!printWindow.isEmpty(), "the print window did not open");
        const QRect print = waitForSettledWindow(run.process(), printTitle);
        QVERIFY(print.isValid());
        QVERIFY(clickAt(print.topLeft() + PrintPanel));
        // The panel lies over the print image once it is open: its box for
        // the offset to the right shows white.
        QVERIFY2(pollUntil(
                     [&] {
                         const QImage shown = raisedWindowImage(printWindow);
                         return shown.valid(PrintRightBox) && nearColour(shown.pixel(PrintRightBox), qRgb(255, 255, 255), 16);
                     },
                     10000),
                 "the print panel did not open");
        const QStringList before = pdfFiles(queue.pdfFolder);
        QVERIFY(clickAt(print.topLeft() + PrintStart));
        QString why;
        const QString pdf = waitForPrintedPdf(queue.pdfFolder, before, 60000, &why);
        QVERIFY2(!pdf.isEmpty(), qPrintable(why));
        constexpr int Dpi = 150;
        const QImage page = rasterisePdf(pdf, Dpi);
        QVERIFY(!page.isNull());
        // 240 x 320 pixels of 15 twips at 100 %: 63.5 x 84.7 mm, upright.
        const QRectF printed = findPicture(page, Dpi, 40);
        const QSizeF upright(240 * 15 * 25.4 / 1440, 320 * 15 * 25.4 / 1440);
        const QString size = QStringLiteral("printed %1 x %2 mm, expected %3 x %4")
                                 .arg(printed.width()).arg(printed.height()).arg(upright.width()).arg(upright.height());
        QVERIFY2(std::abs(printed.width() - upright.width()) <= 0.5, qPrintable(size));
        QVERIFY2(std::abs(printed.height() - upright.height()) <= 0.5, qPrintable(size));
        // The middle of each quarter has the upright picture's colour there.
        const QPointF quarters[4] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
        for (int i = 0; i < 4; ++i) {
            const QPointF at(printed.x() + quarters[i].x() * printed.width(),
                             printed.y() + quarters[i].y() * printed.height());
            const QColor colour = colourAtMm(page, Dpi, at);
            QVERIFY2(sameColour(colour, QColor(QuarterColours[UprightCorners[i]]), 40),
                     qPrintable(QStringLiteral("quarter %1 is %2").arg(i).arg(describe(colour.rgb()))));
        }
        QVERIFY(run.end());
    }
};

QTEST_GUILESS_MAIN(OrientationRunTest)
#include "orientation_run_qtest.moc"
