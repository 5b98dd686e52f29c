// SPDX-License-Identifier: GPL-3.0-or-later
// The catalog window driven as the builder drives it, cell by cell, with
// small pictures: cells, sizes, sheets and the bars, thumbnails read back
// from a sheet's surface, choosing a cell with the mouse and the keys, view
// and register, and closing with and without a build.

#include "catalog/CatalogRules.h"
#include "catalog/CatalogTexts.h"
#include "catalog/CatalogWindow.h"
#include "core/ProgramState.h"
#include "imaging/PictureBox.h"
#include "platform/CommandButton.h"
#include "platform/DialogContinuation.h"
#include "platform/Fonts.h"
#include "platform/MessageBox.h"
#include "support/TestImages.h"

#include <QAccessible>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace quorvid;
namespace ct = catalogtexts;

namespace {

// Left half red, right half blue.
QImage halves(int w, int h)
{
    return testsupport::halvesPicture(w, h);
}

// Pixels at 15 twips each (the tests' screen has 96 dots per inch).
int px(double twips)
{
    return int(std::lround(twips / 15));
}

QString cellName(int i)
{
    return QStringLiteral("/media/cell%1.bmp").arg(i);
}

} // namespace

// The ways a user closes the window.
enum class Closing { Button, CloseBox, Escape };

class CatalogWindowTest : public QObject {
    Q_OBJECT

    ProgramState state_;
    QPointer<CatalogWindow> w_;
    bool sheetJustStarted_ = false;
    QList<MessageBoxRequest> messages_;
    MsgAnswer answer_ = MsgAnswer::No;
    std::function<void()> whileAsked_;

    // One cell, through the builder's calls in the builder's order.
    void addCell(const QString &path, const QImage &shown = halves(4, 4), const QString &details = " 4× 4")
    {
        const bool first = w_->cellCount() == 0 && w_->currentSheet() == 0;
        if (first)
            w_->placeOnScreen();
        w_->prepareCell(path, details);
        w_->placeCell(sheetJustStarted_);
        w_->paintThumbnail(shown);
        if (first)
            w_->show();
        sheetJustStarted_ = false;
        if (w_->countCell()) {
            w_->startNewSheet();
            sheetJustStarted_ = true;
        }
    }

    void addCells(int n)
    {
        for (int i = 0; i < n; ++i)
            addCell(cellName(w_->cellCount()));
    }

