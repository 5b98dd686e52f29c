// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/RegisteredListRules.h"

#include "core/NativePath.h"

#include "core/ProgramState.h"
#include "media/FolderScan.h"
#include "media/MediaKind.h"
#include "media/RegisteredListTexts.h"

#include <QDir>

#include <algorithm>
#include <utility>

namespace quorvid {

namespace {

// Works out what the registered list's commands append, keep or show, as plain values that the
// caller applies. The register functions end in registerWalk(), which holds the capacity rule; the
// QStringList forms reach it by wrapping their list in an index function. Dropped URLs become
// paths first, and the caller hands those to registerAll(). Selected rows pass through sortRows()
// because registerSelected() and deleteSelected() step through them once, beside the entries, with
// a cursor that only moves forward.
void sortRows(QList<qsizetype> &rows)
{
    std::sort(rows.begin(), rows.end());
    // std::unique() removes adjacent repeats only, so the sort has to come first.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

// The walk of Register and Register all; `taken(i)` tells whether index i
// is appended.
template <typename Taken>
RegisterOutcome registerWalk(qsizetype presentCount, qsizetype shownCount,
                             const std::function<QString(qsizetype)> &shownAt, Taken taken)
{
    RegisterOutcome outcome;
    for (qsizetype i = 0; i < shownCount; ++i) {
        // Tested before `taken`, so an unselected entry can raise the message too. With one place
        // left and two entries shown, taking index 0 fills the list and index 1 raises the
        // message; with one entry shown the loop simply ends.
        if (presentCount + outcome.toAppend.size() >= MaxRegistered) {
            outcome.showCapacityMessage = true;
            break;
        }
        if (taken(i))
            outcome.toAppend.append(shownAt(i));
    }
    return outcome;
}

// Holds the list by reference: the function must not outlive `shown`. Both callers use it up
// within their own call.
std::function<QString(qsizetype)> entryOf(const QStringList &shown)
{
    return [&shown](qsizetype i) { return shown.at(i); };
}

} // namespace

RegisterOutcome registerSelected(qsizetype presentCount, qsizetype shownCount,
                                 const std::function<QString(qsizetype)> &shownAt, QList<qsizetype> selectedRows)
{
    sortRows(selectedRows);
    auto next = selectedRows.cbegin();
    return registerWalk(presentCount, shownCount, shownAt, [&](qsizetype i) {
        // Works only because registerWalk() asks for indexes in ascending order. Rows {5, 1, 1,
        // -2} with three entries shown are sorted to {-2, 1, 5}: index 0 skips -2 and is not
        // taken, index 1 is taken, index 2 skips 1 and stops at 5, which is never reached.
        while (next != selectedRows.cend() && *next < i)
            ++next;
        return next != selectedRows.cend() && *next == i;
    });
}

RegisterOutcome registerSelected(qsizetype presentCount, const QStringList &shown, QList<qsizetype> selectedRows)
{
    return registerSelected(presentCount, shown.size(), entryOf(shown), std::move(selectedRows));
}

RegisterOutcome registerAll(qsizetype presentCount, qsizetype shownCount,
                            const std::function<QString(qsizetype)> &shownAt)
{
    return registerWalk(presentCount, shownCount, shownAt, [](qsizetype) { return true; });
}

RegisterOutcome registerAll(qsizetype presentCount, const QStringList &shown)
{
    return registerAll(presentCount, shown.size(), entryOf(shown));
}

// The fully encoded path is ASCII, so toLatin1() loses nothing and each %XX turns into exactly one
// byte: "/a%E9" ends in the byte 0xE9.
QString localPathOf(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return {};
    // The path's own bytes: a name that is not UTF-8 stays percent-encoded
    // in the URL, and the toolkit's own conversion would make U+FFFD of it.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty())
        return {};
    // cleanPath() drops a trailing slash and resolves "." and "..", so "/a/b/" is held as "/a/b".
    return QDir::cleanPath(pathFromNative(bytes));
}

// Repeats are kept: a folder dropped together with one of its matching files gives that file's
// path twice.
QStringList droppedPaths(const QList<QUrl> &urls, const QString &pattern)
{
    const WildcardPattern wildcard(pattern);
    QStringList paths;
    for (const QUrl &url : urls) {
        const QString path = localPathOf(url);
        if (path.isEmpty())
            continue;
        const PathKind kind = pathKind(path);
        if (kind == PathKind::Folder) {
            const FolderScan scan = scanFolder(path, wildcard, {true, false, {}, {}});
            for (const QString &name : scan.files)
                paths.append(joinPath(path, name));
        } else if (kind == PathKind::File) {
            paths.append(path);
        }
    }
    return paths;
}

QStringList deleteSelected(const QStringList &entries, QList<qsizetype> selectedRows)
{
    sortRows(selectedRows);
    QStringList kept;
    kept.reserve(entries.size());
    // The same forward cursor as in registerSelected(), here for leaving entries out: A, B, C, D
    // with rows {3, 1, 1} become rows {1, 3} and keep A and C.
    auto next = selectedRows.cbegin();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        while (next != selectedRows.cend() && *next < i)
            ++next;
        if (next != selectedRows.cend() && *next == i)
            continue;
        kept.append(entries.at(i));
    }
    return kept;
}

QString unsavableNamesMessage(const QStringList &leftOut)
{
    QString text = listtexts::UnsavableNamesMessage;
    for (const QString &name : leftOut.mid(0, MaxListedUnsavableNames)) {
        QString shown = name;
        // Each character is replaced on its own, so a name holding "\r\n" shows two marks.
        shown.replace(QLatin1String("\r"), QStringLiteral("⏎")).replace(QLatin1String("\n"), QStringLiteral("⏎"));
        text += QLatin1Char('\n') + shown;
    }
    return text;
}

QString listDialogFolder(const ListDialogPlaces &places)
{
    // The order of the tests matters: dialogFolder() fills programFolderHoldsLists only when the
    // first two do not decide.
    if (!places.installedCopy)
        return places.programFolder;
    if (!places.lastListFolder.isEmpty())
        return places.lastListFolder;
    if (places.programFolderHoldsLists)
        return places.programFolder;
    return places.home;
}

} // namespace quorvid
