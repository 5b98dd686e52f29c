// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/HandOver.h"

#include "core/NativePath.h"
#include "core/ProgramState.h"
#include "media/Browser.h"
#include "media/RegisteredListEditor.h"
#include "platform/BusyPointer.h"

#include <QWidget>

namespace quorvid {

QStringList playQueueFrom(const QStringList &registered)
{
    QStringList queue;
    queue.reserve(PlayQueueSlots);
    for (const QString &entry : registered.mid(0, PlayQueueSlots))
        queue << openablePath(entry);
    while (queue.size() < PlayQueueSlots)
        queue << QString();
    return queue;
}

HandOver::HandOver(ProgramState &state, Browser &browser, RegisteredListEditor &registered, QWidget *mainWindow,
                   QObject *parent)
    : QObject(parent)
    , state_(state)
    , browser_(browser)
    , registered_(registered)
    , mainWindow_(mainWindow)
{
}

void HandOver::openPlayer()
{
    if (host_)
        host_->openPlayer();
}

void HandOver::view()
{
    // Nothing current in the shown list (as right after a search): there
    // is nothing to view.
    const QString path = browser_.shownCurrentEntry();
    if (path.isEmpty())
        return;
    // The player sets the normal pointer back once its item is shown.
    showBusyPointer();
    mainWindow_->setEnabled(false);
    state_.runMode = RunMode::SingleFile;
    state_.CurrentPath = path;
    openPlayer();
}

void HandOver::catalog()
{
    if (host_)
        host_->closePlayer();
    state_.runMode = RunMode::CatalogBuild;
    state_.CurrentPath.clear();
    const BusyPointer busy;
    mainWindow_->hide();
    openPlayer();
}

void HandOver::run()
{
    const QStringList registered = registered_.entries();
    state_.PlayQueue = playQueueFrom(registered);
    state_.CurrentPath = state_.PlayQueue.value(0);
    if (state_.PlayQueue.constFirst().isEmpty())
        return;
    state_.runMode = RunMode::ListPlay;
    state_.CurrentIndex = 0;
    showBusyPointer();
    openPlayer();
    // A play size the player refuses shows the main window again when the
    // player hands back.
    mainWindow_->hide();
}

} // namespace quorvid
