// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FoundPaths.h"

#include "core/NativePath.h"
#include "media/FolderScan.h"
#include "media/NameBytes.h"

#include <algorithm>

namespace quorvid {

namespace {

// Packs found paths into shared byte blocks and rebuilds their text on request. Both add() forms
// and append() open a run through startRun() when the folder changes, then put the name's bytes in
// names_ and its offset in nameStarts_. Reading goes the other way: runOf() finds an entry's run,
// folderText() makes the folder part and nameAt() cuts out the name. Runs stay in ascending order
// of their first entry, which the binary search in runOf() needs.
qsizetype heldLength(QByteArrayView name)
{
    // An ASCII byte becomes exactly one UTF-16 unit, so the byte count is the text length and no
    // string has to be made.
    return isAsciiName(name) ? name.size() : pathFromNative(name).size();
}

} // namespace

QString pathBelow(const QString &start, QByteArrayView below)
{
    // The bytes are held one UTF-8 sequence or one stray byte at a time, and
    // "/" is a sequence of its own: the path below holds as its names do.
    return below.isEmpty() ? start : joinPath(start, pathFromNative(below));
}

qsizetype FoundPaths::runOf(qsizetype entry) const
{
    // Finds the first run that begins after the entry; the one before it holds the entry. With
    // runs beginning at 0, 3 and 7, entry 3 stops at the run of 7 and gives run 1.
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), entry,
                                        [](qsizetype e, const Run &run) { return e < run.firstEntry; });
    return static_cast<qsizetype>(after - runs_.begin()) - 1;
}

QByteArrayView FoundPaths::nameAt(qsizetype entry) const
{
    const size_t index = static_cast<size_t>(entry);
    const quint64 begin = nameStarts_[index];
    // Names have no terminator: each ends where the next begins, the last at the end of the block.
    const quint64 end = index + 1 < nameStarts_.size() ? nameStarts_[index + 1] : names_.size();
    return QByteArrayView(names_.data() + begin, static_cast<qsizetype>(end - begin));
}

QByteArrayView FoundPaths::belowOf(const Run &run) const
{
    return QByteArrayView(below_.data() + run.belowStart, static_cast<qsizetype>(run.belowLength));
}

QString FoundPaths::folderText(const Run &run) const
{
    const QString &start = starts_.at(run.start);
    // A text run's start already ends in "/" or is empty. For a visited folder, joining an empty
    // name supplies the "/", so callers can append the name directly.
    return run.visit == 0 ? start : joinPath(pathBelow(start, belowOf(run)), QString());
}

QString FoundPaths::pathAt(qsizetype index) const
{
    return folderText(runs_[static_cast<size_t>(runOf(index))]) + pathFromNative(nameAt(index));
}

QStringList FoundPaths::paths() const
{
    QStringList out;
    out.reserve(size());
    for (size_t r = 0; r < runs_.size(); ++r) {
        const QString folder = folderText(runs_[r]);
        const qsizetype end = r + 1 < runs_.size() ? runs_[r + 1].firstEntry : size();
        for (qsizetype entry = runs_[r].firstEntry; entry < end; ++entry)
            out.append(folder + pathFromNative(nameAt(entry)));
    }
    return out;
}

qsizetype FoundPaths::longestFrom(qsizetype first, qsizetype *length) const
{
    qsizetype longest = -1;
    qsizetype most = -1;
    if (first < 0 || first >= size()) {
        *length = most;
        return longest;
    }
    for (size_t r = static_cast<size_t>(runOf(first)); r < runs_.size(); ++r) {
        const qsizetype folderLength = folderText(runs_[r]).size();
        const qsizetype end = r + 1 < runs_.size() ? runs_[r + 1].firstEntry : size();
        // The first run may begin before `first`, so its earlier entries are skipped.
        for (qsizetype entry = std::max(first, runs_[r].firstEntry); entry < end; ++entry) {
            const qsizetype entryLength = folderLength + heldLength(nameAt(entry));
            // Strictly greater, so that the earliest of equally long paths is kept.
            if (entryLength > most) {
                most = entryLength;
                longest = entry;
            }
        }
    }
    *length = most;
    return longest;
}

void FoundPaths::startRun(qsizetype firstEntry, const QString &start, QByteArrayView below, quint64 visit)
{
    if (starts_.isEmpty() || starts_.constLast() != start)
        starts_.append(start);
    // The offset into below_ is taken before the bytes are appended on the next line; the other
    // order would point past them.
    runs_.push_back({firstEntry, starts_.size() - 1, below_.size(), static_cast<quint32>(below.size()), visit});
    below_.append(below.data(), static_cast<size_t>(below.size()));
}

void FoundPaths::add(const FoundFolder &folder, QByteArrayView name)
{
    // Only the visit number is compared, so two folders sharing one would be merged into the first
    // one's run.
    if (runs_.empty() || runs_.back().visit != folder.visit)
        startRun(size(), folder.start, folder.below, folder.visit);
    nameStarts_.push_back(names_.size());
    names_.append(name.data(), static_cast<size_t>(name.size()));
}

void FoundPaths::add(const QString &path)
{
    // "/a/b.mpg" splits into "/a/" and "b.mpg". Without a "/" the index is -1, which gives an
    // empty start and the whole text as the name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The start keeps the "/" (or is empty for a bare name): the name follows
    // it as it is.
    const QString start = path.left(slash + 1);
    if (runs_.empty() || runs_.back().visit != 0 || starts_.at(runs_.back().start) != start)
        startRun(size(), start, {}, 0);
    const QByteArray name = nativeFromPath(path.mid(slash + 1));
    nameStarts_.push_back(names_.size());
    names_.append(name.constData(), static_cast<size_t>(name.size()));
}

void FoundPaths::append(const FoundPaths &other)
{
    const qsizetype entryBase = size();
    const quint64 nameBase = names_.size();
    for (size_t r = 0; r < other.runs_.size(); ++r) {
        const Run &run = other.runs_[r];
        // Only the other's first run can continue the last one here; its later runs are always
        // opened anew.
        const QString &start = other.starts_.at(run.start);
        // A run of paths added as text has nothing below its start.
        const bool goesOn = r == 0 && !runs_.empty() && runs_.back().visit == run.visit &&
                            (run.visit != 0 || starts_.at(runs_.back().start) == start);
        if (!goesOn)
            startRun(entryBase + run.firstEntry, start, other.belowOf(run), run.visit);
    }
    // Names follow after the runs, hence the bases saved above: with 5 entries here, the other's
    // run at 3 begins at 8.
    names_.append(other.names_);
    for (const quint64 begin : other.nameStarts_)
        nameStarts_.push_back(nameBase + begin);
}

void FoundPaths::clear()
{
    *this = FoundPaths();
}

} // namespace quorvid
