// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one rule for nested event loops: nothing a nested loop
// could delete lies on the stack beneath it.
//
// - Message boxes and file dialogs never nest a loop (MessageBox.h,
//   FileDialog.h): they open and the program goes on in a continuation.
// - Where the program lets pending events run in the middle of a step
//   (before a repaint, while a movie settles), it calls
//   letPendingEventsRun(), never QCoreApplication::processEvents itself.
// - A window is deleted through deleteWhenSafe(), never with
//   Qt::WA_DeleteOnClose: while letPendingEventsRun() is on the stack the
//   deletion waits until the outermost one has returned, so a window closed
//   by an event inside the wait (its close box, a queued close) is never
//   freed under the handler (a button's click, a key) that started the wait.
// tools/check-event-loops keeps the program to this rule.

class QObject;

namespace quorvid {

// QCoreApplication::processEvents(), counted.
void letPendingEventsRun();

// True while letPendingEventsRun() is running (on this, the UI thread).
bool pendingEventsRunning();

// `object`->deleteLater() now, or once the outermost letPendingEventsRun()
// has returned; an object destroyed meanwhile is skipped.
void deleteWhenSafe(QObject *object);

} // namespace quorvid
