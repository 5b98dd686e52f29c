// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/StillCapture.h"

#include "capture/CaptureRules.h"
#include "capture/CaptureLog.h"
#include "core/NativePath.h"
#include "capture/CaptureTexts.h"
#include "capture/CutRules.h"
#include "core/ProgramState.h"
#include "core/Twips.h"
#include "imaging/PictureBox.h"
#include "imaging/SelectionBand.h"
#include "imaging/StretchCopy.h"
#include "movie/MoviePlayer.h"
#include "platform/BusyPointer.h"
#include "platform/Clipboard.h"
#include "platform/KeyPreview.h"
#include "platform/MessageBox.h"
#include "platform/PendingEvents.h"
#include "platform/Screen.h"
#include "playback/CaptureView.h"
#include "settings/Settings.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace quorvid {

namespace ct = capturetexts;

namespace {
// The band's dotted outline in Picture4's pixels: drawn round the still, so
// the still (one pixel right of and below the band's corner, the band's
// size) never holds a dot of it.
QRect bandOutline(const TwipsRect &band, TwipsScale scale)
{
    return {scale.toPixelsX(band.left), scale.toPixelsY(band.top), scale.toPixelsX(band.width) + 2,
            scale.toPixelsY(band.height) + 2};
}
} // namespace

