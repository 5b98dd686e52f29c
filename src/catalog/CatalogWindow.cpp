// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/CatalogWindow.h"

#include "capture/CutRules.h"
#include "catalog/CatalogRules.h"
#include "catalog/CatalogTexts.h"
#include "core/ProgramState.h"
#include "core/Twips.h"
#include "imaging/StretchCopy.h"
#include "platform/Accessibility.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/KeyPreview.h"
#include "platform/MessageBox.h"
#include "platform/PendingEvents.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"
#include "playback/PlayLayout.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

namespace quorvid {

namespace ct = catalogtexts;

namespace {

// Rows the sheets' view shows (its 3970 twips hold the frames of two).
constexpr int VisibleRows = 2;

} // namespace

CatalogWindow::CatalogWindow(ProgramState &state, QWidget *parent)
    : QWidget(parent, ToolWindowFlags)
    , state_(state)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(ct::Caption);
    reportAsWindow(this);
    buildControls();
    // During a build the close event asks whether to stop it.
    closeOnEscape(this);
    // Load: an empty catalog, the first cell chosen.
    discard();
    // With no cells counted, cell 0 has no path, so the sheets read as having none chosen until
    // countCell counts it.
    selectedCell_ = 0;
    describeSelection();
}

CatalogWindow::~CatalogWindow() = default;

// The order matters here: the bars and the toolbar are created after sheet 0 and so lie above it,
// and the resize at the end may bring a resize event, which needs the toolbar.
void CatalogWindow::buildControls()
{
    const TwipsScale scale = state_.scale();
    const TwipsPlacer place(scale);
    setFont(programFont(FontPGothic, 9));

    // Sheet 0 first: it is the first to take the focus. Its frame marks
    // the first cell from the start.
    addSheet();
    Picture2[0]->setFrameVisible(true);

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setAccessibleName(ct::RowScroll);
    place(VScroll1, {3240, 680, 255, 3970});
    VScroll1->setRange(0, int(CatalogScrollStep));
    VScroll1->setSingleStep(int(CatalogScrollStep));
    VScroll1->setPageStep(int(CatalogScrollPage));
    // The sheets move when the thumb is let go, not while it is dragged.
    VScroll1->setTracking(false);
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setAccessibleName(ct::SheetScroll);
    place(HScroll1, {0, 4680, 3495, 255});
    HScroll1->setRange(0, 0);
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(1);

    SSPanel1 = makeToolbar(this, CatalogNarrowWidth, scale);
    addToolbarCommands(SSPanel1,
                       {
                           {&SSCommand1, "SSCommand1", ct::Close, 60},
                           {&SSCommand8, "SSCommand8", ct::View, 660},
                           {&SSCommand11, "SSCommand11", ct::Register, 1260},
                       },
                       scale);

    connect(SSCommand1, &QAbstractButton::clicked, this, [this] {
        // The flag tells askToStop that the close box was not used, which decides whether the
        // window closes after a yes.
        if (state_.runMode == RunMode::CatalogBuild)
            askToStop(false);
        else
            close();
    });
    connect(SSCommand8, &QAbstractButton::clicked, this, &CatalogWindow::view);
    connect(SSCommand11, &QAbstractButton::clicked, this, &CatalogWindow::registerSelected);
    connect(VScroll1, &QScrollBar::valueChanged, this, &CatalogWindow::onVerticalScroll);
    connect(HScroll1, &QScrollBar::valueChanged, this, &CatalogWindow::onHorizontalScroll);

    outer_.set(CatalogNarrowWidth, CatalogLowHeight);
    applyResizeRule();
}

void CatalogWindow::addSheet()
{
    const int k = int(Picture2.size());
    auto *sheet = new CatalogSheet(k, state_.scale(), this);
    sheet->setFocusPolicy(Qt::StrongFocus);
    sheet->installEventFilter(this);
    connect(sheet, &CatalogSheet::released, this,
            [this, k](Qt::MouseButton button, double x, double y) { onSheetReleased(k, button, x, y); });
    // The first click's release has chosen the cell.
    connect(sheet, &CatalogSheet::doubleClicked, this, &CatalogWindow::registerSelected);
    // Slot 5 of sheet 1 is cell 205 of the catalog.
    connect(sheet, &CatalogSheet::slotPressed, this,
            [this, k](int slot) { showSelection(k * CellsPerSheet + slot, k); });
    Picture2.append(sheet);
    // Sheet 0 is made before the bars exist and has nothing to line up with. A later sheet is
    // created on top of the controls and unscrolled, so both are put right here.
    if (k > 0) {
        // Every sheet at the scroll value's top.
        raiseControls();
        sheet->move(sheet->x(), state_.scale().toPixelsY(sheetTopForScroll(VScroll1->value())));
    }
}

