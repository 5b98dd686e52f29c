// SPDX-License-Identifier: GPL-3.0-or-later
// The built program run as a user meets it, on what once went wrong: a
// print on a printer whose printable area lies inside the sheet, a catalog
// built onto one that ends on a full sheet, range mode against the step
// keys and against two presses without a move, the cut save dialog's
// folder, and going back from a movie that was never started. Each run has
// a copy of the program, a HOME and settings of its own, and ends the
// program.

#include "support/AccessibilityBus.h"
#include "support/PrintedPage.h"
#include "support/ProgramUnderTest.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "core/Version.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace programtest;
using quorvid::Settings;

namespace {

const QString MainTitle = QStringLiteral("Ｑｕｏｒｖｉｄ ver." QUORVID_VERSION);
const QString SplashTitle = QStringLiteral("Quorvid");
const QString CatalogTitle = QStringLiteral("カタログ");
const QString GalleryTitle = QStringLiteral("カットクリップボード");
const QString SaveDialogTitle = QStringLiteral("ﾋﾟｲｸﾁｬｰの保存");

// Places in the client areas, in pixels at 15 twips a pixel (the centres
// of the controls, clear of the small range toggles on コピー, カット and
// 印刷 of the player).
namespace player {
const QPoint Copy(200, 28);    // 2800, 60 twips
const QPoint Cut(240, 28);     // 3350, 60
const QPoint Print(285, 28);   // 3900, 60
const QPoint Release(58, 28);  // 解除: 600, 60 (the range panel) + 0, 0
const QRect RangeLabel(80, 14, 73, 15); // 範囲指定中....: 1200, 210, 1095 x 225
const int PictureTop = 48;     // 720
} // namespace player
namespace printwindow {
const QPoint Print(64, 22);    // 660, 60
const QPoint Right(100, 111);  // Text1: 120 + 1080, 840 + 645 on the panel
const QPoint Down(100, 141);   // Text2: 120 + 1080, 840 + 1080
const QPoint Start(48, 242);   // 開  始: 240, 3360
} // namespace printwindow
namespace catalog {
const QPoint Register(104, 22);        // 登録: 1260, 60
const QPoint SheetBarLeft(6, 318);     // the sheet bar: 0, 4680, 3495 wide
const QPoint SheetBarRight(226, 318);
// A sheet at the top of its rows lies at 680 twips; a thumbnail of row 0
// at 120 (column 0) or 1680 (column 1), 600 on it, 1335 x 1215.
const QPoint Row0Column0(52, 125);
const QPoint Row0Column1(156, 125);
} // namespace catalog
namespace mainwindow {
const QPoint Catalog(231, 14);  // ｶﾀﾛｸﾞ: 3120, 0
const QPoint FolderRow(60, 50); // the folder list's first row: 120, 600
const QPoint Run(496, 20);      // 実行: 7080, 0
} // namespace mainwindow

bool writeBmp(const QString &path, QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path, "BMP");
}