StillCapture::StillCapture(CaptureView &view, ProgramState &state, Settings &settings)
    : QObject(&view.window())
    , view_(view)
    , boxes_(view.captureBoxes())
    , state_(state)
    , settings_(settings)
{
    setObjectName(QStringLiteral("StillCapture"));
    connect(&view_.releaseButton(), &QAbstractButton::clicked, this, &StillCapture::leaveRangeMode);
    // Picture4's mouse is range mode's.
    boxes_.snapshot->installEventFilter(this);
    // In range mode, ahead of the window's own keys: the step keys wait
    // while a range is marked (the snapshot and its band belong to the item
    // shown), and Escape does what "解除" does.
    new KeyPreview(&view_.window(), [this](const QKeyEvent &key) {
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
    return boxes_.still->picture();
}

bool StillCapture::startTool(CaptureAction action)
{
    // One tool at a time: a range being marked finishes first.
    if (rangeMode_)
        return false;
    action_ = action;
    view_.pauseForTool();
    showBusyPointer();
    return true;
}

void StillCapture::copy()
{
    if (!startTool(CaptureAction::Copy))
        return;
    if (view_.shownKind() == MediaKind::JpegItem && settings_.CutRange == 0) {
        // The whole image at its own size; neither zoom, mirror nor raster
        // operation, and playback stays paused.
        view_.copyShownJpeg();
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
            view_.resumeAfterTool();
        showNormalPointer();
        return;
    }
    // A whole cut leaves playback paused; a print plays on while its window
    // is open (after a failed print it stays paused).
    if (handOver() && action == CaptureAction::Print)
        view_.resumeAfterTool();
    showNormalPointer();
}

void StillCapture::placeFrame()
{
    const TwipsScale scale = state_.scale();
    TwipsRect frame;
    switch (view_.shownKind()) {
    case MediaKind::PictureItem:
    case MediaKind::JpegItem:
        frame = pictureCaptureFrame(twipsGeometry(view_.shownSurface(), scale), view_.scrollBarShown(Qt::Vertical),
                                    view_.scrollBarShown(Qt::Horizontal), view_.clientSize());
        break;
    case MediaKind::MovieItem: {
        const MoviePlayer *movie = &view_.shownMovie();
        const ScreenMetrics screen = primaryScreenMetrics();
        MovieFrameInput in;
        in.windowSizeMode = movie->WindowSizeMode();
        in.componentWidth = movie->widthTwips(scale.x);
        in.componentTop = movie->topTwips(scale.y);
        in.pictureWidth = movie->PictureWidth();
        in.pictureHeight = movie->PictureHeight();
        in.twipsPerPixelX = scale.x;
        in.twipsPerPixelY = scale.y;
        in.screen = {screen.widthTwips(), screen.heightTwips()};
        frame = movieCaptureFrame(in);
        break;
    }
    }
    setTwipsGeometry(boxes_.frame, frame, scale);
    frame_ = boxes_.frame->geometry();
}

QImage StillCapture::shownPixels(const QRect &pixels) const
{
    if (pixels.isEmpty() || !stillPixelsAllowed(pixels.width(), pixels.height()))
        return {};
    // Renders the window's widgets into an image: the movie and the kit
    // display paint their current picture, whatever covers the window.
    return view_.window().grab(pixels).toImage().convertToFormat(QImage::Format_RGB32);
}

void StillCapture::grabWhole()
{
    const QSize size = frame_.size();
    boxes_.still->clearPicture();
    boxes_.still->resize(size);
    if (size.isEmpty() || !stillPixelsAllowed(size.width(), size.height()))
        return;
    const RasterOp op = rasterOpFromSetting(settings_.CaptureRasterOp);
    // A picture: the whole image at its own size squeezed to the frame; a
    // movie or JPEG: what the window shows there.
    const QImage source =
        view_.shownKind() == MediaKind::PictureItem ? view_.ownPicture() : shownPixels(frame_);
    if (source.isNull())
        return;
    boxes_.still->setPicture(stretchedCopy(source, size, op));
}

void StillCapture::enterRangeMode()
{
    const TwipsScale scale = state_.scale();
    // The snapshot looks exactly like the shown picture, whatever the
    // raster operation.
    const QImage snapshot = shownPixels(frame_);
    PictureBox *box = boxes_.snapshot;
    box->setGeometry(frame_);
    box->setPicture(snapshot);
    snapshot_ = twipsGeometry(box, scale);
    boxes_.band->hide();
    box->raise();
    view_.raiseToolbars(true);
    box->setCursor(Qt::CrossCursor);
    box->setMouseTracking(true);
    box->show();
    showNormalPointer();
    rangeState_ = RangeState::NoAnchor;
    rangeMode_ = true;
    view_.reachRangeTools(true);
}

bool StillCapture::eventFilter(QObject *watched, QEvent *event)
{
    // Only the snapshot's mouse, and only in range mode. The window is not
    // touched before that is known: the snapshot's last events come while
    // the window is being destroyed.
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease;
    if (!mouse || !rangeMode_ || watched != boxes_.snapshot)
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
    const TwipsScale scale = state_.scale();
    const QPointF at(scale.toTwipsX(int(event->position().x())), scale.toTwipsY(int(event->position().y())));
    const Qt::MouseButton button = event->button();
    QPointer<StillCapture> self(this);
    letPendingEventsRun();
    if (!self || !rangeMode_)
        return;
    if (button == Qt::LeftButton && rangeState_ == RangeState::NoAnchor) {
        anchor_ = at;
        band_ = {at.x(), at.y(), 1, 1};
        boxes_.band->setGeometry(bandOutline(band_, scale));
        boxes_.band->show();
        boxes_.still->clearPicture();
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
            boxes_.still->setPicture(stretchedCopy(shown, frame_.size(), rasterOpFromSetting(settings_.CaptureRasterOp)));
        letPendingEventsRun();
        if (!self || !rangeMode_)
            return;
    } else if (button == Qt::RightButton && rangeState_ == RangeState::BandFollows) {
        boxes_.band->hide();
        rangeState_ = RangeState::NoAnchor;
    }
    if (rangeState_ == RangeState::Completing)
        completeRange();
}

void StillCapture::move(QMouseEvent *event)
{
    if (rangeState_ != RangeState::BandFollows)
        return;
    const TwipsScale scale = state_.scale();
    const double x = scale.toTwipsX(int(event->position().x()));
    const double y = scale.toTwipsY(int(event->position().y()));
    band_ = bandFollowingPointer(anchor_.x(), anchor_.y(), x, y, band_);
    boxes_.band->setGeometry(bandOutline(band_, scale));
    setTwipsGeometry(boxes_.frame, rangeCaptureFrame(snapshot_, band_, scale.x, scale.y), scale);
    frame_ = boxes_.frame->geometry();
    bandDrawn_ = true;
    boxes_.still->resize(frame_.size());
    view_.showSizeReadout(rangeReadout(frame_.size(), view_.readoutUnit(), scale.x, scale.y));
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
        emit stillForCut(still(), settings_.CutRange == 1 ? view_.sizeReadout() : QString());
        return true;
    case CaptureAction::Print:
        if (still().isNull()) {
            // No still to print (beyond the pixel limit).
            qCWarning(captureLog).noquote() << "cannot print a still of" << shownPath(state_.CurrentPath)
                                            << "- it passes the pixel limit";
            reportFailure(ct::PrintFailed);
            return false;
        }
        emit stillForPrint(still(), view_.window().windowTitle());
        return true;
    case CaptureAction::None:
        break;
    }
    return false;
}

bool StillCapture::finishCopy()
{
    boxes_.copy->clearPicture();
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
    boxes_.copy->setGeometry(QRect(QPoint(0, 0), magnified.size()));
    boxes_.copy->setPicture(magnified);
    putImageOnClipboard(magnified);
    return true;
}

void StillCapture::reportFailure(const QString &text)
{
    openMessageBox(&view_.window(), MessageBoxRequest{text, MsgIcon::Exclamation, MsgButtons::Ok, ct::Title, 0}, this,
                   [](MsgAnswer) {});
    showNormalPointer();
}


void StillCapture::leaveRangeMode()
{
    if (!rangeMode_)
        return;
    rangeMode_ = false;
    view_.resumeAfterTool();
    view_.raiseToolbars(false);
    view_.reachRangeTools(false);
    rangeState_ = RangeState::NoAnchor;
    boxes_.snapshot->hide();
    boxes_.snapshot->unsetCursor();
    boxes_.band->hide();
}

} // namespace quorvid
