#include "media/FileList.h"

#include "media/FolderScan.h"

namespace quorvid {

FileList::FileList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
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
    if (path_.isEmpty())
        return;
    const FolderScan scan = scanFolder(path_, WildcardPattern(pattern_), {true, false, {}, {}});
    addItems(scan.files);
}

QString FileList::fullPath(int row) const
{
    const QListWidgetItem *entry = item(row);
    return entry ? joinPath(path_, entry->text()) : QString();
}

} // namespace quorvid
