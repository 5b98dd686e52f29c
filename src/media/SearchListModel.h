// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The found paths of a folder search as a list model for the middle pane's
// search list. Batches are appended with one row insertion each, so a
// million entries cost a thousand model updates, not a million. The paths
// are held compactly (FoundPaths) and made as text for the rows shown.

#include "media/FoundPaths.h"

#include <QAbstractListModel>
#include <QStringList>

namespace quorvid {

class SearchListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SearchListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The held path of a row; its tooltip and its accessible text are the
    // path as shown.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Append `paths` after the present rows (nothing happens for none).
    void appendFound(const FoundPaths &paths);
    void appendPaths(const QStringList &paths);
    void clear();

    QStringList paths() const { return found_.paths(); }
    // The path in `row`; empty outside the rows.
    QString pathAt(int row) const;
    // The row holding the longest path (by characters); -1 when empty.
    int longestRow() const { return longestRow_; }

private:
    FoundPaths found_;
    int longestRow_ = -1;
    qsizetype longestLength_ = -1;
};

} // namespace quorvid
