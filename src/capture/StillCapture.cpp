// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/StillCapture.h"

#include "capture/CaptureRules.h"
#include "capture/CaptureLog.h"
#include "core/NativePath.h"
#include "capture/CaptureTexts.h"
#include "capture/CutRules.h"
#include "core/Twips.h"
#include "imaging/ImagingKit.h"
#include "imaging/ImgKitDisp.h"
#include "imaging/PictureBox.h"
#include "imaging/SelectionBand.h"
#include "imaging/StretchCopy.h"
#include "movie/MoviePlayer.h"
#include "platform/BusyPointer.h"
#include "platform/Clipboard.h"
#include "platform/CommandButton.h"
#include "platform/KeyPreview.h"
#include "platform/MessageBox.h"
#include "platform/PendingEvents.h"
#include "platform/Screen.h"
#include "playback/PlayerWindow.h"
#include "playback/Sequencer.h"
#include "settings/Settings.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

namespace quorvid {

namespace ct = capturetexts;

namespace {
// The band's dotted outline in Picture4's pixels: drawn round the still, so
// the still (one pixel right of and below the band's corner, the band's
// size) never holds a dot of it.
QRect bandOutline(const TwipsRect &band, float tx, float ty)
{
    return {twipsToPixels(band.left, tx), twipsToPixels(band.top, ty), twipsToPixels(band.width, tx) + 2,
            twipsToPixels(band.height, ty) + 2};
}
} // namespace

StillCapture::StillCapture(PlayerWindow &window, ProgramState &state, Settings &settings)
    : QObject(&window)
    , w_(window)
    , state_(state)
    , settings_(settings)
{
    setObjectName(QStringLiteral("StillCapture"));
    connect(w_.SSCommand10, &QAbstractButton::clicked, this, &StillCapture::leaveRangeMode);
    snapshotBox_ = w_.Picture4;
    snapshotBox_->installEventFilter(this);
    // In range mode, ahead of the window's own keys: the step keys wait
    // while a range is marked (the snapshot and its band belong to the item
    // shown), and Escape does what "解除" does.
    new KeyPreview(&w_, [this](const QKeyEvent &key) {
        if (!rangeMode_)
            return false;
        if (isPlainKey(key, Qt::Key_Escape)) {
            leaveRangeMode();
            return true;
        }
        return key.key() == Qt::Key_PageDown || key.key() == Qt::Key_PageUp;
    }, this);
}

QImage StillCapture::still() const
{
    return w_.Picture5->picture();
}

bool StillCapture::startTool(CaptureAction action)
{
    // One tool at a time: a range being marked finishes first.
    if (rangeMode_)
        return false;
    action_ = action;
    w_.pauseForTool();
    showBusyPointer();
    return true;
}

void StillCapture::copy()
{
    if (!startTool(CaptureAction::Copy))
        return;
    if (w_.sequencer().itemKind() == MediaKind::JpegItem && settings_.CutRange == 0) {
        // The whole image at its own size; neither zoom, mirror nor raster
        // operation, and playback stays paused.
        w_.kit().ImgKitEffect(w_.ImgKitFile1Handle, ImgKitEffectClipboardAction);
        showNormalPointer();
        return;
    }
    begin(CaptureAction::Copy, settings_.CutRange == 1);
}

void StillCapture::cut()
{
    if (startTool(CaptureAction::Cut))
        begin(CaptureAction::Cut, settings_.CutRange == 1);
}

void StillCapture::print()
{
    state_.PrintSource = 1;
    if (startTool(CaptureAction::Print))
        begin(CaptureAction::Print, settings_.PrintRange == 1);
}

void StillCapture::begin(CaptureAction action, bool range)
{
    placeFrame();
    // The picture is repainted before anything is read off the window.
    QPointer<StillCapture> self(this);
    letPendingEventsRun();
    if (!self)
        return;
    if (range) {
        enterRangeMode();
        return;
    }
    grabWhole();
    if (action == CaptureAction::Copy) {
        if (finishCopy())
            resumeAfterTool();
        showNormalPointer();
        return;
    }
    // A whole cut leaves playback paused; a print plays on while its window
    // is open (after a failed print it stays paused).
    if (handOver() && action == CaptureAction::Print)
        resumeAfterTool();
    showNormalPointer();
}

void StillCapture::placeFrame()
{
    const float tx = state_.TwipsPerPixelX;
    const float ty = state_.TwipsPerPixelY;
    TwipsRect frame;
    switch (w_.sequencer().itemKind()) {
    case MediaKind::PictureItem:
    case MediaKind::JpegItem: {
        const QWidget *shown = w_.sequencer().itemKind() == MediaKind::PictureItem
                                   ? static_cast<const QWidget *>(w_.Picture2)
                                   : w_.ImgKitDisp1;
        frame = pictureCaptureFrame(twipsGeometry(shown, tx, ty), !w_.VScroll1->isHidden(),
                                    !w_.HScroll1->isHidden(), w_.innerSize());
        break;
    }
    case MediaKind::MovieItem: {
        const MoviePlayer *movie = w_.ActiveMovie1;
        const ScreenMetrics screen = primaryScreenMetrics();
        MovieFrameInput in;
        in.windowSizeMode = movie->WindowSizeMode();
        in.componentWidth = movie->widthTwips(tx);
        in.componentTop = movie->topTwips(ty);
        in.pictureWidth = movie->PictureWidth();
        in.pictureHeight = movie->PictureHeight();
        in.twipsPerPixelX = tx;
        in.twipsPerPixelY = ty;
        in.screen = {screen.widthTwips(), screen.heightTwips()};
        frame = movieCaptureFrame(in);
        break;
    }
    }
    setTwipsGeometry(w_.Picture3, frame, tx, ty);
    frame_ = w_.Picture3->geometry();
}

QImage StillCapture::shownPixels(const QRect &pixels) const
{
    if (pixels.isEmpty() || !stillPixelsAllowed(pixels.width(), pixels.height()))
        return {};
    // Renders the window's widgets into an image: the movie and the kit
    // display paint their current picture, whatever covers the window.
    return w_.grab(pixels).toImage().convertToFormat(QImage::Format_RGB32);
}

void StillCapture::grabWhole()
{
    const QSize size = frame_.size();
    w_.Picture5->clearPicture();
    w_.Picture5->resize(size);
    if (size.isEmpty() || !stillPixelsAllowed(size.width(), size.height()))
        return;
    const RasterOp op = rasterOpFromSetting(settings_.CaptureRasterOp);
    // A picture: the whole image at its own size squeezed to the frame; a
    // movie or JPEG: what the window shows there.
    const QImage source =
        w_.sequencer().itemKind() == MediaKind::PictureItem ? w_.Picture1->picture() : shownPixels(frame_);
    if (source.isNull())
        return;
    w_.Picture5->setPicture(stretchedCopy(source, size, op));
}

void StillCapture::enterRangeMode()
{
    const float tx = state_.TwipsPerPixelX;
    const float ty = state_.TwipsPerPixelY;
    // The snapshot looks exactly like the shown picture, whatever the
    // raster operation.
    const QImage snapshot = shownPixels(frame_);
    w_.Picture4->setGeometry(frame_);
    w_.Picture4->setPicture(snapshot);
    snapshot_ = twipsGeometry(w_.Picture4, tx, ty);
    w_.Shape1->hide();
    w_.Picture4->raise();
    w_.SSPanel1->raise();
    w_.SSPanel4->raise();
    w_.Picture4->setCursor(Qt::CrossCursor);
    w_.Picture4->setMouseTracking(true);
    w_.Picture4->show();
    showNormalPointer();
    rangeState_ = RangeState::NoAnchor;
    rangeMode_ = true;
    w_.reachRangeTools(true);
}

bool StillCapture::eventFilter(QObject *watched, QEvent *event)
{
    // Only the snapshot's mouse, and only in range mode. The window is not
    // touched before that is known: the snapshot's last events come while
    // the window is being destroyed.
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease;
    if (!mouse || !rangeMode_ || watched != snapshotBox_)
        return QObject::eventFilter(watched, event);
    switch (type) {
    case QEvent::MouseButtonPress:
        press(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseMove:
        move(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        // The first press set an anchor; the second cancels the selection.
        leaveRangeMode();
        return true;
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void StillCapture::press(QMouseEvent *event)
{
    const float tx = state_.TwipsPerPixelX;
    const float ty = state_.TwipsPerPixelY;
    const QPointF at(pixelsToTwips(int(event->position().x()), tx), pixelsToTwips(int(event->position().y()), ty));
    const Qt::MouseButton button = event->button();
    QPointer<StillCapture> self(this);
    letPendingEventsRun();
    if (!self || !rangeMode_)
        return;
    if (button == Qt::LeftButton && rangeState_ == RangeState::NoAnchor) {
        anchor_ = at;
        band_ = {at.x(), at.y(), 1, 1};
        w_.Shape1->setGeometry(bandOutline(band_, tx, ty));
        w_.Shape1->show();
        w_.Picture5->clearPicture();
        bandDrawn_ = false;
        rangeState_ = RangeState::BandFollows;
    } else if (button == Qt::LeftButton && rangeState_ == RangeState::BandFollows) {
        // A press before the pointer drew a band takes nothing.
        if (!bandCanBeTaken(bandDrawn_, frame_.size()))
            return;
        rangeState_ = RangeState::Completing;
        showBusyPointer();
        letPendingEventsRun();
        if (!self || !rangeMode_)
            return;
        // The rectangle of the last pointer move, read off the window (so
        // a picture, shown through the raster operation, goes through it
        // once more).
        const QImage shown = shownPixels(frame_);
        if (!shown.isNull())
            w_.Picture5->setPicture(stretchedCopy(shown, frame_.size(), rasterOpFromSetting(settings_.CaptureRasterOp)));
        letPendingEventsRun();
        if (!self || !rangeMode_)
            return;
    } else if (button == Qt::RightButton && rangeState_ == RangeState::BandFollows) {
        w_.Shape1->hide();
        rangeState_ = RangeState::NoAnchor;
    }
    if (rangeState_ == RangeState::Completing)
        completeRange();
}

void StillCapture::move(QMouseEvent *event)
{
    if (rangeState_ != RangeState::BandFollows)
        return;
    const float tx = state_.TwipsPerPixelX;
    const float ty = state_.TwipsPerPixelY;
    const double x = pixelsToTwips(int(event->position().x()), tx);
    const double y = pixelsToTwips(int(event->position().y()), ty);
    band_ = bandFollowingPointer(anchor_.x(), anchor_.y(), x, y, band_);
    w_.Shape1->setGeometry(bandOutline(band_, tx, ty));
    setTwipsGeometry(w_.Picture3, rangeCaptureFrame(snapshot_, band_, tx, ty), tx, ty);
    frame_ = w_.Picture3->geometry();
    bandDrawn_ = true;
    w_.Picture5->resize(frame_.size());
    w_.Label4->setText(rangeReadout(frame_.size(), w_.Combo1->currentData().toInt(), tx, ty));
}

void StillCapture::completeRange()
{
    showBusyPointer();
    handOver();
    rangeState_ = RangeState::NoAnchor;
    leaveRangeMode();
    showNormalPointer();
}

bool StillCapture::handOver()
{
    switch (action_) {
    case CaptureAction::Copy:
        return finishCopy();
    case CaptureAction::Cut:
        emit stillForCut();
        return true;
    case CaptureAction::Print:
        if (w_.Picture5->picture().isNull()) {
            // No still to print (beyond the pixel limit).
            qCWarning(captureLog).noquote() << "cannot print a still of" << shownPath(state_.CurrentPath)
                                            << "- it passes the pixel limit";
            reportFailure(ct::PrintFailed);
            return false;
        }
        emit stillForPrint();
        return true;
    case CaptureAction::None:
        break;
    }
    return false;
}

bool StillCapture::finishCopy()
{
    w_.Picture6->clearPicture();
    // The copy's picture alone stays within the pixel budget too.
    const QImage magnified = cutFitsBudget(0, magnifiedSize(still().size(), settings_.CutZoom), cutBudget())
                                 ? magnifiedStill(still(), settings_.CutZoom, settings_.EditFlip)
                                 : QImage();
    if (magnified.isNull()) {
        qCWarning(captureLog).noquote() << "cannot copy a still of" << shownPath(state_.CurrentPath)
                                        << "- the magnified still passes the pixel budget";
        reportFailure(ct::CopyFailed);
        return false;
    }
    w_.Picture6->setGeometry(QRect(QPoint(0, 0), magnified.size()));
    w_.Picture6->setPicture(magnified);
    putImageOnClipboard(magnified);
    return true;
}

void StillCapture::reportFailure(const QString &text)
{
    openMessageBox(&w_, MessageBoxRequest{text, MsgIcon::Exclamation, MsgButtons::Ok, ct::Title, 0}, this,
                   [](MsgAnswer) {});
    showNormalPointer();
}

void StillCapture::resumeAfterTool()
{
    if (state_.PausedForTool == 1) {
        state_.PausedForTool = 0;
        w_.sequencer().TogglePlay();
    }
}

void StillCapture::leaveRangeMode()
{
    if (!rangeMode_)
        return;
    rangeMode_ = false;
    resumeAfterTool();
    w_.SSPanel1->raise();
    w_.reachRangeTools(false);
    rangeState_ = RangeState::NoAnchor;
    w_.Picture4->hide();
    w_.Picture4->unsetCursor();
    w_.Shape1->hide();
}

} // namespace quorvid
