// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/Browser.h"

#include "core/NumberText.h"
#include "core/ProgramState.h"
#include "media/DriveList.h"
#include "media/FileList.h"
#include "media/FolderList.h"
#include "media/MediaKind.h"
#include "media/SearchListModel.h"
#include "media/WidestRowDelegate.h"
#include "platform/PendingEvents.h"
#include "platform/Screen.h"
#include "settings/Settings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <cmath>

namespace quorvid {

// Ties the drive, folder and file lists, the filter boxes and the middle pane together through Qt
// signals. A folder change runs as a chain: Dir1 reports its new path, onFolderOpened() moves
// Drive1 along and hands the folder to File1, whose own signal leads through onFolderChanged() to
// the pane, the buttons and the counter. Patterns reach File1 from the type box or the typed text
// and end in onPatternChanged() too. The shown...() methods ask File1 or the search model,
// whichever list is not hidden. Right clicks come in through the event filter and become a row by
// arithmetic.
int rightClickRow(int topIndex, double yTwips, double rowHeightTwips, int count)
{
    if (count <= 0 || rowHeightTwips <= 0 || yTwips < 0 || topIndex < 0)
        return -1;
    // The row stays a double until it is known to be below count, so a huge quotient is never cast
    // to int. With topIndex 10, yTwips 450 and rowHeightTwips 300, 1.5 floors to 1 and the row is
    // 11; with a count of 11 the answer is -1.
    const double row = topIndex + std::floor(yTwips / rowHeightTwips);
    return row < count ? static_cast<int>(row) : -1;
}

// The settings and state are held by reference and must outlive the browser; the control pointers
// are copied.
Browser::Browser(const BrowserControls &controls, const Settings &settings, const ProgramState &state,
                 QObject *parent)
    : QObject(parent)
    , c_(controls)
    , settings_(settings)
    , state_(state)
    , searchList_(new SearchListModel(this))
{
    c_.List1->setModel(searchList_);
    c_.List1->setItemDelegate(
        new WidestRowDelegate([model = searchList_] { return model->longestRow(); }, c_.List1));
    connect(c_.Combo1, &QComboBox::activated, this, [this] { applyFilterEntry(); });
    c_.Combo1->installEventFilter(this);
    connect(c_.Text1, &QLineEdit::returnPressed, this, &Browser::applyTypedPattern);
    connect(c_.File1, &FileList::pathChanged, this, &Browser::onFolderChanged);
    connect(c_.File1, &FileList::patternChanged, this, &Browser::onPatternChanged);
    connect(c_.Dir1, &FolderList::pathChanged, this, &Browser::onFolderOpened);
    // A single click only highlights a folder; the file list reads its
    // folder again.
    connect(c_.Dir1, &QListWidget::itemClicked, this, [this] { c_.File1->refresh(); });
    connect(c_.Drive1, &QComboBox::activated, this, &Browser::onDriveChosen);
    connect(c_.File1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { emit registerRequested(c_.File1->fullPath(c_.File1->row(item))); });
    connect(c_.List1, &QListView::doubleClicked, this,
            [this](const QModelIndex &index) { emit registerRequested(searchList_->pathAt(index.row())); });
    // The filter knows the two viewports by address alone: at shutdown the
    // lists are torn down before the browser and their viewports still get
    // events then, when nothing may be asked of the lists any more.
    fileViewport_ = c_.File1->viewport();
    listViewport_ = c_.List1->viewport();
    fileViewport_->installEventFilter(this);
    listViewport_->installEventFilter(this);
    lastGoodDrive_ = c_.Drive1->currentIndex();
}

void Browser::selectFilterEntry(int index)
{
    if (index < 0 || index >= FilterCount)
        return;
    // Setting the index from code does not emit activated, so the entry has to be applied
    // explicitly.
    c_.Combo1->setCurrentIndex(index);
    applyFilterEntry();
}

void Browser::applyFilterEntry()
{
    int index = c_.Combo1->currentIndex();
    if (index < 0)
        index = 0;
    if (index >= FilterCount)
        return;
    const QString pattern = filterPattern(index, settings_.IncludeDat, userPattern_);
    c_.File1->setPattern(pattern);
    // setText() does not emit returnPressed, so filling the box does not run applyTypedPattern().
    c_.Text1->setText(pattern);
    c_.Text1->setCursorPosition(0);
}

void Browser::applyTypedPattern()
{
    const QString typed = c_.Text1->text();
    c_.File1->setPattern(typed);
    c_.Label6->setText(Str(c_.File1->count()));
    // Under any other entry the typed pattern lasts only until a file-type entry is applied again.
    if (c_.Combo1->currentIndex() == UserFilterIndex)
        userPattern_ = typed;
}

void Browser::onFolderOpened()
{
    const QString folder = c_.Dir1->path();
    {
        const QSignalBlocker blocker(c_.Drive1);
        c_.Drive1->showDriveOf(folder);
    }
    lastGoodDrive_ = c_.Drive1->currentIndex();
    driveFolders_[c_.Drive1->drive()] = folder;
    c_.File1->setPath(folder);
}

void Browser::onDriveChosen(int index)
{
    const QString drive = c_.Drive1->itemText(index);
    // A drive without a remembered folder opens at its root. If "/media/usb" last showed
    // "/media/usb/tv" and that is gone, the root "/media/usb" is tried next; when folder and root
    // are the same, one attempt is enough. Success updates everything else through
    // onFolderOpened().
    const QString folder = driveFolders_.value(drive, drive);
    if (c_.Dir1->setPath(folder) || (folder != drive && c_.Dir1->setPath(drive)))
        return;
    beep();
    const QSignalBlocker blocker(c_.Drive1);
    // Dir1 kept its old folder, so the box goes back to the drive that folder is on.
    c_.Drive1->setCurrentIndex(lastGoodDrive_);
}

void Browser::onFolderChanged()
{
    // During a search File1 still reads the new folder, but the pane, counter and buttons stay
    // with the search.
    if (searchRunning_)
        return;
    showFileList();
    searchListShown_ = 0;
    onPatternChanged();
}

void Browser::onPatternChanged()
{
    const int entries = c_.File1->count();
    updateMiddleButtons(entries);
    if (entries > 0)
        c_.File1->setCurrentRow(0);
    c_.Label6->setText(Str(entries));
}

void Browser::updateMiddleButtons(int entries)
{
    for (QAbstractButton *button : {c_.SSCommand2, c_.SSCommand8, c_.SSCommand10, c_.SSCommand11})
        button->setEnabled(entries > 0);
}

void Browser::showFileList()
{
    c_.File1->show();
    c_.List1->hide();
}

void Browser::showSearchList()
{
    c_.List1->show();
    c_.File1->hide();
}

bool Browser::searchListVisible() const
{
    // isHidden() tells whether the list itself was hidden; isVisible() would also be false while
    // the main window is not on screen.
    return !c_.List1->isHidden();
}

int Browser::shownCount() const
{
    return searchListVisible() ? searchList_->rowCount() : c_.File1->count();
}

QString Browser::shownEntry(int row) const
{
    return searchListVisible() ? searchList_->pathAt(row) : c_.File1->fullPath(row);
}

QStringList Browser::shownEntries() const
{
    if (searchListVisible())
        return searchList_->paths();
    QStringList entries;
    entries.reserve(c_.File1->count());
    for (int row = 0; row < c_.File1->count(); ++row)
        entries << c_.File1->fullPath(row);
    return entries;
}

QList<qsizetype> Browser::shownSelectedRows() const
{
    QList<qsizetype> rows;
    const QListView *view = searchListVisible() ? c_.List1 : c_.File1;
    // The selection model gives its indexes unsorted, so callers must not expect ascending rows.
    for (const QModelIndex &index : view->selectionModel()->selectedIndexes())
        rows << index.row();
    return rows;
}

QString Browser::shownCurrentEntry() const
{
    const QListView *view = searchListVisible() ? c_.List1 : c_.File1;
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? shownEntry(current.row()) : QString();
}

void Browser::rightClickView(QListView *list, int y)
{
    QAbstractItemModel *model = list->model();
    const int count = model->rowCount();
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    const int rowHeight = count > 0 ? list->sizeHintForRow(0) : 0;
    // Both lengths carry the same twips factor, so it cancels out: with 16-pixel rows, y 40 and 15
    // twips per pixel, 600 / 240 floors to 2 rows below the top one. Row 0 stands in for the
    // height of all rows.
    const int row = rightClickRow(top.isValid() ? top.row() : 0, y * static_cast<double>(state_.TwipsPerPixelY),
                                  rowHeight * static_cast<double>(state_.TwipsPerPixelY), count);
    if (row < 0)
        return; // below the last row: nothing to view
    QItemSelectionModel *selection = list->selectionModel();
    const QModelIndex current = list->currentIndex();
    // Only the current row loses its selection; other rows of a multiple selection stay selected
    // beside the target.
    if (current.isValid())
        selection->select(current, QItemSelectionModel::Deselect);
    const QModelIndex target = model->index(row, 0);
    selection->setCurrentIndex(target, QItemSelectionModel::Select);
    letPendingEventsRun();
    emit viewRequested();
}

bool Browser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == c_.Combo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyFilterEntry();
            // The key press is consumed here, so the combo box does not handle Enter as well.
            return true;
        }
    }
    const bool mouseButton = event->type() == QEvent::MouseButtonPress ||
                             event->type() == QEvent::MouseButtonRelease ||
                             event->type() == QEvent::MouseButtonDblClick;
    const bool fileView = watched == fileViewport_;
    if (mouseButton && (fileView || watched == listViewport_)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::RightButton)
            return QObject::eventFilter(watched, event);
        // The right button never changes the selection by itself; on its
        // release the row under it is viewed.
        if (event->type() == QEvent::MouseButtonRelease)
            rightClickView(fileView ? static_cast<QListView *>(c_.File1) : c_.List1, mouse->position().toPoint().y());
        // Right presses and double clicks are swallowed too; otherwise the list would move its
        // selection before the release is handled.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvid
