// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/SequencerRules.h"

#include "core/NativePath.h"
#include "core/NumberText.h"

namespace quorvid {

// Decides, without touching a window or keeping state, where a queue step lands, what the caption
// reads, when a movie counts as ended and what a failed item leads to. Each answer depends on the
// arguments alone. Both queue steps treat the first empty entry as the end of the list, so entries
// behind it are not reached by wrapping.
int queueLength(const QStringList &queue)
{
    int count = 0;
    while (count < queue.size() && !queue.at(count).isEmpty())
        ++count;
    return count;
}

int nextQueueIndex(const QStringList &queue, int current)
{
    const int next = current + 1;
    if (next < 0 || next >= queue.size() || next >= PlayQueueSlots || queue.at(next).isEmpty())
        return 0;
    return next;
}

int previousQueueIndex(const QStringList &queue, int current)
{
    const int previous = current - 1;
    if (previous >= 0)
        return previous;
    // Stepping back from 0 wraps: with three filled entries it gives 2, with none it gives -1.
    return queueLength(queue) - 1;
}

QString playerCaption(RunMode mode, int currentIndex, int registeredCount, const QString &path)
{
    if (mode != RunMode::ListPlay)
        return shownPath(path);
    return Str(static_cast<long long>(currentIndex) + 1) + QLatin1Char('/') + Str(static_cast<long long>(registeredCount)) +
           QStringLiteral("  ") + shownPath(path);
}

bool movieItemEnded(double positionSeconds, double lengthSeconds, int playCount)
{
    // Comparing text tolerates a small gap: 12.26 and 12.34 both read 12.3 and count as ended,
    // while 12.34 and 12.36 do not.
    return playCount == 1 && Format(positionSeconds, QStringLiteral("#####.0")) ==
                                 Format(lengthSeconds, QStringLiteral("#####.0"));
}

FailureAction failureActionFor(RunMode mode, int quietErrors)
{
    switch (mode) {
    case RunMode::SingleFile:
    case RunMode::CatalogItem:
        return FailureAction::InformAndClose;
    case RunMode::ListPlay:
        return quietErrors ? FailureAction::SkipQuietly : FailureAction::AskWhetherToGoOn;
    case RunMode::Idle:
    case RunMode::CatalogBuild:
        break;
    }
    return FailureAction::Nothing;
}

} // namespace quorvid
