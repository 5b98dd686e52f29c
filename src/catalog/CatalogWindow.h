// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form8, the catalog window: the cells the catalog builder makes, on sheets
// of 200 stacked at one place; a vertical bar moves every sheet by whole
// rows, a horizontal one brings a sheet to the front. A cell is chosen with
// the mouse or the keys, then viewed in the player window or registered.
// The window holds the catalog's counters; closing it discards the catalog
// and deletes the window.

#include "catalog/CatalogSheet.h"
#include "core/ProgramState.h"
#include "platform/WindowPlacement.h"
#include "playback/PlayLayout.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <QScrollBar>
#include <QString>
#include <QWidget>

namespace quorvid {

class CommandButton;

class CatalogWindow : public QWidget {
    Q_OBJECT
public:
    explicit CatalogWindow(ProgramState &state, QWidget *parent = nullptr);
    ~CatalogWindow() override;

    // The catalog's counters: cells made (the next cell's index), the sheet
    // being filled, the row of the last cell placed; the chosen cell.
    int cellCount() const { return cellCount_; }
    int currentSheet() const { return currentSheet_; }
    int currentRow() const { return currentRow_; }
    int selectedCell() const { return selectedCell_; }
    // The stop question of this window is up (the builder asks no second one).
    bool askingToStop() const { return askingToStop_; }

    // The builder's calls, in this order for every cell.
    // The first place, at the right edge of the screen (cell 0 of sheet 0).
    void placeOnScreen();
    // Labels of cell CellCount: made on the current sheet (cell 0 uses the
    // designed ones), hidden, with the path and the details; the fifth cell
    // widens the window.
    void prepareCell(const QString &path, const QString &details);
    // The cell's row, the vertical bar, the labels placed and shown.
    void placeCell(bool sheetJustStarted);
    // `shown` stretched (nearest neighbour, aspect ignored) into the current
    // sheet at the thumbnail's place of cell CellCount.
    void paintThumbnail(const QImage &shown);
    // CellCount + 1; true when a new sheet is due (a positive multiple of 200).
    bool countCell();
    // The window's part of a new sheet: taller window, row 0 of the next
    // sheet, the sheet and its hidden frame, both bars.
    void startNewSheet();

    // View and Register of the chosen cell (SSCommand8, SSCommand11).
    void view();
    void registerSelected();
    // The program ends: the catalog is discarded without a question.
    void closeForShutdown();

    // Cell `index` (its path, details and thumbnail); nullptr where none
    // is made.
    const CatalogCell *cellAt(int index) const;
    // The path of cell `index`; empty where there is no cell.
    QString cellPath(int index) const;

    // Controls (the arrays grow with the cells and sheets).
    QFrame *SSPanel1;
    CommandButton *SSCommand1;  // close
    CommandButton *SSCommand8;  // view
    CommandButton *SSCommand11; // register
    QScrollBar *VScroll1;
    QScrollBar *HScroll1;
    // The sheets; each paints its cells (thumbnail, name and details
    // labels) and its own selection frame.
    QList<CatalogSheet *> Picture2;

signals:
    // View of a cell while no player window is open.
    void viewRequested(const QString &path);
    // Register of a cell.
    void registerRequested(const QString &path);
    // Yes to the stop question: the build is to end (the main window shown,
    // the player window closed).
    void buildStopRequested();
    // The stop question holds a running build while it is up (true); No,
    // or Yes from the close box, lets go of it (false).
    void buildHeld(bool held);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void addSheet();
    void raiseControls();
    void onSheetReleased(int sheet, Qt::MouseButton button, double x, double y);
    void applyResizeRule();
    void onVerticalScroll(int value);
    void onHorizontalScroll(int value);
    // `cell` chosen: the frames of every sheet hidden, that of `sheet` shown
    // round the cell.
    void showSelection(int cell, int sheet);
    // A key of the cut gallery's (GalleryKey) `times` over.
    void selectByKey(int key, int times);
    void describeSelection();
    // Close while a build runs: the stop question; `fromCloseBox` closes
    // after a Yes even with cells.
    void askToStop(bool fromCloseBox);
    void discard();

    ProgramState &state_;
    // Fixed size, with a border and a caption counted as the player window
    // counts its own.
    const FixedOuterSize outer_{this, {FrameAllowanceWidth, FrameAllowanceHeight}, state_.scale()};
    int cellCount_ = 0;
    int currentSheet_ = 0;
    int currentRow_ = 0;
    int selectedCell_ = 0;
    bool askingToStop_ = false;
    bool closeWithoutAsking_ = false;
    bool applying_ = false;
};

} // namespace quorvid
