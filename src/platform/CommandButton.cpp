// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandButton.h"

#include "platform/WindowPlacement.h"

#include <QFrame>
#include <QResizeEvent>

namespace quorvid {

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
    if (!icon().isNull()) {
        const QSize s = event->size();
        setToolButtonStyle(s.height() >= 36 && s.width() < 2 * s.height() ? Qt::ToolButtonTextUnderIcon
                                                                           : Qt::ToolButtonTextBesideIcon);
    }
    QToolButton::resizeEvent(event);
}

QFrame *makeToolbar(QWidget *window, double widthTwips, float twipsPerPixelX, float twipsPerPixelY)
{
    auto *toolbar = new QFrame(window);
    toolbar->setObjectName(QStringLiteral("SSPanel1"));
    toolbar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    toolbar->setAutoFillBackground(true);
    setToolbarWidth(toolbar, widthTwips, twipsPerPixelX, twipsPerPixelY);
    return toolbar;
}

void setToolbarWidth(QWidget *toolbar, double widthTwips, float twipsPerPixelX, float twipsPerPixelY)
{
    setTwipsGeometry(toolbar, {0, 0, widthTwips, ToolbarPanelHeight}, twipsPerPixelX, twipsPerPixelY);
}

void addToolbarCommands(QWidget *toolbar, std::initializer_list<ToolbarCommand> commands, float twipsPerPixelX,
                        float twipsPerPixelY)
{
    for (const ToolbarCommand &command : commands) {
        auto *button = new CommandButton(command.caption, QIcon(), toolbar);
        button->setObjectName(QLatin1String(command.name));
        setTwipsGeometry(button, {command.left, 60, 600, 555}, twipsPerPixelX, twipsPerPixelY);
        *command.member = button;
    }
}

} // namespace quorvid
