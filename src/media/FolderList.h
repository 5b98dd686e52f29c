// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dir1: the chain of parents of the open folder (the root first), the open
// folder itself and its subfolders. Rows are numbered as the browser counts
// them: the open folder is -1, its subfolders 0, 1, ..., its parent -2 and
// so on upwards. A single click only highlights a row; a double click (or
// Enter) opens it.

#include <QListWidget>

namespace quorvid {

class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget *parent = nullptr);

    QString path() const { return path_; }
    // Opens `folder`: false (and nothing changes) when it cannot be read.
    bool setPath(const QString &folder);

    int listIndex() const; // the highlighted row in the browser's numbering
    int subfolderCount() const { return static_cast<int>(subfolders_.size()); }
    // The folder a row stands for.
    QString folderAt(int listIndex) const;

signals:
    void pathChanged();

private:
    void openRow(int row);

    QString path_;
    QStringList chain_;      // root first, the open folder last
    QStringList subfolders_; // names
};

} // namespace quorvid
