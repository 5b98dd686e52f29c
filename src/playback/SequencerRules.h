// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sequencer's decisions apart from any window: where a step lands in
// the play queue, the window caption, when a movie has ended and what a
// failed item leads to.

#include "core/ProgramState.h"

#include <QString>
#include <QStringList>

namespace quorvid {

// The player's two delays: a movie starts this long after it opened when
// AutoStart is on (Timer2), a catalog build this long after the window's
// load (Timer1).
constexpr int AutoStartDelayMs = 500;
constexpr int CatalogStartDelayMs = 500;

// Entries of the queue up to its first empty one.
int queueLength(const QStringList &queue);
// The entry after `current`; the first when that one is empty or past the
// end of the queue.
int nextQueueIndex(const QStringList &queue, int current);
// The entry before `current`; the last filled one before the first.
int previousQueueIndex(const QStringList &queue, int current);

// " 3/ 12  /path" while a list plays (position, registered entries), the
// path alone otherwise.
QString playerCaption(RunMode mode, int currentIndex, int registeredCount, const QString &path);

// A movie that stopped where both position and length read the same with
// one decimal place has ended, unless it loops.
bool movieItemEnded(double positionSeconds, double lengthSeconds, int playCount);

enum class FailureAction {
    InformAndClose,   // one file: tell the user, close the player
    AskWhetherToGoOn, // list play: ask; Yes steps on, No closes
    SkipQuietly,      // list play without messages: step on
    Nothing,
};
FailureAction failureActionFor(RunMode mode, int quietErrors);

} // namespace quorvid
