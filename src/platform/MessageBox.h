#pragma once
// The one message box of the program. Tests install an answerer that sees
// each request and answers it without a window.

#include <QString>
#include <functional>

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

// Shows the box modally and returns the button pressed; closing the box
// without a button answers Cancel where there is one, else the first button.
MsgAnswer messageBox(QWidget *parent, const QString &text, MsgIcon icon = MsgIcon::None,
                     MsgButtons buttons = MsgButtons::Ok, const QString &title = ProgramTitle,
                     int defaultButton = 0);

using MessageBoxAnswerer = std::function<MsgAnswer(const MessageBoxRequest &)>;
// Replaces the window by `answerer`; an empty function restores the window.
void setMessageBoxAnswerer(MessageBoxAnswerer answerer);

} // namespace quorvid