    double outerWidth() const { return w_->width() * 15.0 + 105; }
    double outerHeight() const { return w_->height() * 15.0 + 420; }
    CatalogSheet *sheet(int k) const { return w_->Picture2[k]; }
    QRect framePixels(int k) const { return TwipsScale{15, 15}.toPixels(sheet(k)->frame()); }
    QPoint at(double x, double y) const { return {px(x), px(y)}; }

private slots:
    void initTestCase()
    {
        installFontSubstitutions();
        setMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            messages_ << request;
            // From the event loop while the question is up, before its
            // answer comes.
            if (whileAsked_)
                QMetaObject::invokeMethod(this, whileAsked_, Qt::QueuedConnection);
            return answer_;
        });
    }

    void init()
    {
        state_ = ProgramState();
        messages_.clear();
        answer_ = MsgAnswer::No;
        whileAsked_ = {};
        sheetJustStarted_ = false;
        w_ = new CatalogWindow(state_);
    }

    void cleanup() { delete w_; }

    void cellsFillTwoColumnsAndTheFifthWidensTheWindow()
    {
        QCOMPARE(w_->objectName(), QStringLiteral("Form8"));
        QCOMPARE(w_->windowTitle(), ct::Caption);
        QVERIFY(!w_->isVisible());
        QCOMPARE(w_->SSCommand1->text(), ct::Close);
        QCOMPARE(w_->SSCommand8->text(), ct::View);
        QCOMPARE(w_->SSCommand11->text(), ct::Register);

        addCell(cellName(0), halves(4, 4), QStringLiteral(" 640× 480"));
        QVERIFY(w_->isVisible());
        // At the right edge of the 800 x 600 screen, centred in its height.
        QCOMPARE(w_->frameGeometry().topLeft(), QPoint(px(12000 - 4000), px((9000 - 4830) / 2.0)));
        addCells(3);
        QCOMPARE(w_->cellCount(), 4);
        QCOMPARE(outerWidth(), 3300.0);
        QCOMPARE(outerHeight(), 5040.0);
        QCOMPARE(w_->VScroll1->value(), 0);

        addCell(cellName(4));
        QCOMPARE(w_->cellCount(), 5);
        QCOMPARE(w_->currentRow(), 2);
        QCOMPARE(outerWidth(), 3630.0); // 3625, to the pixel
        // The new row shown under the one before; every label where its
        // cell's column and row put it.
        QCOMPARE(w_->VScroll1->maximum(), 204);
        QCOMPARE(w_->VScroll1->value(), 204);
        QCOMPARE(sheet(0)->y(), px(680 - 2040));
        const struct {
            int cell;
            double nameLeft, top;
        } cells[] = {{0, 100, 0}, {1, 1650, 0}, {2, 100, 2040}, {3, 1650, 2040}, {4, 100, 4080}};
        for (const auto &c : cells) {
            const CatalogCell *cell = w_->cellAt(c.cell);
            QVERIFY(cell && cell->placed);
            QCOMPARE(cell->row, int(c.top / 2040));
            QCOMPARE(cell->path, cellName(c.cell));
            // Assistive technology finds the cell where its name label is.
            QAccessibleInterface *item = QAccessible::queryAccessibleInterface(sheet(0))->child(c.cell);
            QVERIFY(item);
            QCOMPARE(item->text(QAccessible::Name), cell->path);
            const QPoint nameAt = sheet(0)->mapToGlobal(QPoint(px(c.nameLeft), px(c.top)));
            QVERIFY(item->rect().contains(nameAt));
        }
        QCOMPARE(w_->cellAt(0)->details, QStringLiteral(" 640× 480"));
        QCOMPARE(QAccessible::queryAccessibleInterface(sheet(0))->child(0)->text(QAccessible::Description),
                 QStringLiteral("640× 480"));
        QCOMPARE(sheet(0)->font().family(), programFont(FontGothic, 9.75).family());
        // The first cell is chosen from the start; one sheet, no chooser.
        QCOMPARE(w_->selectedCell(), 0);
        QVERIFY(sheet(0)->frameVisible());
        QCOMPARE(w_->Picture2.size(), 1);
        QCOMPARE(w_->HScroll1->maximum(), 0);
    }

    void thumbnailsAreStretchedWithoutBlending()
    {
        // Ten columns, five red then five blue, stretched to 89 x 81: the
        // colours meet between two neighbouring pixels, nothing in between.
        addCell(cellName(0), halves(10, 4));
        addCell(cellName(1), halves(10, 300));
        sheet(0)->setFrameVisible(false);
        QCOMPARE(sheet(0)->size(), QSize(217, 13601));
        const QImage surface = sheet(0)->grab(QRect(0, 0, 217, 200)).toImage();
        const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);
        for (int left : {px(120), px(1680)}) {
            const int top = px(600);
            QCOMPARE(surface.pixel(left + 44, top + 40), qRgb(255, 0, 0));
            QCOMPARE(surface.pixel(left + 45, top + 40), qRgb(0, 0, 255));
            QCOMPARE(surface.pixel(left, top), qRgb(255, 0, 0));
            QCOMPARE(surface.pixel(left + 88, top + 80), qRgb(0, 0, 255));
            // Just outside: the sheet's grey.
            QCOMPARE(surface.pixel(left - 1, top), grey);
            QCOMPARE(surface.pixel(left + 89, top + 80), grey);
            QCOMPARE(surface.pixel(left, top + 81), grey);
            QCOMPARE(surface.pixel(left, top - 1), grey);
        }
    }

    void theTwoHundredthCellStartsASecondSheet()
    {
        addCells(199);
        QCOMPARE(outerHeight(), 5040.0);
        QCOMPARE(w_->VScroll1->maximum(), 19992);
        addCell(cellName(199));
        // A second, empty sheet in front, the window taller for its chooser.
        QCOMPARE(w_->cellCount(), 200);
        QCOMPARE(w_->currentSheet(), 1);
        QCOMPARE(w_->currentRow(), 0);
        QCOMPARE(w_->Picture2.size(), 2);
        QCOMPARE(outerHeight(), 5295.0); // 5300, to the pixel
        QCOMPARE(w_->HScroll1->maximum(), 1);
        QCOMPARE(w_->HScroll1->value(), 1);
        QCOMPARE(w_->VScroll1->value(), 0);
        const auto inFront = [this](QWidget *a, QWidget *b) {
            return w_->children().indexOf(a) > w_->children().indexOf(b);
        };
        QVERIFY(inFront(sheet(1), sheet(0)));
        QVERIFY(inFront(w_->VScroll1, sheet(1)) && inFront(w_->HScroll1, sheet(1)) && inFront(w_->SSPanel1, sheet(1)));
        QVERIFY(!sheet(1)->frameVisible());
        QCOMPARE(sheet(0)->y(), px(680));
        QCOMPARE(sheet(1)->y(), px(680));

        addCells(5);
        // Cell 200 at the top of sheet 1; the bar keeps sheet 0's maximum.
        QCOMPARE(sheet(1)->cellCount(), 5);
        QCOMPARE(sheet(1)->cell(0)->path, cellName(200));
        QCOMPARE(sheet(1)->cell(0)->row, 0);
        QCOMPARE(sheet(1)->cell(4)->row, 2);
        QCOMPARE(w_->VScroll1->maximum(), 19992);
        QCOMPARE(w_->VScroll1->value(), 204);

        // A value off the rows snaps down; every sheet moves.
        w_->VScroll1->setValue(700);
        QCOMPARE(w_->VScroll1->value(), 612);
        QCOMPARE(sheet(0)->y(), px(680 - 6120));
        QCOMPARE(sheet(1)->y(), px(680 - 6120));
        w_->VScroll1->setValue(0);

        // Sheet 1's first cell is 200; one frame shows, on the clicked sheet.
        QTest::mouseClick(sheet(1), Qt::LeftButton, {}, at(1700, 2100));
        QCOMPARE(w_->selectedCell(), 203);
        QVERIFY(sheet(1)->frameVisible());
        QVERIFY(!sheet(0)->frameVisible());
        QCOMPARE(sheet(1)->accessibleDescription(), cellName(203));
        // Back to sheet 0: it comes to the front, the selection stays.
        w_->HScroll1->setValue(0);
        QVERIFY(inFront(sheet(0), sheet(1)));
        QVERIFY(inFront(w_->SSPanel1, sheet(0)) && inFront(w_->HScroll1, sheet(0)));
        QCOMPARE(w_->selectedCell(), 203);
        QTest::mouseClick(sheet(0), Qt::LeftButton, {}, at(1700, 2040 * 99 + 100));
        QCOMPARE(w_->selectedCell(), 199);
        QVERIFY(sheet(0)->frameVisible());
        QVERIFY(!sheet(1)->frameVisible());
        // The keys walk on over the sheets' border.
        QTest::keyClick(sheet(0), Qt::Key_Right);
        QCOMPARE(w_->selectedCell(), 200);
        QCOMPARE(w_->HScroll1->value(), 1);
        QVERIFY(sheet(1)->frameVisible());
        QVERIFY(!sheet(0)->frameVisible());
        QCOMPARE(framePixels(1), QRect(px(80), px(550), px(1425), px(1305)));
        QCOMPARE(w_->VScroll1->value(), 0);
    }

    void aReleaseChoosesTheCellUnderIt_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QRect>("frame");
        const QRect left(px(80), px(550), px(1425), px(1305));
        const QRect right(px(1640), px(550), px(1425), px(1305));
        // 1620 and 1635 twips lie either side of 1630; 2025 and 2040 of 2040.
        QTest::newRow("left, row 0") << QPoint(108, 135) << 0 << left;
        QTest::newRow("right, row 0") << QPoint(109, 135) << 1 << right;
        QTest::newRow("left, row 1") << QPoint(108, 136) << 2 << left.translated(0, 136);
        QTest::newRow("right, row 1") << QPoint(216, 200) << 3 << right.translated(0, 136);
    }

    void aReleaseChoosesTheCellUnderIt()
    {
        QFETCH(QPoint, pixel);
        QFETCH(int, cell);
        QFETCH(QRect, frame);
        addCells(4);
        w_->VScroll1->setValue(0);
        QTest::mouseClick(sheet(0), Qt::LeftButton, {}, pixel);
        QCOMPARE(w_->selectedCell(), cell);
        QCOMPARE(framePixels(0), frame);
        QVERIFY(sheet(0)->frameVisible());
        QCOMPARE(sheet(0)->accessibleDescription(), cellName(cell));
    }

    void theRightButtonViewsOnlyWithoutAPlayer()
    {
        addCells(3);
        QSignalSpy views(w_.data(), &CatalogWindow::viewRequested);
        QTest::mouseClick(sheet(0), Qt::RightButton, {}, at(1700, 100));
        QCOMPARE(w_->selectedCell(), 1);
        QCOMPARE(views.size(), 1);
        QCOMPARE(views.takeFirst().at(0).toString(), cellName(1));
        // A player is open (a build or a play): nothing is played.
        state_.PlayerOpen = 1;
        QTest::mouseClick(sheet(0), Qt::RightButton, {}, at(100, 2100));
        QCOMPARE(w_->selectedCell(), 2);
        QTest::mouseClick(w_->SSCommand8, Qt::LeftButton);
        QCOMPARE(views.size(), 0);
        state_.PlayerOpen = 0;
        // No cell at the chosen place: nothing either.
        QTest::mouseClick(sheet(0), Qt::RightButton, {}, at(1700, 2100));
        QCOMPARE(w_->selectedCell(), 3);
        QCOMPARE(views.size(), 0);
        QCOMPARE(sheet(0)->accessibleDescription(), ct::NoCell);
        QTest::mouseClick(sheet(0), Qt::LeftButton, {}, at(100, 100));
        QTest::mouseClick(w_->SSCommand8, Qt::LeftButton);
        QCOMPARE(views.size(), 1);
        QCOMPARE(views.takeFirst().at(0).toString(), cellName(0));
    }

    void aDoubleClickOrTheButtonRegisters()
    {
        addCells(3);
        QSignalSpy registers(w_.data(), &CatalogWindow::registerRequested);
        // The first click's release chooses, the double click registers.
        const auto doubleClick = [this](QPoint where) {
            QTest::mouseClick(sheet(0), Qt::LeftButton, {}, where);
            QTest::mouseDClick(sheet(0), Qt::LeftButton, {}, where);
        };
        doubleClick(at(100, 2100));
        QCOMPARE(w_->selectedCell(), 2);
        QCOMPARE(registers.size(), 1);
        QCOMPARE(registers.takeFirst().at(0).toString(), cellName(2));
        QTest::mouseClick(sheet(0), Qt::LeftButton, {}, at(1700, 100));
        QTest::mouseClick(w_->SSCommand11, Qt::LeftButton);
        QCOMPARE(registers.size(), 1);
        QCOMPARE(registers.takeFirst().at(0).toString(), cellName(1));
        // Where no cell stands nothing is added.
        doubleClick(at(1700, 2100));
        QCOMPARE(registers.size(), 0);
    }

    void theKeysChooseViewAndRegister()
    {
        addCells(7);
        w_->activateWindow();
        sheet(0)->setFocus();
        QSignalSpy views(w_.data(), &CatalogWindow::viewRequested);
        QSignalSpy registers(w_.data(), &CatalogWindow::registerRequested);
        const struct {
            Qt::Key key;
            int cell;
        } steps[] = {
            {Qt::Key_Right, 1}, {Qt::Key_Down, 3},  {Qt::Key_Down, 5},    {Qt::Key_Down, 6}, // the last cell
            {Qt::Key_Left, 5},  {Qt::Key_Up, 3},    {Qt::Key_Home, 0},    {Qt::Key_Left, 0},
            {Qt::Key_PageDown, 4}, {Qt::Key_End, 6}, {Qt::Key_PageUp, 2},
        };
        for (const auto &s : steps) {
            QTest::keyClick(sheet(0), s.key);
            QCOMPARE(w_->selectedCell(), s.cell);
            const CellPlacement p = cellPlacement(s.cell);
            QCOMPARE(framePixels(0).topLeft(), QPoint(px(p.column ? 1640 : 80), px(550 + 2040 * p.row)));
            QCOMPARE(sheet(0)->accessibleDescription(), cellName(s.cell));
        }
        // The chosen row is brought into view.
        QTest::keyClick(sheet(0), Qt::Key_End);
        QCOMPARE(w_->VScroll1->value(), 408);
        QTest::keyClick(sheet(0), Qt::Key_Home);
        QCOMPARE(w_->VScroll1->value(), 0);
        QCOMPARE(sheet(0)->y(), px(680));
        QTest::keyClick(sheet(0), Qt::Key_Right);
        QTest::keyClick(sheet(0), Qt::Key_Return);
        QCOMPARE(registers.size(), 1);
        QCOMPARE(registers.at(0).at(0).toString(), cellName(1));
        QTest::keyClick(sheet(0), Qt::Key_Menu);
        QTest::keyClick(sheet(0), Qt::Key_F10, Qt::ShiftModifier);
        QTest::keyClick(sheet(0), Qt::Key_F10); // F10 alone does nothing here
        QCOMPARE(views.size(), 2);
        QCOMPARE(views.at(1).at(0).toString(), cellName(1));
        QCOMPARE(sheet(0)->focusPolicy(), Qt::StrongFocus);
    }

    void closing_data()
    {
        QTest::addColumn<bool>("building");
        QTest::addColumn<int>("way"); // Closing
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("heldAfter"); // the build is held when the question is done
        const int yes = int(MsgAnswer::Yes);
        const int no = int(MsgAnswer::No);
        const int button = int(Closing::Button), closeBox = int(Closing::CloseBox), escape = int(Closing::Escape);
        QTest::newRow("button, no build") << false << button << 2 << yes << false << false << true << false;
        QTest::newRow("close box, no build") << false << closeBox << 2 << yes << false << false << true << false;
        QTest::newRow("button, build, No") << true << button << 2 << no << true << false << false << false;
        // The player's close ends the build it holds.
        QTest::newRow("button, build, Yes, cells stay") << true << button << 2 << yes << true << true << false << true;
        QTest::newRow("button, build, Yes, no cell") << true << button << 0 << yes << true << true << true << true;
        QTest::newRow("close box, build, No") << true << closeBox << 2 << no << true << false << false << false;
        QTest::newRow("close box, build, Yes, cells go") << true << closeBox << 2 << yes << true << true << true << false;
        // Escape, wherever the focus is, as the close box.
        QTest::newRow("Escape, no build") << false << escape << 2 << yes << false << false << true << false;
        QTest::newRow("Escape, build, No") << true << escape << 2 << no << true << false << false << false;
        QTest::newRow("Escape, build, Yes, cells go") << true << escape << 2 << yes << true << true << true << false;
    }

    void closing()
    {
        QFETCH(bool, building);
        QFETCH(int, way);
        QFETCH(int, cells);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, stopped);
        QFETCH(bool, closed);
        QFETCH(bool, heldAfter);
        addCells(cells);
        w_->show();
        state_.runMode = building ? RunMode::CatalogBuild : RunMode::Idle;
        answer_ = MsgAnswer(answer);
        QSignalSpy stops(w_.data(), &CatalogWindow::buildStopRequested);
        QSignalSpy holds(w_.data(), &CatalogWindow::buildHeld);
        switch (Closing(way)) {
        case Closing::Button:
            QTest::mouseClick(w_->SSCommand1, Qt::LeftButton);
            break;
        case Closing::CloseBox:
            w_->close();
            break;
        case Closing::Escape:
            QTest::keyClick(sheet(0), Qt::Key_Escape);
            break;
        }
        QTRY_COMPARE(standInsUp(), 0);
        QCOMPARE(messages_.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(messages_[0].text, ct::StopQuestion);
            QCOMPARE(messages_[0].title, ct::StopTitle);
            QCOMPARE(messages_[0].icon, MsgIcon::Question);
            QCOMPARE(messages_[0].buttons, MsgButtons::YesNo);
        }
        QCOMPARE(stops.size(), stopped ? 1 : 0);
        QCOMPARE(holds.isEmpty() ? false : holds.last().at(0).toBool(), heldAfter);
        QCOMPARE(holds.isEmpty(), !asked);
        if (closed) {
            QTRY_VERIFY(!w_);
            return;
        }
        // Whatever the answer left for later (a close, a deletion) has run:
        // the window stays.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w_);
        QVERIFY(w_->isVisible());
        QCOMPARE(w_->cellCount(), cells);
    }

    void theQuestionIsAskedOnceWhileItIsUp()
    {
        addCells(1);
        w_->show();
        state_.runMode = RunMode::CatalogBuild;
        // Both ways of closing again while the question is up.
        bool closedAgain = false;
        whileAsked_ = [this, &closedAgain] {
            QTest::mouseClick(w_->SSCommand1, Qt::LeftButton);
            w_->close();
            QVERIFY(w_->askingToStop());
            closedAgain = true;
        };
        w_->close();
        QVERIFY(w_->askingToStop());
        QTRY_COMPARE(standInsUp(), 0);
        QVERIFY(closedAgain);
        QCOMPARE(messages_.size(), 1);
        QVERIFY(!w_->askingToStop());
        QVERIFY(w_->isVisible());
    }

    void shutdownClosesWithoutAsking()
    {
        addCells(3);
        state_.runMode = RunMode::CatalogBuild;
        w_->closeForShutdown();
        QCOMPARE(messages_.size(), 0);
        QTRY_VERIFY(!w_);
    }
};

QTEST_MAIN(CatalogWindowTest)
#include "catalog_window_qtest.moc"
