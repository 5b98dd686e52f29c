// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/SequencerRules.h"

#include <gtest/gtest.h>

using namespace quorvid;

namespace {
// Pads the list with empty entries up to the fixed number of slots; a list that is already that
// long comes back unchanged.
QStringList queueOf(QStringList entries)
{
    while (entries.size() < PlayQueueSlots)
        entries << QString();
    return entries;
}
} // namespace

TEST(Sequencer, StepsWrapAtBothEnds)
{
    const QStringList three = queueOf({"a", "b", "c"});
    // With a single entry both directions lead back to index 0.
    const QStringList one = queueOf({"a"});
    struct Case {
        const QStringList *queue;
        int from, next, previous;
    } cases[] = {
        {&three, 0, 1, 2}, {&three, 1, 2, 0}, {&three, 2, 0, 1}, {&one, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(nextQueueIndex(*c.queue, c.from), c.next) << c.from;
        EXPECT_EQ(previousQueueIndex(*c.queue, c.from), c.previous) << c.from;
    }
    // A full queue wraps after its last slot.
    QStringList full;
    for (int i = 0; i < PlayQueueSlots; ++i)
        full << QString::number(i);
    // No empty entry marks the end here, so the slot count has to.
    EXPECT_EQ(nextQueueIndex(full, PlayQueueSlots - 1), 0);
    EXPECT_EQ(previousQueueIndex(full, 0), PlayQueueSlots - 1);
    // The queue ends at its first empty entry, also with entries after it.
    const QStringList gap = queueOf({"a", "b", "", "d"});
    // Only "a" and "b" count. Index 1 steps to 0 and never reaches "d".
    EXPECT_EQ(queueLength(gap), 2);
    EXPECT_EQ(nextQueueIndex(gap, 1), 0);
    EXPECT_EQ(previousQueueIndex(gap, 0), 1);
}

TEST(Sequencer, Caption)
{
    // The index counts from 0 and the caption from 1, so index 2 reads " 3". Outside list play the
    // numbers are left out.
    EXPECT_EQ(playerCaption(RunMode::ListPlay, 2, 12, "/m/a.mpg"), QStringLiteral(" 3/ 12  /m/a.mpg"));
    EXPECT_EQ(playerCaption(RunMode::SingleFile, 2, 12, "/m/a.mpg"), QStringLiteral("/m/a.mpg"));
    EXPECT_EQ(playerCaption(RunMode::CatalogItem, 0, 0, "/m/b.jpg"), QStringLiteral("/m/b.jpg"));
}

TEST(Sequencer, MovieEndToOneDecimalPlace)
{
    struct Case {
        double position, length;
        int playCount;
        bool ended;
    } cases[] = {
        {10.0, 10.0, 1, true},  {9.96, 10.0, 1, true},  {9.94, 10.0, 1, false}, {10.0, 10.0, 0, false},
        {0.0, 0.0, 1, true},    {3.05, 3.1, 1, true},   {12.34, 12.36, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(movieItemEnded(c.position, c.length, c.playCount), c.ended) << c.position << " " << c.length;
}

TEST(Sequencer, FailureActions)
{
    EXPECT_EQ(failureActionFor(RunMode::SingleFile, 0), FailureAction::InformAndClose);
    // The quiet setting does not silence this mode; in list play it turns the question into a
    // silent skip.
    EXPECT_EQ(failureActionFor(RunMode::CatalogItem, 1), FailureAction::InformAndClose);
    EXPECT_EQ(failureActionFor(RunMode::ListPlay, 0), FailureAction::AskWhetherToGoOn);
    EXPECT_EQ(failureActionFor(RunMode::ListPlay, 1), FailureAction::SkipQuietly);
    EXPECT_EQ(failureActionFor(RunMode::CatalogBuild, 0), FailureAction::Nothing);
    EXPECT_EQ(failureActionFor(RunMode::Idle, 0), FailureAction::Nothing);
}
