#include "platform/MessageBox.h"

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

struct ButtonDef {
    QMessageBox::StandardButton button;
    MsgAnswer answer;
};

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

} // namespace

void setMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    answererSlot() = std::move(answerer);
}

MsgAnswer messageBox(QWidget *parent, const QString &text, MsgIcon icon, MsgButtons buttons,
                     const QString &title, int defaultButton)
{
    if (answererSlot())
        return answererSlot()(MessageBoxRequest{text, icon, buttons, title, defaultButton});

    const std::vector<ButtonDef> defs = buttonsOf(buttons);
    QMessageBox box(iconOf(icon), title, text, QMessageBox::NoButton, parent);
    QMessageBox::StandardButtons all;
    for (const ButtonDef &def : defs)
        all |= def.button;
    box.setStandardButtons(all);
    const size_t defaultIndex =
        defaultButton >= 0 && static_cast<size_t>(defaultButton) < defs.size() ? static_cast<size_t>(defaultButton) : 0;
    box.setDefaultButton(defs[defaultIndex].button);
    box.setEscapeButton(all.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : defs.front().button);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const ButtonDef &def : defs) {
        if (def.button == pressed)
            return def.answer;
    }
    return all.testFlag(QMessageBox::Cancel) ? MsgAnswer::Cancel : defs.front().answer;
}

} // namespace quorvid
