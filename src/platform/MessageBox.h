// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one message box of the program. A box never runs an event loop of
// its own: it opens (application modal) and the program goes on with the
// answer in a continuation, so nothing a nested loop could delete lies on
// the stack beneath it. Tests install an answerer that sees each request
// and answers it without a window, the answer coming later, from the event
// loop, as a user's would.

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace quorvid {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    QString title;
    int defaultButton = 0; // 0 the first button, 1 the second, 2 the third
};

inline const QString ProgramTitle = QStringLiteral("Quorvid");

using MessageBoxContinuation = std::function<void(MsgAnswer)>;

// Shows the box and returns at once; `then` (may be empty) gets the button
// pressed. Closing the box without a button answers Cancel where there is
// one, else the first button. The continuation belongs to `context`: once
// `context` is destroyed the box goes and `then` never runs. The box is a
// child of `parent` and goes with it too. `then` never runs before this
// returns, with an answerer installed neither.
void openMessageBox(QWidget *parent, const MessageBoxRequest &request, QObject *context,
                    MessageBoxContinuation then = {});

// The same for a message with an OK button only, whose answer nobody waits
// for.
void showMessage(QWidget *parent, const QString &text, MsgIcon icon = MsgIcon::None,
                 const QString &title = ProgramTitle);

// Boxes opened and not yet answered (for the program's own checks: while
// one is up, nothing about its item may go on).
int openMessageBoxCount();

using MessageBoxAnswerer = std::function<MsgAnswer(const MessageBoxRequest &)>;
// Replaces the window by `answerer`; an empty function restores the window.
// The answerer is called at once, as the box would appear at once, with the
// box already counted as open; the answer it gives comes as a user's would:
// later, from the event loop, once the caller of openMessageBox has gone on.
// Until then the box counts as open and goes, unanswered, with its parent or
// its context, as a window would.
// A test waits for the answers until standInsUp() (DialogContinuation.h)
// is 0.
void setMessageBoxAnswerer(MessageBoxAnswerer answerer);

} // namespace quorvid