void CatalogWindow::raiseControls()
{
    // Above the sheets: the toolbar and the bars.
    SSPanel1->raise();
    VScroll1->raise();
    HScroll1->raise();
}

void CatalogWindow::onSheetReleased(int sheet, Qt::MouseButton button, double x, double y)
{
    const CatalogSheet *s = Picture2.value(sheet);
    if (!s || x < 0 || y < 0 || x >= SheetWidth || y >= SheetHeight)
        return;
    const CatalogSelection chosen = catalogSelectionAt(sheet, x, y);
    showSelection(chosen.selectedCell, sheet);
    // The clicked cell is chosen first, because view acts on the chosen cell.
    if (button == Qt::RightButton)
        view();
}

void CatalogWindow::applyResizeRule()
{
    // Setting the outer size can bring a resize event, and resizeEvent calls back here; the flag
    // ends that loop.
    if (applying_)
        return;
    applying_ = true;
    const TwipsSize size = catalogWindowSize(cellCount_);
    outer_.set(size.width, size.height);
    applying_ = false;
}

void CatalogWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setToolbarWidth(SSPanel1, state_.scale().toTwipsX(width()), state_.scale());
    // A size dragged by the user does not last: the rule sets the size again from the number of
    // cells.
    applyResizeRule();
}

void CatalogWindow::placeOnScreen()
{
    const ScreenMetrics screen = primaryScreenMetrics();
    const TwipsPoint at = firstCatalogPlace(screen.widthTwips(), screen.heightTwips());
    moveOuterTwips(this, at.left, at.top, state_.scale());
}

void CatalogWindow::prepareCell(const QString &path, const QString &details)
{
    // cellCount_ is the index of the cell in progress until countCell raises it, so at 4 four
    // cells are finished.
    if (cellCount_ == 4 && currentSheet_ == 0) {
        // The fifth cell: the resize rule makes this the width that
        // uncovers the vertical bar.
        outer_.set(FifthCellWidth, outer_.outer().height);
        applyResizeRule();
    }
    if (CatalogSheet *sheet = Picture2.value(currentSheet_))
        sheet->setCellTexts(cellCount_ - currentSheet_ * CellsPerSheet, path, details);
}

void CatalogWindow::placeCell(bool sheetJustStarted)
{
    const RowStep step = catalogRowStep(cellCount_, currentRow_, currentSheet_, sheetJustStarted);
    currentRow_ = step.currentRow;
    // The maximum goes first, as a scroll bar cuts a value to its range: for cell 6 both are 408,
    // and with the old maximum of 204 the bar would stop there.
    if (step.scrollMaximum)
        VScroll1->setMaximum(int(*step.scrollMaximum));
    if (step.scrollValue)
        VScroll1->setValue(int(*step.scrollValue));
    // Relies on prepareCell having made the slot, and comes after the row counter is updated,
    // since the sheet stores that row.
    if (CatalogSheet *sheet = Picture2.value(currentSheet_))
        sheet->placeCell(cellCount_ - currentSheet_ * CellsPerSheet, currentRow_);
}

void CatalogWindow::paintThumbnail(const QImage &shown)
{
    CatalogSheet *sheet = Picture2.value(currentSheet_);
    // A null image leaves the cell with its texts alone.
    if (!sheet || shown.isNull())
        return;
    // The size alone is used; the sheet works out the position when it paints.
    const QRect at = state_.scale().toPixels(catalogCellPlaces(cellCount_, currentRow_).thumbnail);
    // Rows and columns dropped or repeated, never blended.
    sheet->setThumbnail(cellCount_ - currentSheet_ * CellsPerSheet, stretchedCopy(shown, at.size()));
}

// Ends a cell: prepareCell, placeCell and paintThumbnail all use cellCount_ as the cell's index,
// so they have to run before it. True means the sheet is full (200, 400, ...) and tells the caller
// that a new one is due.
bool CatalogWindow::countCell()
{
    ++cellCount_;
    // Only the chosen cell's coming changes what the sheets say.
    if (selectedCell_ == cellCount_ - 1)
        describeSelection();
    return cellCount_ > 0 && cellCount_ % CellsPerSheet == 0;
}

