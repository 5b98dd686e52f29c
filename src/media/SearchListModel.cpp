// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/SearchListModel.h"

#include "core/NativePath.h"

namespace quorvid {

// Backs a list view with the compact path store and remembers which row is longest. Appends end in
// appendFound, which announces the new rows, stores them and updates the longest row before views
// hear that the insertion is finished. clear() resets the rows and that record together.
SearchListModel::SearchListModel(QObject *parent) : QAbstractListModel(parent) {}

int SearchListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(found_.size());
}

QVariant SearchListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= found_.size() || index.column() != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return found_.pathAt(index.row());
    if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
        return shownPath(found_.pathAt(index.row()));
    return QVariant();
}

void SearchListModel::appendFound(const FoundPaths &paths)
{
    if (paths.isEmpty())
        return;
    const qsizetype first = found_.size();
    // The last row is inclusive: with 3 rows held, a batch of 2 announces rows 3 to 4.
    beginInsertRows(QModelIndex(), static_cast<int>(first), static_cast<int>(first + paths.size() - 1));
    found_.append(paths);
    qsizetype length = 0;
    const qsizetype longest = found_.longestFrom(first, &length);
    // On a tie the earlier row stays. The record starts at -1, so even a length of 0 replaces it.
    if (length > longestLength_) {
        longestLength_ = length;
        longestRow_ = static_cast<int>(longest);
    }
    endInsertRows();
}

void SearchListModel::appendPaths(const QStringList &paths)
{
    FoundPaths batch;
    for (const QString &path : paths)
        batch.add(path);
    appendFound(batch);
}

void SearchListModel::clear()
{
    if (found_.isEmpty())
        return;
    beginResetModel();
    found_.clear();
    longestRow_ = -1;
    longestLength_ = -1;
    endResetModel();
}

QString SearchListModel::pathAt(int row) const
{
    return row >= 0 && row < found_.size() ? found_.pathAt(row) : QString();
}

} // namespace quorvid
