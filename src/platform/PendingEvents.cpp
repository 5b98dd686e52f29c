// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PendingEvents.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>

namespace quorvid {

namespace {

int depth = 0;

QList<QPointer<QObject>> &waitingDeletes()
{
    static QList<QPointer<QObject>> list;
    return list;
}

} // namespace

void letPendingEventsRun()
{
    ++depth;
    QCoreApplication::processEvents();
    if (--depth > 0)
        return;
    // Back in the step that started the wait: what was closed meanwhile goes
    // when the event loop takes over again.
    const QList<QPointer<QObject>> due = std::exchange(waitingDeletes(), {});
    for (const QPointer<QObject> &object : due) {
        if (object)
            object->deleteLater();
    }
}

bool pendingEventsRunning()
{
    return depth > 0;
}

void deleteWhenSafe(QObject *object)
{
    if (!object)
        return;
    if (depth == 0) {
        object->deleteLater();
        return;
    }
    for (const QPointer<QObject> &waiting : std::as_const(waitingDeletes())) {
        if (waiting == object)
            return;
    }
    waitingDeletes().append(QPointer<QObject>(object));
}

} // namespace quorvid
