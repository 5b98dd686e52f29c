// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/CutTool.h"

#include "capture/CutClipboardWindow.h"
#include "capture/CutRules.h"
#include "capture/CaptureLog.h"
#include "core/NativePath.h"
#include "capture/CutTexts.h"
#include "core/ProgramState.h"
#include "core/Twips.h"
#include "platform/BusyPointer.h"
#include "platform/MessageBox.h"
#include "platform/PendingEvents.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"
#include "settings/Settings.h"

#include <QWidget>

namespace quorvid {

namespace ut = cuttexts;

// Takes a still into the cut clipboard window, creating that window for the first cut and
// reporting a full gallery or a failed cut in a message box. While addCut lets pending events run,
// the tool, the window or the player may be destroyed, so what is used afterwards is checked
// first. The tool deletes the window it made, held through a QPointer that turns null if the
// window goes earlier.
CutTool::CutTool(ProgramState &state, Settings &settings, QObject *parent)
    : QObject(parent)
    , state_(state)
    , settings_(settings)
{
}

CutTool::~CutTool()
{
    delete window_;
}

void CutTool::closeWindow()
{
    if (window_)
        window_->close();
}

void CutTool::addCut(QWidget &player, const QImage &still, const QString &sizeText)
{
    QPointer<QWidget> playerGuard(&player);
    if (!mayAddCut(window_ ? window_->cutCount() : 0)) {
        openMessageBox(&player,
                       MessageBoxRequest{ut::LimitReached, MsgIcon::Exclamation, MsgButtons::Ok, ut::LimitReachedTitle, 0},
                       this, [](MsgAnswer) {});
        showNormalPointer();
        return;
    }
    const bool first = !window_ || window_->cutCount() == 0;
    if (first) {
        showBusyPointer();
        // An empty window left from before is replaced; deleting null does nothing.
        delete window_;
        window_ = new CutClipboardWindow(state_, settings_);
        connect(window_, &CutClipboardWindow::printRequested, this, &CutTool::printRequested);
        window_->show();
        const TwipsScale scale = state_.scale();
        const ScreenMetrics screen = primaryScreenMetrics();
        const TwipsPoint place = firstCutWindowPlace(outerTwipsGeometry(&player, scale), screen.widthTwips());
        moveOuterTwips(window_, place.left, place.top, scale);
        // Watches the tool itself: once the events have run, even reading window_ would be invalid
        // if the tool were gone, so self is tested first.
        QPointer<CutTool> self(this);
        letPendingEventsRun();
        if (!self || !window_ || !playerGuard)
            return;
    }
    window_->show();
    if (!window_->addCut(still, state_.CurrentPath, sizeText)) {
        qCWarning(captureLog).noquote() << "cannot add a cut of" << shownPath(state_.CurrentPath)
                                        << "- no room or no memory for it";
        openMessageBox(&player,
                       MessageBoxRequest{ut::CutFailed, MsgIcon::Exclamation, MsgButtons::Ok, ut::CutFailedTitle, 0},
                       this, [](MsgAnswer) {});
        // A window opened for this cut would stay behind empty; one that holds earlier cuts is
        // kept.
        if (first)
            window_->close();
        showNormalPointer();
        return;
    }
    player.activateWindow();
    QPointer<CutTool> self(this);
    letPendingEventsRun();
    if (!self)
        return;
    showNormalPointer();
}

} // namespace quorvid