void CatalogWindow::startNewSheet()
{
    // The resize rule makes this the height that uncovers the sheet chooser.
    outer_.set(outer_.outer().width, NewSheetHeight);
    applyResizeRule();
    // placeCell then leaves the sheet's first cell on row 0, provided it is told that the sheet
    // has just started; otherwise the cell would land on row 1.
    currentRow_ = 0;
    ++currentSheet_;
    while (Picture2.size() <= currentSheet_)
        addSheet();
    // The sheet exists and the maximum is raised before the value is set: setting it calls
    // onHorizontalScroll, which does nothing for a missing sheet and would not be called if the
    // value were cut back to the old maximum.
    HScroll1->setMaximum(currentSheet_);
    HScroll1->setValue(currentSheet_);
    VScroll1->setValue(0);
}

void CatalogWindow::onVerticalScroll(int value)
{
    // A value of 500 becomes 408, two whole rows. The sheets move for whole rows alone, so the top
    // of a row keeps its height in the window.
    const int row = int(snappedCatalogScroll(value));
    if (row != value) {
        VScroll1->setValue(row); // comes back here with the whole row
        return;
    }
    const int top = state_.scale().toPixelsY(sheetTopForScroll(value));
    for (CatalogSheet *sheet : std::as_const(Picture2))
        sheet->move(sheet->x(), top);
}

void CatalogWindow::onHorizontalScroll(int value)
{
    CatalogSheet *front = Picture2.value(value);
    if (!front)
        return;
    // Noted before the change, because hiding the sheet with the focus takes the focus from it; it
    // is handed to the front sheet at the end.
    const bool hadFocus =
        std::any_of(Picture2.cbegin(), Picture2.cend(), [](const CatalogSheet *s) { return s->hasFocus(); });
    // The sheets lie at one place: only the front one is shown.
    front->show();
    front->raise();
    for (CatalogSheet *sheet : std::as_const(Picture2)) {
        if (sheet != front)
            sheet->hide();
    }
    raiseControls();
    if (hadFocus)
        front->setFocus();
}

const CatalogCell *CatalogWindow::cellAt(int index) const
{
    // The cell in progress is not found here until countCell has counted it, even though its sheet
    // may already show it.
    if (index < 0 || index >= cellCount_)
        return nullptr;
    const CatalogSheet *sheet = Picture2.value(index / CellsPerSheet);
    return sheet ? sheet->cell(index % CellsPerSheet) : nullptr;
}

QString CatalogWindow::cellPath(int index) const
{
    const CatalogCell *cell = cellAt(index);
    return cell ? cell->path : QString();
}

void CatalogWindow::showSelection(int cell, int sheet)
{
    // Every sheet's frame is switched off first, so that at most one shows across the catalog.
    for (CatalogSheet *s : std::as_const(Picture2))
        s->setFrameVisible(false);
    selectedCell_ = cell;
    if (CatalogSheet *s = Picture2.value(sheet)) {
        const int slot = cell - sheet * CellsPerSheet;
        const CatalogCell *c = s->cell(slot);
        // The stored row is preferred, since a cell may stand one row below the one its index
        // gives. An empty place is framed too; with no path, view and registerSelected then do
        // nothing.
        s->setFrame(catalogCellPlaces(cell, c ? c->row : cellPlacement(cell).row).frame, slot);
        s->setFrameVisible(true);
    }
    describeSelection();
}

void CatalogWindow::describeSelection()
{
    const QString path = cellPath(selectedCell_);
    for (CatalogSheet *sheet : std::as_const(Picture2))
        sheet->setAccessibleDescription(path.isEmpty() ? ct::NoCell : path);
}

void CatalogWindow::selectByKey(int key, int times)
{
    // The cut gallery's rule: two cells a row, a move past either end
    // stays at that end.
    int cell = selectedCell_;
    for (int i = 0; i < times; ++i)
        cell = cutAfterKey(GalleryKey(key), cell, cellCount_);
    if (cell < 0)
        return;
    const CellPlacement at = cellPlacement(cell);
    showSelection(cell, at.sheet);
    // Turning to the sheet shows it, which has to happen before it takes the focus below; the
    // focus keeps later keys coming through eventFilter.
    if (HScroll1->value() != at.sheet)
        HScroll1->setValue(at.sheet);
    VScroll1->setValue(int(galleryScrollShowing(cell % CellsPerSheet, VScroll1->value(), VScroll1->maximum(),
                                                VisibleRows)));
    if (CatalogSheet *sheet = Picture2.value(at.sheet))
        sheet->setFocus();
}

