// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FileList.h"

#include "core/NativePath.h"
#include "core/SystemError.h"
#include "media/FolderScan.h"
#include "media/MediaLog.h"
#include "media/WidestRowDelegate.h"


namespace quorvid {

// Shows the matching files of one folder and keeps track of the longest name for the delegate that
// sizes the rows. Both setters store their value, rescan through refresh() and only then signal,
// so slots already see the new rows.
FileList::FileList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new WidestRowDelegate([this] { return longestRow_; }, this));
}

void FileList::setPath(const QString &folder)
{
    path_ = folder;
    refresh();
    emit pathChanged();
}

void FileList::setPattern(const QString &pattern)
{
    pattern_ = pattern;
    refresh();
    emit patternChanged();
}

void FileList::refresh()
{
    clear();
    // Reset with the rows, so the delegate is not pointed at a removed row when the scan finds
    // nothing.
    longestRow_ = -1;
    if (path_.isEmpty())
        return;
    const FolderScan scan = scanFolder(path_, WildcardPattern(pattern_), {true, false, {}, {}});
    if (!scan.ok())
        qCWarning(mediaLog).noquote() << "cannot list the files of" << shownPath(path_) << "-"
                                      << systemErrorText(scan.error);
    for (qsizetype i = 0; i < scan.files.size(); ++i) {
        // Length is counted in UTF-16 units and the first of equals stays: lengths 5, 8, 8 give
        // row 1.
        if (longestRow_ < 0 || scan.files.at(i).size() > scan.files.at(longestRow_).size())
            longestRow_ = static_cast<int>(i);
    }
    addItems(scan.files);
    nameRowsAsShown(this, 0);
}

QString FileList::fullPath(int row) const
{
    const QListWidgetItem *entry = item(row);
    return entry ? joinPath(path_, entry->text()) : QString();
}

} // namespace quorvid
