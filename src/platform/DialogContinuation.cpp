// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DialogContinuation.h"

#include <QCoreApplication>
#include <QPointer>

namespace quorvid {

void openDialogFor(QDialog *dialog, QObject *context, std::function<std::function<void()>(QDialog *)> answered)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    QPointer<QDialog> guard(dialog);
    if (context) {
        QObject::connect(context, &QObject::destroyed, dialog, [guard] {
            if (guard) {
                guard->hide();
                guard->deleteLater();
            }
        });
    }
    QPointer<QObject> contextGuard(context);
    // A cleared guard looks the same as a null context, so this flag tells "none was given" from
    // "given, but gone".
    const bool hasContext = context != nullptr;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answered, contextGuard, hasContext] {
        // Runs inside the finished signal, while the dialog still exists and its fields can be
        // read; the returned step must not rely on the dialog.
        std::function<void()> step = answered(dialog);
        if (!step || (hasContext && !contextGuard))
            return;
        // Never inside the dialog's own signal: from the event loop, once
        // the dialog is off the screen.
        QObject *target = hasContext ? contextGuard.data() : QCoreApplication::instance();
        QMetaObject::invokeMethod(
            target, [step, contextGuard, hasContext] {
                if (!hasContext || contextGuard)
                    step();
            },
            Qt::QueuedConnection);
    });
    dialog->show();
}

namespace {
int &standInCount()
{
    static int count = 0;
    return count;
}
} // namespace

int standInsUp()
{
    return standInCount();
}

QObject *openStandIn(QObject *parent, QObject *context)
{
    auto *standIn = new QObject(parent);
    ++standInCount();
    QObject::connect(standIn, &QObject::destroyed, [] { --standInCount(); });
    if (context) {
        QPointer<QObject> guard(standIn);
        // As a dialog goes with its context: later, not inside the context's
        // own destruction.
        QObject::connect(context, &QObject::destroyed, standIn, [guard] {
            if (guard)
                guard->deleteLater();
        });
    }
    return standIn;
}

void answerFromTheEventLoop(QObject *standIn, QObject *context, std::function<void()> step)
{
    QPointer<QObject> guard(standIn);
    QPointer<QObject> contextGuard(context);
    const bool hasContext = context != nullptr;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [guard, contextGuard, hasContext, step] {
            // The call is queued on the application, which outlives the context, so only these
            // guards stop a late answer.
            if (!guard || (hasContext && !contextGuard))
                return;
            delete guard.data();
            if (step)
                step();
        },
        Qt::QueuedConnection);
}

} // namespace quorvid
