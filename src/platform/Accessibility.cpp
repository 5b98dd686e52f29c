// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QLabel>
#include <QVariant>
#include <QWidget>
#include <mutex>

namespace quorvid {

namespace {

// Marks the windows that report the window role. A mark, not a test of
// isWindow(): a control made without a parent is a window until it is
// placed.
const char *const WindowRole = "quorvidWindowRole";

QAccessibleInterface *windowInterface(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() || !object->property(WindowRole).toBool())
        return nullptr;
    // Asked once for each class the object is, most derived first: only
    // that first question is answered.
    if (className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
}

} // namespace

void reportAsWindow(QWidget *window)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(windowInterface); });
    if (!qobject_cast<QDialog *>(window))
        window->setProperty(WindowRole, true);
}

void nameForScreenReaders(QWidget *control, const QString &name)
{
    auto *label = new QLabel(name, control->parentWidget());
    label->setBuddy(control);
    label->hide();
    control->setAccessibleName(name);
}

void setTabReach(QWidget *panel, bool reachable, const QRect &covered)
{
    // The policy a control had is kept on it while it is out of reach.
    static const char *const HeldPolicy = "quorvidHeldFocusPolicy";
    QWidget *gaveUpFocus = nullptr;
    for (QWidget *control : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!covered.isEmpty() && !covered.contains(panel->mapToParent(control->geometry().center())))
            continue;
        const QVariant held = control->property(HeldPolicy);
        if (reachable) {
            if (held.isValid()) {
                control->setFocusPolicy(Qt::FocusPolicy(held.toInt()));
                control->setProperty(HeldPolicy, QVariant());
            }
            continue;
        }
        if (!held.isValid() && control->focusPolicy() != Qt::NoFocus) {
            control->setProperty(HeldPolicy, int(control->focusPolicy()));
            control->setFocusPolicy(Qt::NoFocus);
        }
        if (control->hasFocus())
            gaveUpFocus = control;
    }
    if (!gaveUpFocus)
        return;
    // On to the next control of the Tab order, as Tab would go.
    for (QWidget *next = gaveUpFocus->nextInFocusChain(); next != gaveUpFocus; next = next->nextInFocusChain()) {
        if (next->window() == gaveUpFocus->window() && next->isVisible() && next->isEnabled()
            && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    gaveUpFocus->clearFocus();
}

} // namespace quorvid
