// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandButton.h"

#include "platform/WindowPlacement.h"

#include <QFrame>
#include <QResizeEvent>

namespace quorvid {

// Makes captioned buttons that arrange picture and caption by their own size, and the toolbar
// panels that hold such buttons. Positions are given in twips and converted with the caller's
// scale. A window makes its toolbar first, then passes it to addToolbarCommands, which parents
// each new button to it and stores the pointer through the command's member.
CommandButton::CommandButton(const QString &caption, const QIcon &icon, QWidget *parent)
    : QToolButton(parent)
{
    setText(caption);
    setIcon(icon);
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::StrongFocus);
    setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
}

void CommandButton::resizeEvent(QResizeEvent *event)
{
    // A button without a picture keeps the text-only style set by the constructor, whatever its
    // size.
    if (!icon().isNull()) {
        const QSize s = event->size();
        // At 40 x 40 the caption goes under the picture (40 < 80); at 80 x 40 it goes beside it.
        setToolButtonStyle(s.height() >= 36 && s.width() < 2 * s.height() ? Qt::ToolButtonTextUnderIcon
                                                                           : Qt::ToolButtonTextBesideIcon);
    }
    QToolButton::resizeEvent(event);
}

QFrame *makeToolbar(QWidget *window, double widthTwips, TwipsScale scale)
{
    auto *toolbar = new QFrame(window);
    toolbar->setObjectName(QStringLiteral("SSPanel1"));
    toolbar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    toolbar->setAutoFillBackground(true);
    setToolbarWidth(toolbar, widthTwips, scale);
    return toolbar;
}

void setToolbarWidth(QWidget *toolbar, double widthTwips, TwipsScale scale)
{
    setTwipsGeometry(toolbar, {0, 0, widthTwips, ToolbarPanelHeight}, scale);
}

void addToolbarCommands(QWidget *toolbar, std::initializer_list<ToolbarCommand> commands, TwipsScale scale)
{
    for (const ToolbarCommand &command : commands) {
        auto *button = named<CommandButton>(command.name, command.caption, QIcon(), toolbar);
        setTwipsGeometry(button, {command.left, 60, 600, 555}, scale);
        *command.member = button;
    }
}

} // namespace quorvid
