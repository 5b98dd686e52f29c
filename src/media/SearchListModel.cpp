// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/SearchListModel.h"

namespace quorvid {

SearchListModel::SearchListModel(QObject *parent) : QAbstractListModel(parent) {}

int SearchListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(paths_.size());
}

QVariant SearchListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= paths_.size() || index.column() != 0)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
        return paths_.at(index.row());
    return QVariant();
}

void SearchListModel::appendPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const int first = static_cast<int>(paths_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(paths.size()) - 1);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (longestRow_ < 0 || paths.at(i).size() > paths_.at(longestRow_).size())
            longestRow_ = first + static_cast<int>(i);
        paths_.append(paths.at(i));
    }
    endInsertRows();
}

void SearchListModel::clear()
{
    if (paths_.isEmpty())
        return;
    beginResetModel();
    paths_.clear();
    longestRow_ = -1;
    endResetModel();
}

QString SearchListModel::pathAt(int row) const
{
    return row >= 0 && row < paths_.size() ? paths_.at(row) : QString();
}

} // namespace quorvid
