// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FolderList.h"

#include "core/NativePath.h"
#include "core/SystemError.h"
#include "media/FolderScan.h"
#include "media/MediaLog.h"
#include "platform/StandardIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace quorvid {

// Shows the path to the open folder and its subfolders as indented rows, and opens a row when it
// is activated. setPath() scans first and then rebuilds chain_, subfolders_ and the rows together;
// listIndex() and folderAt() convert between rows and the browser's numbering by the length of
// chain_.
FolderList::FolderList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { openRow(row(item)); });
}

bool FolderList::setPath(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // The scan comes before any member changes, so a failure leaves the old folder and its rows
    // intact.
    const FolderScan scan = scanFolder(clean, WildcardPattern(), {false, true, {}, {}});
    if (!scan.ok()) {
        qCWarning(mediaLog).noquote() << "cannot open folder" << shownPath(clean) << "-"
                                      << systemErrorText(scan.error);
        return false;
    }
    path_ = clean;
    subfolders_ = scan.subfolders;
    chain_.clear();
    for (QString walk = clean;;) {
        chain_.prepend(walk);
        if (walk == QLatin1String("/"))
            break;
        const QString parent = QFileInfo(walk).path();
        // Ends the walk for a path that is its own parent without being "/", which would loop
        // forever.
        if (parent == walk)
            break;
        walk = parent;
    }
    clear();
    const QIcon openIcon = standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = standardIcon(QStyle::SP_DirClosedIcon);
    for (qsizetype i = 0; i < chain_.size(); ++i) {
        // fileName() of "/" is empty, so the first row shows the whole path.
        const QString name = i == 0 ? chain_.at(i) : QFileInfo(chain_.at(i)).fileName();
        auto *item
            = new QListWidgetItem(openIcon, QString(static_cast<int>(i) * 2, QLatin1Char(' ')) + shownPath(name), this);
        item->setToolTip(shownPath(chain_.at(i)));
    }
    const QString indent(static_cast<int>(chain_.size()) * 2, QLatin1Char(' '));
    for (const QString &name : subfolders_)
        new QListWidgetItem(closedIcon, indent + shownPath(name), this);
    // For "/srv/media/tv" the chain fills rows 0 to 3 and subfolders start at row 4; row 3 is
    // highlighted, and listIndex() gives 3 - 4 = -1.
    setCurrentRow(static_cast<int>(chain_.size()) - 1);
    emit pathChanged();
    return true;
}

int FolderList::listIndex() const
{
    return currentRow() - static_cast<int>(chain_.size());
}

QString FolderList::folderAt(int listIndex) const
{
    const int row = listIndex + static_cast<int>(chain_.size());
    // With no row highlighted, listIndex() leads to row -1 here, and the result is empty.
    if (row < 0)
        return QString();
    if (row < chain_.size())
        return chain_.at(row);
    const int sub = row - static_cast<int>(chain_.size());
    if (sub < subfolders_.size())
        return joinPath(path_, subfolders_.at(sub));
    return QString();
}

void FolderList::openRow(int row)
{
    const QString folder = folderAt(row - static_cast<int>(chain_.size()));
    if (!folder.isEmpty())
        setPath(folder);
}

} // namespace quorvid
