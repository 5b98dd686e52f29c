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

QAccessibleInterface *windowInterface(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Asked once for each class the object is, most derived first: only
    // that first question is answered, for the program's own windows.
    const QLatin1StringView ownClass(object->metaObject()->className());
    if (className != ownClass || !ownClass.startsWith(QLatin1StringView("quorvid::")) || !widget->isWindow()
        || qobject_cast<QDialog *>(widget))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void reportWindowRoles()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(windowInterface); });
}

QLabel *nameForScreenReaders(QWidget *control, const QString &name)
{
    auto *label = new QLabel(name, control->parentWidget());
    label->setBuddy(control);
    label->hide();
    control->setAccessibleName(name);
    return label;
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
