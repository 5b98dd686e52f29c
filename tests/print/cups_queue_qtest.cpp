// SPDX-License-Identifier: GPL-3.0-or-later
// The printing chain the print window's tests rely on: a picture drawn with
// QPainter on a QPrinter on the private queue reaches the queue's folder as
// a PDF, and read back at 150 dpi it lies where it was drawn, at its size,
// the right way round and in its colours.

#include "support/PrintedPage.h"
#include "support/TestImages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdio>

using namespace testsupport;

namespace {

constexpr int Dpi = 150;
constexpr double PlaceTolerance = 0.5; // mm
constexpr int ColourTolerance = 40;

// 40 x 30 mm at 10 pixels a millimetre: red, its left half blue, a green
// band 5 mm high along the top. A mirrored, upturned or cut-off picture
// shows.
QImage testPicture()
{
    return testsupport::halvesPicture(400, 300, 50).mirrored(true, false);
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2) %3 x %4 mm").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class CupsQueueTest : public QObject {
    Q_OBJECT

private slots:
    void pictureLandsWhereItWasDrawn();
    void theQueueIsTheDefaultWhateverTheUsersOwnOptionsSay();
};

// This program run with DefaultPrinterArgument prints the name of the
// default printer as the print support sees it, and ends.
constexpr char DefaultPrinterArgument[] = "--default-printer";

void CupsQueueTest::theQueueIsTheDefaultWhateverTheUsersOwnOptionsSay()
{
    const TestPrintQueue queue = testPrintQueue();
    if (!queue.unavailable.isEmpty())
        QSKIP(qPrintable(queue.unavailable));
    // A user whose own options name another default printer.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".cups")));
    QFile options(home.filePath(QStringLiteral(".cups/lpoptions")));
    QVERIFY(options.open(QIODevice::WriteOnly));
    QVERIFY(options.write("Default SomePrinter\n") > 0);
    options.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(DefaultPrinterArgument)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), queue.printer);
}

void CupsQueueTest::pictureLandsWhereItWasDrawn()
{
    const TestPrintQueue queue = testPrintQueue();
    if (!queue.unavailable.isEmpty())
        QSKIP(qPrintable(queue.unavailable));

    // The program prints on the default printer as a user's desktop has
    // it: here that is the private queue, reached through the scheduler.
    QCOMPARE(QPrinterInfo::defaultPrinterName(), queue.printer);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue.printer);
    QVERIFY(printer.isValid());
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    printer.setDocName(QStringLiteral("cups queue check"));
    const PrintableArea area = printableArea(printer);
    QVERIFY(area.paint.isValid());

    const QPointF offset(10, 20); // mm from the printable area's corner
    const QSizeF size(40, 30);
    const double perMm = printer.resolution() / 25.4;
    const QStringList before = pdfFiles(queue.pdfFolder);
    QPainter painter;
    QVERIFY(painter.begin(&printer));
    painter.drawImage(QRectF(offset * perMm, size * perMm), testPicture());
    QElapsedTimer took;
    took.start();
    QVERIFY(painter.end());

    QString why;
    const QString pdf = waitForPrintedPdf(queue.pdfFolder, before, 60000, &why);
    QVERIFY2(!pdf.isEmpty(), qPrintable(why));
    qInfo("one print through the queue: %lld ms from the end of painting to the whole PDF",
          static_cast<long long>(took.elapsed()));

    const QImage page = rasterisePdf(pdf, Dpi);
    QVERIFY(!page.isNull());
    // The sheet keeps its size: the chain neither scales the page nor
    // puts it on other paper.
    QVERIFY2(qAbs(pixelsToMm(page.width(), Dpi) - area.page.width()) < 1
                 && qAbs(pixelsToMm(page.height(), Dpi) - area.page.height()) < 1,
             qPrintable(QStringLiteral("page %1 x %2 px at %3 dpi, sheet %4 x %5 mm")
                            .arg(page.width()).arg(page.height()).arg(Dpi)
                            .arg(area.page.width()).arg(area.page.height())));

    const QRectF expected(area.onPage(offset), size);
    const QRectF found = findPicture(page, Dpi, ColourTolerance);
    const QString places = QStringLiteral("found %1, expected %2").arg(describe(found), describe(expected));
    QVERIFY2(qAbs(found.left() - expected.left()) <= PlaceTolerance
                 && qAbs(found.top() - expected.top()) <= PlaceTolerance
                 && qAbs(found.right() - expected.right()) <= PlaceTolerance
                 && qAbs(found.bottom() - expected.bottom()) <= PlaceTolerance,
             qPrintable(places));

    // Sampled well inside each part, away from the smoothed edges.
    const struct {
        const char *part;
        QPointF at; // mm from the picture's top-left
        QColor colour;
    } samples[] = {
        {"left half", {10, 18}, Qt::blue},
        {"right half", {30, 18}, Qt::red},
        {"band over the left half", {10, 2.5}, Qt::green},
        {"band over the right half", {30, 2.5}, Qt::green},
        {"paper left of the picture", {-3, 15}, Qt::white},
        {"paper below the picture", {20, 33}, Qt::white},
    };
    for (const auto &sample : samples) {
        const QColor colour = colourAtMm(page, Dpi, expected.topLeft() + sample.at);
        QVERIFY2(sameColour(colour, sample.colour, ColourTolerance),
                 qPrintable(QStringLiteral("%1: %2, expected %3")
                                .arg(QLatin1String(sample.part), colour.name(), sample.colour.name())));
    }
}

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], DefaultPrinterArgument) == 0) {
        QGuiApplication application(argc, argv);
        std::printf("%s\n", qPrintable(QPrinterInfo::defaultPrinterName()));
        return 0;
    }
    QApplication application(argc, argv);
    CupsQueueTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "cups_queue_qtest.moc"
