#include "media/RegisteredListRules.h"

#include "core/ProgramState.h"
#include "media/FolderScan.h"
#include "media/MediaKind.h"
#include "media/RegisteredListTexts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorvid {

namespace {

void sortRows(QList<qsizetype> &rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

// The walk of Register and Register all; `taken(i)` tells whether index i
// is appended.
template <typename Taken>
RegisterOutcome registerWalk(qsizetype presentCount, const QStringList &shown, Taken taken)
{
    RegisterOutcome outcome;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (presentCount + outcome.toAppend.size() >= MaxRegistered) {
            outcome.showCapacityMessage = true;
            break;
        }
        if (taken(i))
            outcome.toAppend.append(shown.at(i));
    }
    return outcome;
}

} // namespace

RegisterOutcome registerSelected(qsizetype presentCount, const QStringList &shown, QList<qsizetype> selectedRows)
{
    sortRows(selectedRows);
    auto next = selectedRows.cbegin();
    return registerWalk(presentCount, shown, [&](qsizetype i) {
        while (next != selectedRows.cend() && *next < i)
            ++next;
        return next != selectedRows.cend() && *next == i;
    });
}

RegisterOutcome registerAll(qsizetype presentCount, const QStringList &shown)
{
    return registerWalk(presentCount, shown, [](qsizetype) { return true; });
}

QStringList droppedPaths(const QList<QUrl> &urls, const QString &pattern)
{
    const WildcardPattern wildcard(pattern);
    QStringList paths;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (info.isDir()) {
            const FolderScan scan = scanFolder(path, wildcard, {true, false, {}, {}});
            for (const QString &name : scan.files)
                paths.append(joinPath(path, name));
        } else if (info.isFile()) {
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
        shown.replace(QLatin1String("\r"), QStringLiteral("⏎")).replace(QLatin1String("\n"), QStringLiteral("⏎"));
        text += QLatin1Char('\n') + shown;
    }
    return text;
}

} // namespace quorvid
