// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeyPreview.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace quorvid {

KeyPreview::KeyPreview(QWidget *window, Take take, QObject *owner)
    : QObject(owner ? owner : window)
    , window_(window)
    , take_(std::move(take))
{
    // On the application: a key is sent to the focused control, and a
    // filter on the window would see it only after that control let it go.
    QCoreApplication::instance()->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !window_)
        return false;
    // A key that no control takes travels up to the window and passes here
    // once more on the way; the answer is the same each time.
    if (static_cast<QWidget *>(watched)->window() != window_)
        return false;
    return take_(*static_cast<QKeyEvent *>(event));
}

void closeOnEscape(QWidget *window)
{
    new KeyPreview(window, [window](const QKeyEvent &key) {
        if (!isPlainKey(key, Qt::Key_Escape))
            return false;
        window->close();
        return true;
    });
}

bool clickIfReachable(QAbstractButton *button)
{
    if (!button || !button->isVisibleTo(button->window()) || !button->isEnabled())
        return false;
    button->click();
    return true;
}

bool isPlainKey(const QKeyEvent &key, int wanted)
{
    // The keypad's own keys come with the keypad modifier.
    return key.key() == wanted && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace quorvid