// The share of the pixels of `rect` in `image` within `tolerance` of
// `colour`.
double shareOf(const QImage &image, const QRect &rect, QRgb colour, int tolerance)
{
    int near = 0, all = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (!image.valid(x, y))
                continue;
            ++all;
            near += testsupport::nearColour(image.pixel(x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return all ? double(near) / all : 0;
}

QString describe(QRgb colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

// The colour of one pixel of a window, from a fresh image of it.
QRgb colourIn(const QString &windowId, const QPoint &at)
{
    const QImage image = windowImage(windowId);
    return image.valid(at) ? image.pixel(at) : 0;
}

// The range panel (解除, 範囲指定中...., the readout) lies over the
// toolbar while a range is marked: its label's dark ground shows.
bool rangePanelUp(const QString &player)
{
    return shareOf(windowImage(player), player::RangeLabel, qRgb(64, 64, 64), 12) > 0.3;
}

bool focusWindow(const QString &windowId)
{
    return testsupport::runProgram(QStringLiteral("xdotool"),
                                   {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId}, 10000);
}

// One run of the program: a copy of its own, with a HOME of its own (the
// print support and the file dialog read the user's files there).
class Run {
public:
    Run()
    {
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("HOME"), home_.path());
        for (const auto &[name, sub] : {std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_CACHE_HOME", ".cache"},
                                        std::pair{"XDG_DATA_HOME", ".local/share"}, std::pair{"XDG_RUNTIME_DIR", "runtime"}})
            environment_.insert(QString::fromLatin1(name), home_.filePath(QString::fromLatin1(sub)));
        QDir(home_.path()).mkdir(QStringLiteral("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool ok() const { return copy_.ok() && home_.isValid(); }
    void setVariable(const QString &name, const QString &value) { environment_.insert(name, value); }
    QProcessEnvironment &environment() { return environment_; }
    QProcess &process() { return process_; }

    bool start(const Settings &settings, const QStringList &arguments, const QString &folder)
    {
        if (!ok() || !quorvid::WriteSettingsFile(copy_.folder(), settings))
            return false;
        process_.setProcessEnvironment(environment_);
        copy_.start(process_, arguments, folder);
        return process_.state() == QProcess::Running;
    }

    // Started on a list of pictures: the player window's id once it shows
    // the first and stays where it is laid out for it, or "".
    QString startOnPictures(const Settings &settings, const QStringList &pictures)
    {
        if (!start(settings, pictures, QDir::tempPath()))
            return {};
        const QString caption = QStringLiteral(" 1/ %1  ").arg(pictures.size()) + pictures.first();
        const QString id = waitForWindowId(process_, caption);
        return id.isEmpty() || !settled(caption).isValid() ? QString() : id;
    }

    // The window titled `title` once it has kept its place for a moment.
    QRect settled(const QString &title)
    {
        QRect last;
        const bool still = pollUntil(
            [&] {
                const QRect now = windowRect(process_, title);
                const bool same = now.isValid() && now == last;
                last = now;
                return same;
            },
            20000, 500);
        return still ? last : QRect();
    }

    QPoint at(const QString &title, const QPoint &point) { return windowRect(process_, title).topLeft() + point; }

    // SIGTERM ends the program with status 0.
    bool end()
    {
        process_.terminate();
        return endedCleanly(process_);
    }

private:
    ProgramCopy copy_;
    QTemporaryDir home_;
    QProcessEnvironment environment_;
    QProcess process_;
};
} // namespace

class MendsRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir media_;

    QString media(const QString &name) const { return QDir(media_.path()).filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(media_.isValid());
    }

    void printingStartsAtThePrintableAreasCorner_data()
    {
        QTest::addColumn<bool>("margins");
        QTest::newRow("a printable area 12 pt inside the sheet") << true;
        QTest::newRow("the whole sheet printable") << false;
    }
    void printingStartsAtThePrintableAreasCorner()
    {
        // The offsets typed in the print panel count from the corner of
        // the area the default printer can print on, whatever margins the
        // toolkit would give the page.
        QFETCH(bool, margins);
        const testsupport::TestPrintQueue queue = testsupport::testPrintQueue();
        if (!queue.unavailable.isEmpty())
            QSKIP(qPrintable(queue.unavailable));
        const QString printer = margins ? queue.marginPrinter : queue.printer;
        const QPointF areaCorner = margins ? queue.marginAreaMm.topLeft() : QPointF(0, 0);
        const QString picture = media(QStringLiteral("print/halves.bmp"));
        QVERIFY(QDir().mkpath(QFileInfo(picture).path()));
        QVERIFY(testsupport::halvesPicture(320, 240, 40).save(picture, "BMP"));
        Run run;
        QVERIFY(run.ok());
        // The program prints on the default printer.
        run.setVariable(QStringLiteral("PRINTER"), printer);
        run.setVariable(QStringLiteral("LPDEST"), printer);
        Settings settings;
        settings.ImageSeconds = 60;
        const QString player = run.startOnPictures(settings, {picture, picture});
        QVERIFY(!player.isEmpty());
        const QString caption = QStringLiteral(" 1/ 2  ") + picture;
        QVERIFY(clickAt(run.at(caption, player::Print)));
        const QString printTitle = QStringLiteral("印刷　[") + caption + QStringLiteral("]");
        const QString printWindow = waitForWindowId(run.process(), printTitle, 20000);
        QVERIFY2(!printWindow.isEmpty(), "the print window did not open");
        QVERIFY(run.settled(printTitle).isValid());
        QVERIFY(clickAt(run.at(printTitle, printwindow::Print)));
        // The panel lies over the print image: the box for the offset to
        // the right shows white where the image was red.
        QVERIFY2(pollUntil([&] {
                     return testsupport::nearColour(colourIn(printWindow, printwindow::Right), qRgb(255, 255, 255), 16);
                 }, 10000),
                 "the print panel did not open");
        QVERIFY(run.settled(printTitle).isValid());
        QVERIFY(focusWindow(printWindow));
        for (const auto &[box, text] : {std::pair{printwindow::Right, QStringLiteral("10")},
                                        std::pair{printwindow::Down, QStringLiteral("20")}}) {
            // Taking the focus empties the box for typing.
            QVERIFY(clickAt(run.at(printTitle, box)));
            QVERIFY(typeIn(printWindow, text));
        }
        const QStringList before = testsupport::pdfFiles(queue.pdfFolder);
        QVERIFY(clickAt(run.at(printTitle, printwindow::Start)));
        QString why;
        const QString pdf = testsupport::waitForPrintedPdf(queue.pdfFolder, before, 60000, &why);
        QVERIFY2(!pdf.isEmpty(), qPrintable(why));
        constexpr int Dpi = 150;
        const QImage page = testsupport::rasterisePdf(pdf, Dpi);
        QVERIFY(!page.isNull());
        const QRectF printed = testsupport::findPicture(page, Dpi, 40);
        const QPointF corner = areaCorner + QPointF(10, 20);
        // The still at 100 %: 320 x 240 pixels of 15 twips.
        const QSizeF size(320 * 15 * 25.4 / 1440, 240 * 15 * 25.4 / 1440);
        const QString where = QStringLiteral("printed at (%1, %2) mm, %3 x %4; expected (%5, %6), %7 x %8")
                                  .arg(printed.x()).arg(printed.y()).arg(printed.width()).arg(printed.height())
                                  .arg(corner.x()).arg(corner.y()).arg(size.width()).arg(size.height());
        QVERIFY2(std::abs(printed.x() - corner.x()) <= 0.5, qPrintable(where));
        QVERIFY2(std::abs(printed.y() - corner.y()) <= 0.5, qPrintable(where));
        QVERIFY2(std::abs(printed.width() - size.width()) <= 0.5, qPrintable(where));
        QVERIFY2(std::abs(printed.height() - size.height()) <= 0.5, qPrintable(where));
        QVERIFY(run.end());
    }

    void aCatalogBuildAfterAFullSheetStartsTheFreshSheetsFirstRow()
    {
        // 200 pictures fill sheet 0; a second build of two more goes on
        // sheet 1, its first cell in row 0, where it is chosen and
        // registered.
        const QString first = QDir(media(QStringLiteral("catalog"))).absolutePath();
        const QString second = QDir(first).filePath(QStringLiteral("more"));
        const QRgb filler = qRgb(40, 160, 60), cell200 = qRgb(220, 20, 20), cell201 = qRgb(20, 40, 220);
        for (int i = 0; i < 200; ++i)
            QVERIFY(writeBmp(QDir(first).filePath(QStringLiteral("q%1.bmp").arg(i, 3, 10, QLatin1Char('0'))),
                             {64, 48}, filler));
        QVERIFY(writeBmp(QDir(second).filePath(QStringLiteral("q200.bmp")), {64, 48}, cell200));
        QVERIFY(writeBmp(QDir(second).filePath(QStringLiteral("q201.bmp")), {64, 48}, cell201));
        Run run;
        QVERIFY(run.ok());
        QVERIFY(run.start(Settings(), {}, first));
        QProcess &process = run.process();
        const QString main = waitForWindowId(process, MainTitle);
        QVERIFY(!main.isEmpty());
        QVERIFY(pollUntil([&] { return windowIds(process, SplashTitle).isEmpty(); }, 10000));
        MapWatch mainShown(main);
        QVERIFY(mainShown.ok());

        // A build hides the main window and shows it again at its end.
        const auto build = [&](int timeoutMs) {
            const int hides = mainShown.hides(), shows = mainShown.shows();
            if (!raiseWindow(main) || !clickAt(run.at(MainTitle, mainwindow::Catalog)))
                return false;
            return pollUntil([&] { return mainShown.hides() > hides && mainShown.shows() > shows; }, timeoutMs);
        };
        QVERIFY2(build(150000), "the build of 200 pictures did not end");
        const QString catalogWindow = windowId(process, CatalogTitle);
        QVERIFY2(!catalogWindow.isEmpty(), "the catalog window did not stay");

        // Into the subfolder (the folder list's last row) by keys.
        QVERIFY(raiseWindow(main));
        QVERIFY(clickAt(run.at(MainTitle, mainwindow::FolderRow)));
        QVERIFY(pressKeyIn(main, QStringLiteral("End")));
        QVERIFY(pressKeyIn(main, QStringLiteral("Return")));
        QVERIFY2(build(60000), "the build of the two pictures did not end");

        // Sheet 0 from the sheet bar, then sheet 1: its row 0 holds q200
        // and q201.
        QVERIFY(raiseWindow(catalogWindow));
        QVERIFY(clickAt(run.at(CatalogTitle, catalog::SheetBarLeft)));
        QVERIFY2(pollUntil([&] {
                     return testsupport::nearColour(colourIn(catalogWindow, catalog::Row0Column0), filler, 40);
                 }, 10000),
                 qPrintable(QStringLiteral("sheet 0 does not show q000 in its first cell: ") +
                            describe(colourIn(catalogWindow, catalog::Row0Column0))));
        QVERIFY(clickAt(run.at(CatalogTitle, catalog::SheetBarRight)));
        QVERIFY2(pollUntil([&] {
                     return testsupport::nearColour(colourIn(catalogWindow, catalog::Row0Column0), cell200, 40);
                 }, 10000),
                 qPrintable(QStringLiteral("sheet 1's row 0 does not show q200: ") +
                            describe(colourIn(catalogWindow, catalog::Row0Column0))));
        QVERIFY2(testsupport::nearColour(colourIn(catalogWindow, catalog::Row0Column1), cell201, 40),
                 qPrintable(describe(colourIn(catalogWindow, catalog::Row0Column1))));
        QVERIFY(clickAt(run.at(CatalogTitle, catalog::Row0Column0)));
        QVERIFY(clickAt(run.at(CatalogTitle, catalog::Register)));

        // The registered list holds q200 alone: 実行 plays it as 1 of 1.
        QVERIFY(raiseWindow(main));
        QVERIFY(clickAt(run.at(MainTitle, mainwindow::Run)));
        const QString expected = QStringLiteral("1/ 1  ") + QDir(second).filePath(QStringLiteral("q200.bmp"));
        QStringList titles;
        const bool played = pollUntil(
            [&] {
                titles.clear();
                for (const QString &id : visibleWindowIds(process))
                    titles << windowName(id);
                return titles.contains(expected);
            },
            20000);
        QVERIFY2(played, qPrintable(QStringLiteral("no window \"%1\"; the program shows: %2")
                                        .arg(expected, titles.join(QStringLiteral(" | ")))));
        QVERIFY(run.end());
    }

    void theStepKeysWaitWhileARangeIsMarked_data()
    {
        QTest::addColumn<QPoint>("tool");
        QTest::addColumn<QString>("key");
        QTest::newRow("カット, Page Down") << player::Cut << QStringLiteral("Next");
        QTest::newRow("コピー, Page Up") << player::Copy << QStringLiteral("Prior");
    }
    void theStepKeysWaitWhileARangeIsMarked()
    {
        // A list of two pictures, stopped, the range switch on: while the
        // range panel is up the key steps nothing, nor later; after 解除
        // it steps to the other picture.
        QFETCH(QPoint, tool);
        QFETCH(QString, key);
        const QString one = media(QStringLiteral("range/one.bmp")), two = media(QStringLiteral("range/two.bmp"));
        QVERIFY(writeBmp(one, {200, 150}, qRgb(200, 160, 40)));
        QVERIFY(writeBmp(two, {200, 150}, qRgb(40, 160, 200)));
        Settings settings;
        settings.CutRange = 1;
        settings.AutoStart = 0;
        settings.ImageSeconds = 60;
        Run run;
        const QString player = run.startOnPictures(settings, {one, two});
        QVERIFY(!player.isEmpty());
        const QString caption = QStringLiteral(" 1/ 2  ") + one;
        QVERIFY(clickAt(run.at(caption, tool)));
        QVERIFY2(pollUntil([&] { return rangePanelUp(player); }, 10000), "the range panel did not come up");
        TitleWatch titles(player);
        QVERIFY(titles.ok());
        QVERIFY(pressKeyIn(player, key));
        QVERIFY2(!pollUntil([&] { return titles.changes() > 0; }, 2000), qPrintable(windowName(player)));
        QCOMPARE(windowName(player), caption.trimmed());
        QVERIFY(clickAt(run.at(caption, player::Release)));
        QVERIFY2(pollUntil([&] { return !rangePanelUp(player); }, 10000), "解除 left the range panel up");
        QCOMPARE(titles.changes(), 0);
        QVERIFY(pressKeyIn(player, key));
        const QString stepped = QStringLiteral("2/ 2  ") + two;
        QVERIFY2(pollUntil([&] { return windowName(player) == stepped; }, 10000), qPrintable(windowName(player)));
        QVERIFY(run.end());
    }

    void twoPressesWithoutAMoveTakeNothing()
    {
        // コピー with the range switch on: the first press sets the
        // band's corner, a second one before the pointer moved (slower
        // than a double click) copies nothing and leaves the panel up; a
        // move and a third press copy the band's inside.
        const QRgb colour = qRgb(30, 120, 200);
        const QString one = media(QStringLiteral("presses/one.bmp"));
        QVERIFY(writeBmp(one, {200, 150}, colour));
        Settings settings;
        settings.CutRange = 1;
        settings.AutoStart = 0;
        settings.ImageSeconds = 60;
        Run run;
        const QString player = run.startOnPictures(settings, {one, one});
        QVERIFY(!player.isEmpty());
        const QString caption = QStringLiteral(" 1/ 2  ") + one;
        QVERIFY2(testsupport::readClipboard(QStringLiteral("image/png")).isEmpty(),
                 "another program holds a picture on the clipboard");
        QVERIFY(clickAt(run.at(caption, player::Copy)));
        QVERIFY2(pollUntil([&] { return rangePanelUp(player); }, 10000), "the range panel did not come up");

        const QPoint anchor(30, 30); // in the picture
        const QSize band(60, 40);
        QVERIFY(clickAt(run.at(caption, QPoint(0, player::PictureTop) + anchor)));
        QTest::qWait(800);
        QVERIFY(clickWhereThePointerIs());
        QTest::qWait(800);
        QVERIFY(movePointerTo(run.at(caption, QPoint(0, player::PictureTop) + anchor +
                                                  QPoint(band.width(), band.height()))));
        // The band follows the pointer (its dots invert the picture) once
        // the second press has been dealt with: it left the corner set.
        const QRect rightEdge(anchor.x() + band.width() + 1, player::PictureTop + anchor.y() + 2, 1,
                              band.height() - 4);
        const QRgb inverse = (~colour & 0xffffff) | 0xff000000u;
        bool bandShown = false, copiedEarly = false;
        pollUntil(
            [&] {
                bandShown = shareOf(windowImage(player), rightEdge, inverse, 16) > 0.3;
                copiedEarly = !testsupport::readClipboard(QStringLiteral("image/png")).isEmpty();
                return bandShown || copiedEarly;
            },
            10000);
        QVERIFY2(!copiedEarly, "the second press without a move copied");
        QVERIFY2(bandShown, "the band did not follow the pointer");
        QVERIFY2(testsupport::readClipboard(QStringLiteral("image/png")).isEmpty(),
                 "the second press without a move copied");
        QVERIFY2(rangePanelUp(player), "the range panel went after the second press");

        QVERIFY(clickWhereThePointerIs());
        QImage copied;
        QVERIFY2(pollUntil(
                     [&] {
                         copied = QImage::fromData(testsupport::readClipboard(QStringLiteral("image/png")), "PNG");
                         return !copied.isNull();
                     },
                     10000),
                 "the third press copied nothing");
        QCOMPARE(copied.size(), band);
        // Inside the band's dots: the picture alone, to its corners.
        for (const QPoint &p : {QPoint(0, 0), QPoint(band.width() - 1, 0), QPoint(0, band.height() - 1),
                                QPoint(band.width() - 1, band.height() - 1), QPoint(band.width() / 2, band.height() / 2)})
            QVERIFY2(testsupport::nearColour(copied.pixel(p), colour, 8),
                     qPrintable(QStringLiteral("(%1, %2): ").arg(p.x()).arg(p.y()) + describe(copied.pixel(p))));
        QVERIFY(pollUntil([&] { return !rangePanelUp(player); }, 10000));
        QVERIFY(run.end());
    }

    void theCutSaveDialogOpensBesideTheCutsFile_data()
    {
        QTest::addColumn<bool>("readTheTree");
        QTest::newRow("a bare name lands there") << false;
        QTest::newRow("the folder and the file type as assistive technology reads them") << true;
    }
    void theCutSaveDialogOpensBesideTheCutsFile()
    {
        // The program runs in another folder: the save dialog shows the
        // folder of the picture the cut came from, its file type as the
        // type's text alone, and a bare name typed there lands beside the
        // picture.
        QFETCH(bool, readTheTree);
        std::unique_ptr<AccessibilityBus> accessibility;
        if (readTheTree) {
            accessibility = std::make_unique<AccessibilityBus>();
            if (!accessibility->unavailable().isEmpty())
                QSKIP(qPrintable(QStringLiteral("no accessibility bus: ") + accessibility->unavailable()));
        }
        const QString folder = QDir(media(QStringLiteral("cuts/pictures"))).absolutePath();
        const QString elsewhere = QDir(media(QStringLiteral("cuts/elsewhere"))).absolutePath();
        const QString picture = QDir(folder).filePath(QStringLiteral("pic.bmp"));
        const QString saved = QDir(folder).filePath(QStringLiteral("kept.bmp"));
        QFile::remove(saved);
        QVERIFY(writeBmp(picture, {160, 120}, qRgb(180, 90, 30)));
        QVERIFY(QDir().mkpath(elsewhere));
        Settings settings;
        settings.ImageSeconds = 60;
        Run run;
        if (accessibility)
            accessibility->prepare(run.environment());
        QVERIFY(run.start(settings, {picture, picture}, elsewhere));
        const QString caption = QStringLiteral(" 1/ 2  ") + picture;
        QVERIFY(!waitForWindowId(run.process(), caption).isEmpty());
        QVERIFY(run.settled(caption).isValid());
        QVERIFY(clickAt(run.at(caption, player::Cut)));
        QVERIFY(!waitForWindowId(run.process(), GalleryTitle, 20000).isEmpty());
        QVERIFY(run.settled(GalleryTitle).isValid());
        // 保存: 1860, 60 twips.
        QVERIFY(clickAt(run.at(GalleryTitle, QPoint(140, 20))));
        const QString dialog = waitForWindowId(run.process(), SaveDialogTitle, 20000);
        QVERIFY2(!dialog.isEmpty(), "no save dialog");
        if (accessibility) {
            // The folder box, then the file type box.
            const QStringList expected{folder, QStringLiteral("画像ファイル(*.bmp:*.jpg)")};
            QStringList shown;
            pollUntil(
                [&] {
                    shown = accessibility->comboBoxNames(run.process().processId(), SaveDialogTitle);
                    return shown == expected;
                },
                20000);
            QCOMPARE(shown, expected);
        }
        QVERIFY(answerFileDialog(run.process(), dialog, QStringLiteral("kept")));
        QVERIFY2(pollUntil([&] { return QFileInfo::exists(saved); }, 10000),
                 qPrintable(QStringLiteral("nothing in %1; the folder the program runs in holds: %2")
                                .arg(folder, QDir(elsewhere).entryList(QDir::Files).join(QStringLiteral(", ")))));
        const QString described =
            runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), saved});
        QVERIFY2(described.startsWith(QStringLiteral("BMP")) && described.endsWith(QStringLiteral(" 160 120")),
                 qPrintable(described));
        QVERIFY(QDir(elsewhere).entryList(QDir::Files).isEmpty());
        QVERIFY(run.end());
    }

    void goingBackFromAMovieThatWasNeverStartedLeavesItStopped()
    {
        // Stopped at a movie of 3 s, Page Up: the first picture shows and
        // stays for longer than the movie lasts; the movie left behind
        // does not play on to its end and step the list.
        const QString picture = media(QStringLiteral("back/picture.bmp"));
        const QString movie = media(QStringLiteral("back/movie.mpg"));
        const QString picture2 = media(QStringLiteral("back/picture2.bmp"));
        QVERIFY(writeBmp(picture, {120, 90}, qRgb(200, 200, 40)));
        QVERIFY(writeBmp(picture2, {120, 90}, qRgb(40, 200, 200)));
        QVERIFY(testsupport::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=480x360:rate=25", "-t", "3", "-c:v",
                                        "mpeg1video", "-q:v", "5", movie}));
        Settings settings;
        settings.AutoStart = 0;
        settings.ImageSeconds = 60;
        Run run;
        const QString player = run.startOnPictures(settings, {picture, movie, picture2});
        QVERIFY(!player.isEmpty());
        const QRect pictureWindow = windowRect(run.process(), QStringLiteral(" 1/ 3  ") + picture);
        QVERIFY(pressKeyIn(player, QStringLiteral("Next")));
        const QString movieCaption = QStringLiteral(" 2/ 3  ") + movie;
        QVERIFY(pollUntil([&] { return windowName(player) == movieCaption.trimmed(); }, 20000));
        // Opened: the window is laid out for the movie's picture.
        QRect movieWindow;
        QVERIFY2(pollUntil(
                     [&] {
                         movieWindow = windowRect(run.process(), movieCaption);
                         return movieWindow.height() > pictureWindow.height() + 200;
                     },
                     20000),
                 "the movie did not open");
        QVERIFY(run.settled(movieCaption).isValid());

        TitleWatch titles(player);
        QVERIFY(titles.ok());
        QVERIFY(pressKeyIn(player, QStringLiteral("Prior")));
        const QString back = QStringLiteral("1/ 3  ") + picture;
        QVERIFY(pollUntil([&] { return windowName(player) == back; }, 20000));
        const int changes = titles.changes();
        const bool changedAgain = pollUntil([&] { return titles.changes() > changes; }, 5000);
        QVERIFY2(!changedAgain, qPrintable(QStringLiteral("the list stepped on to \"%1\"").arg(windowName(player))));
        QCOMPARE(windowName(player), back);
        QVERIFY(run.end());
    }
};

QTEST_GUILESS_MAIN(MendsRunTest)
#include "mends_run_qtest.moc"
