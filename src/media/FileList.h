// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File1: the open folder's files that match the pattern in force, sorted by
// name, hidden files left out; extended multiple selection.

#include "media/MediaKind.h"

#include <QListWidget>

namespace quorvid {

class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget *parent = nullptr);

    QString path() const { return path_; }
    QString pattern() const { return pattern_; }
    // Setting either reads the folder again and emits its change signal,
    // also when the value is the one already set.
    void setPath(const QString &folder);
    void setPattern(const QString &pattern);
    // Reads the folder again without a change signal.
    void refresh();
    // The full path of entry `row`: the folder, one "/" and the name.
    QString fullPath(int row) const;

    // The row with the longest name, or -1 when the list is empty.
    int longestRow() const { return longestRow_; }

signals:
    void pathChanged();
    void patternChanged();

private:
    QString path_;
    QString pattern_;
    int longestRow_ = -1;
};

} // namespace quorvid
