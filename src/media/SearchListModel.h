// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The found paths of a folder search as a list model for the middle pane's
// search list. Batches are appended with one row insertion each, so a
// million entries cost a thousand model updates, not a million.

#include <QAbstractListModel>
#include <QStringList>

namespace quorvid {

class SearchListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SearchListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Appends `paths` after the present rows (nothing happens for none).
    void appendPaths(const QStringList &paths);
    void clear();

    const QStringList &paths() const { return paths_; }
    // The path in `row`; empty outside the rows.
    QString pathAt(int row) const;
    // The row holding the longest path (by characters); -1 when empty.
    int longestRow() const { return longestRow_; }

private:
    QStringList paths_;
    int longestRow_ = -1;
};

} // namespace quorvid