bool CatalogWindow::eventFilter(QObject *watched, QEvent *event)
{
    // By address only: a sheet being destroyed still sends events.
    const auto found = std::find_if(Picture2.cbegin(), Picture2.cend(),
                                    [watched](const CatalogSheet *s) { return s == watched; });
    if (found == Picture2.cend())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const auto move = [this](GalleryKey to, int times = 1) { selectByKey(int(to), times); };
        switch (key->key()) {
        case Qt::Key_Left: move(GalleryKey::Left); return true;
        case Qt::Key_Right: move(GalleryKey::Right); return true;
        case Qt::Key_Up: move(GalleryKey::Up); return true;
        case Qt::Key_Down: move(GalleryKey::Down); return true;
        // A page: the rows the view shows.
        case Qt::Key_PageUp: move(GalleryKey::Up, VisibleRows); return true;
        case Qt::Key_PageDown: move(GalleryKey::Down, VisibleRows); return true;
        case Qt::Key_Home: move(GalleryKey::Home); return true;
        case Qt::Key_End: move(GalleryKey::End); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: registerSelected(); return true;
        case Qt::Key_Menu: view(); return true;
        case Qt::Key_F10:
            if (key->modifiers() & Qt::ShiftModifier) {
                view();
                return true;
            }
            break;
        default: break;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void CatalogWindow::view()
{
    if (state_.PlayerOpen)
        return;
    const QString path = cellPath(selectedCell_);
    if (!path.isEmpty())
        emit viewRequested(path);
}

void CatalogWindow::registerSelected()
{
    const QString path = cellPath(selectedCell_);
    if (!path.isEmpty())
        emit registerRequested(path);
}

void CatalogWindow::askToStop(bool fromCloseBox)
{
    if (askingToStop_)
        return; // the question is up already
    // Sent before the box opens, so that the build can be held while the question is up; the
    // answer No sends false to let it go on.
    emit buildHeld(true);
    askingToStop_ = true;
    // The answer arrives in a callback, and the window may have been deleted by then.
    QPointer<CatalogWindow> self(this);
    openMessageBox(this, MessageBoxRequest{ct::StopQuestion, MsgIcon::Question, MsgButtons::YesNo, ct::StopTitle, 0},
                   this, [self, fromCloseBox](MsgAnswer answer) {
                       if (!self)
                           return;
                       self->askingToStop_ = false;
                       if (answer != MsgAnswer::Yes) {
                           emit self->buildHeld(false);
                           return;
                       }
                       if (fromCloseBox)
                           emit self->buildHeld(false);
                       // Read before the signal, whose receivers may change the counters or delete
                       // the window; self is tested again after it for the same reason.
                       const bool empty = self->cellCount_ == 0 && self->currentSheet_ == 0;
                       emit self->buildStopRequested();
                       // A yes from the toolbar with 10 cells made keeps the window; with none
                       // made it closes, as it does from the close box.
                       if (!self || !(fromCloseBox || empty))
                           return;
                       // Without this, closeEvent would ask again if the run mode still says that
                       // a build is running.
                       self->closeWithoutAsking_ = true;
                       // Closed from the event loop: the answer may come while
                       // the window is still in its own close.
                       QMetaObject::invokeMethod(self, [self] {
                           if (self)
                               self->close();
                       }, Qt::QueuedConnection);
                   });
}

void CatalogWindow::closeForShutdown()
{
    closeWithoutAsking_ = true;
    close();
}

// Resets the counters alone; the sheets keep their cells, but cellAt finds none of them with a
// count of 0.
void CatalogWindow::discard()
{
    cellCount_ = 0;
    currentSheet_ = 0;
    currentRow_ = 0;
}

void CatalogWindow::closeEvent(QCloseEvent *event)
{
    // The event is ignored, so the window stays open while a build runs; a yes closes it through a
    // second close that no longer asks.
    if (!closeWithoutAsking_ && state_.runMode == RunMode::CatalogBuild) {
        event->ignore();
        askToStop(true);
        return;
    }
    // The catalog goes with the window.
    discard();
    event->accept();
    deleteWhenSafe(this);
}

} // namespace quorvid
