// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The paths a folder search found, held compactly: a million of them take
// a few tens of bytes each rather than a string each. The names are kept
// as the system gave them, bytes, back to back in one block; the folders
// once for each run of entries found in them, as the path below the folder
// searched, in another. A path is made as text only when asked for, as
// joinPath() would have joined it: the folder searched, "/" unless it ends
// in one, and the names below it, held as pathFromNative() holds them.

#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace quorvid {

// `start` with the path `below` it (bytes: names, none empty, "/" between
// them) joined to it as joinPath() joins a name; `start` itself for an
// empty `below`.
QString pathBelow(const QString &start, QByteArrayView below);

// A folder the search found entries in.
struct FoundFolder {
    const QString &start;  // the folder searched
    QByteArrayView below;  // the path below it, bytes; empty for `start` itself
    quint64 visit;         // tells one visit of a folder from the next (never 0)
};

class FoundPaths {
public:
    qsizetype size() const { return static_cast<qsizetype>(nameStarts_.size()); }
    bool isEmpty() const { return nameStarts_.empty(); }

    // The path of entry `index` (0 <= index < size()).
    QString pathAt(qsizetype index) const;
    QStringList paths() const;
    // The first of the entries from `first` on whose path has the most
    // characters, and that number in `length`; -1 when there is none.
    qsizetype longestFrom(qsizetype first, qsizetype *length) const;

    // Appends the entry `name` of `folder`, the names of one visit in a row.
    void add(const FoundFolder &folder, QByteArrayView name);
    // Appends a path held as text, as pathFromNative() holds it.
    void add(const QString &path);
    // Appends every entry of `other`; a folder whose visit goes on from
    // this one's last entries is not held twice.
    void append(const FoundPaths &other);
    void clear();

private:
    // The entries from `firstEntry` to the next run's all lie in one folder.
    struct Run {
        qsizetype firstEntry;
        qsizetype start;     // in starts_
        quint64 belowStart;  // in below_
        quint32 belowLength;
        quint64 visit;       // 0 for paths added as text: the start is all but the name
    };

    qsizetype runOf(qsizetype entry) const;
    QByteArrayView nameAt(qsizetype entry) const;
    QByteArrayView belowOf(const Run &run) const;
    // The path up to the entries' names.
    QString folderText(const Run &run) const;
    void startRun(qsizetype firstEntry, const QString &start, QByteArrayView below, quint64 visit);

    QStringList starts_;            // the folders searched, each once in a row
    std::vector<Run> runs_;
    std::string below_;             // the runs' paths below their starts
    std::string names_;             // the entries' names
    std::vector<quint64> nameStarts_; // where each name begins in names_
};

} // namespace quorvid

Q_DECLARE_METATYPE(quorvid::FoundPaths)
