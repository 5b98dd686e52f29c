// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a box or dialog that runs no loop of its own needs: it goes when the
// object its continuation belongs to goes, and the continuation runs from
// the event loop, after the dialog has answered, only while that object
// lives.

#include <QDialog>
#include <QObject>
#include <functional>

namespace quorvid {

// Opens `dialog` (application modal, deleted when it closes) and, when it
// has finished, runs `answered` with it; `answered` returns the step to
// take, which runs queued on `context` (or on the application when
// `context` is null) unless `context` is gone by then. The dialog goes with
// `context`.
void openDialogFor(QDialog *dialog, QObject *context, std::function<std::function<void()>(QDialog *)> answered);

// The step that hands a dialog's answer `value` to `then`; none when `then`
// is empty.
template <typename Continuation, typename Value>
std::function<void()> stepFor(const Continuation &then, Value value)
{
    if (!then)
        return {};
    return [then, value] { then(value); };
}

// What stands for a dialog that a test's answerer answers: an object that
// is up from now on as the dialog would be (a child of `parent`, gone with
// it, and with `context`).
QObject *openStandIn(QObject *parent, QObject *context);

// Stand-ins not gone yet: a test waits until none is left, when every
// answer its answerers gave has come and what followed it has run.
int standInsUp();

// Never before this returns, but from the event loop, `standIn` goes and
// then `step` (the answer) runs; when `standIn` or `context` is gone first,
// nothing runs.
void answerFromTheEventLoop(QObject *standIn, QObject *context, std::function<void()> step);

} // namespace quorvid
