// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessageBox.h"

#include "platform/DialogContinuation.h"

#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace quorvid {

namespace {

MessageBoxAnswerer &answererSlot()
{
    static MessageBoxAnswerer answerer;
    return answerer;
}

int &openCount()
{
    static int count = 0;
    return count;
}

struct ButtonDef {
    QMessageBox::StandardButton button;
    MsgAnswer answer;
};

// The order matters: defaultButton is an index into this list, and its first entry answers for a
// closed box that has no Cancel.
std::vector<ButtonDef> buttonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return {{QMessageBox::Ok, MsgAnswer::Ok}};
    case MsgButtons::OkCancel:
        return {{QMessageBox::Ok, MsgAnswer::Ok}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, MsgAnswer::Abort},
                {QMessageBox::Retry, MsgAnswer::Retry},
                {QMessageBox::Ignore, MsgAnswer::Ignore}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, MsgAnswer::Yes},
                {QMessageBox::No, MsgAnswer::No},
                {QMessageBox::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::YesNo:
        return {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}};
    case MsgButtons::RetryCancel:
        return {{QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
    }
    // Reached only by a value outside the enumeration; the list is thus never empty and its
    // front() can be taken.
    return {{QMessageBox::Ok, MsgAnswer::Ok}};
}

QMessageBox::Icon iconOf(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// What follows an answer: `then` with it, or nothing.
} // namespace

void setMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    answererSlot() = std::move(answerer);
}

int openMessageBoxCount()
{
    return openCount();
}

void openMessageBox(QWidget *parent, const MessageBoxRequest &request, QObject *context,
                    MessageBoxContinuation then)
{
    // Counted down once, however the box ends (answered, or destroyed with
    // its parent or its context).
    const auto countWhileUp = [](QObject *box) {
        ++openCount();
        QObject::connect(box, &QObject::destroyed, [] { --openCount(); });
    };
    if (answererSlot()) {
        // Up and counted before the answerer sees it, as a window is.
        QObject *box = openStandIn(parent, context);
        countWhileUp(box);
        answerFromTheEventLoop(box, context, stepFor(then, answererSlot()(request)));
        return;
    }

    const std::vector<ButtonDef> defs = buttonsOf(request.buttons);
    auto *box = new QMessageBox(iconOf(request.icon), request.title, request.text, QMessageBox::NoButton, parent);
    QMessageBox::StandardButtons all;
    for (const ButtonDef &def : defs)
        all |= def.button;
    // Has to come before the default and escape buttons are chosen: Qt looks those up among the
    // buttons the box already has.
    box->setStandardButtons(all);
    // An index outside the list falls back to the first button: 2 with YesNo, which has two
    // buttons, gives Yes. The sign is tested before the cast, which would turn -1 into a huge
    // number.
    const size_t defaultIndex = request.defaultButton >= 0 && size_t(request.defaultButton) < defs.size()
                                    ? size_t(request.defaultButton)
                                    : 0;
    box->setDefaultButton(defs[defaultIndex].button);
    // Closing a YesNoCancel box answers Cancel, a YesNo box Yes and an AbortRetryIgnore box Abort.
    const MsgAnswer escapeAnswer = all.testFlag(QMessageBox::Cancel) ? MsgAnswer::Cancel : defs.front().answer;
    box->setEscapeButton(all.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : defs.front().button);

    countWhileUp(box);
    // The list and the continuation are captured by value, since this call has returned by the
    // time the user answers.
    openDialogFor(box, context, [defs, escapeAnswer, then](QDialog *dialog) -> std::function<void()> {
        auto *answered = static_cast<QMessageBox *>(dialog);
        // Stays the answer when the pressed button matches no entry of the list.
        MsgAnswer answer = escapeAnswer;
        const QMessageBox::StandardButton pressed = answered->standardButton(answered->clickedButton());
        for (const ButtonDef &def : defs) {
            if (def.button == pressed)
                answer = def.answer;
        }
        return stepFor(then, answer);
    });
}

void showMessage(QWidget *parent, const QString &text, MsgIcon icon, const QString &title)
{
    openMessageBox(parent, MessageBoxRequest{text, icon, MsgButtons::Ok, title, 0}, nullptr);
}

} // namespace quorvid
