#include "platform/CommandButton.h"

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

} // namespace quorvid
