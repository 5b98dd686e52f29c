// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/MoviePlayer.h"

#include "core/Twips.h"
#include "movie/MovieLog.h"
#include "movie/MoviePanels.h"
#include "movie/MoviePicture.h"
#include "movie/MovieTexts.h"

#include "core/NativePath.h"
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace quorvid {

namespace {

// What an asynchronous request's reply belongs to: the request in the
// lowest three bits, above them the file's token (the seek's number for a
// seek).
enum RequestKind : quint64 { LoadRequest = 1, LengthRequest = 2, TracksRequest = 3, SeekRequest = 4 };
constexpr quint64 RequestKindBits = 3;

quint64 requestId(quint64 token, RequestKind kind)
{
    return (token << RequestKindBits) | kind;
}

RequestKind kindOf(quint64 request)
{
    return static_cast<RequestKind>(request & ((1u << RequestKindBits) - 1));
}

quint64 tokenOf(quint64 request)
{
    return request >> RequestKindBits;
}

// The panels show tenths of a second and the tracker's pixels: while
// playing they are brought up to date at most this often.
constexpr qint64 PanelRefreshMs = 100;
// The notice of a failed file: its text is at most this wide (pixels).
constexpr int NoticeMargin = 6;
constexpr int NoticeMaxTextWidth = 480;
constexpr int TransientNoticeMs = 5000;
// A core that reports nothing while it should be playing is taken to have
// ended once the rest of the range would have played and this much longer.
constexpr int EndWatchMarginMs = 1000;
// The core's position counts as the end this close to it.
constexpr double EndTolerance = 0.001;

// How long a running core may stay silent at `position` before the play is
// taken to have reached `end`.
int endWatchMs(double position, double end)
{
    const double rest = std::clamp((end - position) * 1000.0, 0.0, 1.0e9);
    return static_cast<int>(std::ceil(rest)) + EndWatchMarginMs;
}

QString descriptionOf(MoviePlayer::ErrorCode code)
{
    switch (code) {
    case MoviePlayer::PartialPlayback: return movietexts::PartialPlayback;
    case MoviePlayer::FileMissing: return movietexts::FileMissing;
    case MoviePlayer::NotAFile: return movietexts::NotAFile;
    case MoviePlayer::UnknownFormat: return movietexts::UnknownFormat;
    case MoviePlayer::NothingToPlay: return movietexts::NothingToPlay;
    case MoviePlayer::CorruptFile: return movietexts::CorruptFile;
    case MoviePlayer::OpenTimedOut: return movietexts::OpenTimedOut;
    case MoviePlayer::PlayerUnavailable: return movietexts::PlayerUnavailable;
    }
    return movietexts::CorruptFile;
}

// The report of a file that left the core before it was open.
MoviePlayer::ErrorCode codeOfOpenEnd(MpvEndReason reason, MpvError error)
{
    if (reason != MpvEndReason::Failed)
        return MoviePlayer::CorruptFile;
    switch (error) {
    case MpvError::UnknownFormat: return MoviePlayer::UnknownFormat;
    case MpvError::NothingToPlay:
    case MpvError::OutputFailed: return MoviePlayer::NothingToPlay;
    case MpvError::NoError:
    case MpvError::Other: break;
    }
    return MoviePlayer::CorruptFile;
}

} // namespace

MoviePlayer::MoviePlayer(QWidget *parent)
    : QWidget(parent)
    , core_(std::make_unique<MpvCore>())
    , screen_(primaryScreenMetrics())
{
    setObjectName(QStringLiteral("MoviePlayer"));
    picture_ = new MoviePicture(&frame_, this);
    panels_ = new MoviePanels(this);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("MovieNotice"));
    notice_->setFrameStyle(QFrame::Box | QFrame::Plain);
    notice_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    notice_->setMargin(NoticeMargin);
    notice_->setAutoFillBackground(true);
    notice_->setTextFormat(Qt::PlainText);
    notice_->hide();
    panels_->setDisplayVisible(displayPanel_);
    panels_->setControlsVisible(controlPanel_);
    panels_->setPositionControlsVisible(positionControls_);
    panels_->setSelectionControlsVisible(selectionControls_);
    panels_->setTrackerVisible(tracker_);

    connect(picture_, &MoviePicture::clicked, this, &MoviePlayer::Clicked);
    connect(panels_, &MoviePanels::playPressed, this, &MoviePlayer::StartPlayback);
    connect(panels_, &MoviePanels::pausePressed, this, &MoviePlayer::PausePlayback);
    connect(panels_, &MoviePanels::stopPressed, this, &MoviePlayer::StopPlayback);
    connect(panels_, &MoviePanels::toStartPressed, this, [this] { setPositionSeconds(0); });
    connect(panels_, &MoviePanels::toEndPressed, this, [this] { setPositionSeconds(effectiveEnd()); });
    connect(panels_, &MoviePanels::selectionStartPressed, this, [this] {
        if (phase_ != Phase::Open)
            return;
        selectionStart_ = position_;
        if (rangeEndActive() && rangeEnd_ <= selectionStart_)
            rangeEnd_ = 0;
    });
    connect(panels_, &MoviePanels::selectionEndPressed, this, [this] {
        if (phase_ == Phase::Open && position_ > selectionStart_)
            rangeEnd_ = position_;
    });
    connect(panels_, &MoviePanels::seekRequested, this, &MoviePlayer::setPositionSeconds);

    noticeTimer_.setSingleShot(true);
    connect(&noticeTimer_, &QTimer::timeout, this, [this] {
        clearNotice();
        relayout();
    });
    endWatch_.setSingleShot(true);
    connect(&endWatch_, &QTimer::timeout, this, [this] {
        if (phase_ == Phase::Open && state_ == MovieRunning)
            reachRangeEnd();
    });
    openTimer_.setSingleShot(true);
    connect(&openTimer_, &QTimer::timeout, this, [this] {
        if (phase_ == Phase::Opening)
            failOpen(OpenTimedOut);
    });

    MpvCore *core = core_.get();
    connect(core, &MpvCore::commandReplied, this, &MoviePlayer::onCommandReplied);
    connect(core, &MpvCore::fileStarted, this, &MoviePlayer::onFileStarted);
    connect(core, &MpvCore::fileLoaded, this, &MoviePlayer::onFileLoaded);
    connect(core, &MpvCore::fileEnded, this, &MoviePlayer::onFileEnded);
    connect(core, &MpvCore::playbackRestarted, this, &MoviePlayer::onPlaybackRestarted);
    connect(core, &MpvCore::propertyChanged, this, &MoviePlayer::onPropertyChanged);
    connect(core, &MpvCore::propertyReplied, this, &MoviePlayer::onPropertyReplied);
    connect(core, &MpvCore::drained, this, &MoviePlayer::tryCompleteOpen);
    connect(core, &MpvCore::frameAvailable, this, [this] {
        if (!core_->takeFrameUpdate())
            return;
        renderFrame();
        if (frame_.isEmpty())
            return;
        emit pictureUpdated();
        frameSinceSeek_ = true;
        if (!seekPending_ && phase_ == Phase::Open)
            emit positionShown();
    });
    connect(core, &MpvCore::coreShutDown, this, [this] {
        if (phase_ == Phase::Opening)
            failOpen(PlayerUnavailable);
    });

    relayout();
}

MoviePlayer::~MoviePlayer()
{
    openTimer_.stop();
    // The libmpv core (render context first) goes before the frame buffer
    // it renders into.
    core_.reset();
}

// ---- members ------------------------------------------------------------

void MoviePlayer::setSourcePath(const QString &path)
{
    QPointer<MoviePlayer> self(this);
    const quint64 before = token_;
    // Leaving a playing file is a change of state; it is told with the old
    // file's position and length.
    if (state_ != MovieStopped) {
        setState(MovieStopped);
        if (!self || token_ != before)
            return;
    }
    hideFullScreenView();
    ++token_;
    clearNotice();
    resetFile();
    source_ = path;
    if (path.isEmpty()) {
        core_->stop();
        relayout();
        return;
    }
    phase_ = Phase::Opening;
    relayout();
    if (!core_->isValid()) {
        failLater(PlayerUnavailable);
        return;
    }
    const PathKind kind = pathKind(path);
    if (kind == PathKind::Missing) {
        core_->stop();
        failLater(FileMissing);
        return;
    }
    if (kind != PathKind::File) {
        core_->stop();
        failLater(NotAFile);
        return;
    }
    core_->setPause(true);
    core_->loadFile(absolutePathOf(path), requestId(token_, LoadRequest));
    openTimer_.start(OpenTimeLimitMs);
}

void MoviePlayer::setPositionSeconds(double seconds)
{
    if (phase_ != Phase::Open && phase_ != Phase::Opening)
        return;
    seekTo(seconds);
}

void MoviePlayer::setRangeEndSeconds(double seconds)
{
    rangeEnd_ = std::max(0.0, seconds);
}

void MoviePlayer::setRepeatCount(int count)
{
    repeatCount_ = std::max(0, count);
}

bool MoviePlayer::setWindowSizeMode(int mode)
{
    if (!moviePictureSize(mode, ownPicture_, screen_))
        return false;
    sizeMode_ = mode;
    relayout();
    return true;
}

bool MoviePlayer::setFullScreen(bool on)
{
    if (on && !QGuiApplication::primaryScreen())
        return false;
    fullScreen_ = on;
    if (!on)
        hideFullScreenView();
    else if (state_ == MovieRunning)
        showFullScreenView();
    return true;
}

void MoviePlayer::setDisplayPanelVisible(bool on)
{
    displayPanel_ = on;
    panels_->setDisplayVisible(on);
    relayout();
}

void MoviePlayer::setControlPanelVisible(bool on)
{
    controlPanel_ = on;
    panels_->setControlsVisible(on);
    relayout();
}

void MoviePlayer::setPositionControlsVisible(bool on)
{
    positionControls_ = on;
    panels_->setPositionControlsVisible(on);
    relayout();
}

void MoviePlayer::setSelectionControlsVisible(bool on)
{
    selectionControls_ = on;
    panels_->setSelectionControlsVisible(on);
    relayout();
}

void MoviePlayer::setTrackerVisible(bool on)
{
    tracker_ = on;
    panels_->setTrackerVisible(on);
    relayout();
}

void MoviePlayer::StartPlayback()
{
    if (phase_ != Phase::Open || state_ == MovieRunning)
        return;
    const double end = effectiveEnd();
    // A short file may have been decoded to its end while it waited paused;
    // unpaused there, the core would play nothing and report nothing.
    const bool coreEnded = !seekPending_ && coreAtEnd();
    if (atRangeEnd_ || (end > 0 && position_ >= end - EndTolerance) || coreEnded)
        seekTo(selectionStart_ < end ? selectionStart_ : 0);
    if (state_ == MovieStopped)
        playsDone_ = 0;
    atRangeEnd_ = false;
    core_->setPause(false);
    if (fullScreen_)
        showFullScreenView();
    QPointer<MoviePlayer> self(this);
    setState(MovieRunning);
    if (self)
        armEndWatch();
}

void MoviePlayer::PausePlayback()
{
    if (phase_ != Phase::Open || state_ == MoviePaused)
        return;
    core_->setPause(true);
    setState(MoviePaused);
}

void MoviePlayer::StopPlayback()
{
    if (phase_ != Phase::Open)
        return;
    core_->setPause(true);
    const double end = effectiveEnd();
    seekTo(selectionStart_ < end ? selectionStart_ : 0);
    playsDone_ = 0;
    setState(MovieStopped);
}

// ---- twips ----------------------------------------------------------------

void MoviePlayer::moveTwips(double left, double top, float twipsPerPixelX, float twipsPerPixelY)
{
    move(twipsToPixels(left, twipsPerPixelX), twipsToPixels(top, twipsPerPixelY));
}

void MoviePlayer::setTwipsGeometry(double left, double top, double width, double height, float twipsPerPixelX,
                                   float twipsPerPixelY)
{
    setGeometry(twipsToPixels(left, twipsPerPixelX), twipsToPixels(top, twipsPerPixelY),
                twipsToPixels(width, twipsPerPixelX), twipsToPixels(height, twipsPerPixelY));
}

double MoviePlayer::leftTwips(float twipsPerPixelX) const { return pixelsToTwips(x(), twipsPerPixelX); }
double MoviePlayer::topTwips(float twipsPerPixelY) const { return pixelsToTwips(y(), twipsPerPixelY); }
double MoviePlayer::widthTwips(float twipsPerPixelX) const { return pixelsToTwips(width(), twipsPerPixelX); }
double MoviePlayer::heightTwips(float twipsPerPixelY) const { return pixelsToTwips(height(), twipsPerPixelY); }

QRect MoviePlayer::pictureRect() const
{
    return picture_->pictureRect().translated(picture_->pos());
}

// ---- state ----------------------------------------------------------------

bool MoviePlayer::isCurrentFile() const
{
    return expectedEntry_ >= 0 && startedEntry_ == expectedEntry_
           && (phase_ == Phase::Opening || phase_ == Phase::Open);
}

void MoviePlayer::resetFile()
{
    openTimer_.stop();
    phase_ = Phase::Closed;
    expectedEntry_ = -1;
    fileLoaded_ = lengthKnown_ = tracksKnown_ = expectPicture_ = partial_ = false;
    pendingSeek_ = -1;
    length_ = position_ = rangeEnd_ = selectionStart_ = 0;
    playsDone_ = 0;
    seekPending_ = atRangeEnd_ = false;
    corePosition_ = -1;
    coreEof_ = false;
    endWatch_.stop();
    ownPicture_ = QSize(0, 0);
    frame_.fill(qRgb(0, 0, 0));
    updatePanels();
}

void MoviePlayer::setState(MoviePlayState state)
{
    if (state == state_)
        return;
    const MoviePlayState old = state_;
    state_ = state;
    if (state != MovieRunning)
        endWatch_.stop();
    updatePanels();
    emit PlayStateChanged(old, state);
}

void MoviePlayer::seekTo(double seconds)
{
    seconds = std::max(0.0, seconds);
    // The core is asked for the time itself: the length of an MPEG file is
    // an estimate from its bit rate and may fall short of its last frame
    // (a seek past the real end shows that frame).
    const double target = seconds;
    if (length_ > 0)
        seconds = std::min(seconds, length_);
    position_ = seconds;
    atRangeEnd_ = false;
    if (phase_ == Phase::Opening) {
        pendingSeek_ = target;
    } else if (phase_ == Phase::Open) {
        // Until the core has taken this seek and played from its target,
        // the positions it reports are older ones.
        seekPending_ = true;
        frameSinceSeek_ = false;
        corePosition_ = -1;
        coreEof_ = false;
        core_->seek(target, true, requestId(++seeksSent_, SeekRequest));
        armEndWatch();
    }
    updatePanels();
}

bool MoviePlayer::rangeEndActive() const
{
    return rangeEnd_ > 0 && (length_ <= 0 || rangeEnd_ < length_ - 0.001);
}

double MoviePlayer::effectiveEnd() const
{
    return rangeEndActive() ? rangeEnd_ : length_;
}

bool MoviePlayer::coreAtEnd() const
{
    const double end = effectiveEnd();
    return coreEof_ || (end > 0 && corePosition_ >= 0 && corePosition_ >= end - EndTolerance);
}

void MoviePlayer::checkCoreEnd()
{
    // The core at the end and paused plays nothing more, whether it paused
    // itself there or was still paused from before.
    if (phase_ == Phase::Open && state_ == MovieRunning && !seekPending_ && !atRangeEnd_ && corePaused_
        && coreAtEnd())
        reachRangeEnd();
}

void MoviePlayer::armEndWatch()
{
    if (phase_ == Phase::Open && state_ == MovieRunning)
        endWatch_.start(endWatchMs(position_, effectiveEnd()));
}

void MoviePlayer::reachRangeEnd()
{
    const double end = effectiveEnd();
    ++playsDone_;
    if (repeatCount_ == 0 || playsDone_ < repeatCount_) {
        // Each pass shows its end, however short it was.
        position_ = end;
        updatePanels();
        seekTo(selectionStart_ < end ? selectionStart_ : 0);
        core_->setPause(false);
        return;
    }
    core_->setPause(true);
    position_ = end;
    atRangeEnd_ = true;
    setState(MovieStopped);
}

// ---- opening ----------------------------------------------------------------

void MoviePlayer::failLater(ErrorCode code)
{
    // Setting SourcePath never reports inside the setter.
    const quint64 token = token_;
    QTimer::singleShot(0, this, [this, token, code] {
        if (token == token_ && phase_ == Phase::Opening)
            failOpen(code);
    });
}

void MoviePlayer::failOpen(ErrorCode code)
{
    openTimer_.stop();
    phase_ = Phase::Failed;
    expectedEntry_ = -1;
    core_->stop();
    ownPicture_ = QSize(0, 0);
    length_ = position_ = 0;
    relayout();
    reportError(code);
}

bool MoviePlayer::reportError(ErrorCode code)
{
    QPointer<MoviePlayer> self(this);
    const quint64 token = token_;
    const QString description = descriptionOf(code);
    const QString source = source_;
    // The file's cause goes to the log whether or not the report shows.
    const QString line = QStringLiteral("%1: code %2, %3").arg(shownPath(source), QString::number(code), description);
    if (code == PartialPlayback)
        qCInfo(movieLog).noquote() << "plays in part" << line;
    else
        qCWarning(movieLog).noquote() << "cannot play" << line;
    emit PlaybackError(code, description, source);
    if (!self || token != token_)
        return false;
    if (!reportWanted_ || reportWanted_(code))
        showNotice(description, source, code == PartialPlayback);
    return true;
}

void MoviePlayer::tryCompleteOpen()
{
    if (phase_ != Phase::Opening || !fileLoaded_ || !lengthKnown_ || !tracksKnown_)
        return;
    if (expectPicture_ && ownPicture_.isEmpty())
        return;
    phase_ = Phase::Open;
    openTimer_.stop();
    if (pendingSeek_ >= 0) {
        const double target = pendingSeek_;
        pendingSeek_ = -1;
        seekTo(target);
    }
    relayout();
    renderFrame();
    updatePanels();
    if (partial_ && !reportError(PartialPlayback))
        return;
    if (phase_ == Phase::Open)
        emit OpenCompleted();
}

void MoviePlayer::seekSettled()
{
    if (seeksAnswered_ != seeksSent_)
        return;
    const bool wasPending = seekPending_;
    seekPending_ = false;
    // A frame drawn since the seek was sent is the one at its target: a
    // paused core draws nothing else.
    if (wasPending && frameSinceSeek_ && !frame_.isEmpty())
        emit positionShown();
}

void MoviePlayer::onCommandReplied(quint64 request, qint64 entryId, MpvError error)
{
    if (kindOf(request) == SeekRequest) {
        seeksAnswered_ = std::max(seeksAnswered_, tokenOf(request));
        // A seek the core refused never restarts playback.
        if (error != MpvError::NoError)
            seekSettled();
        return;
    }
    if (kindOf(request) != LoadRequest || tokenOf(request) != token_ || phase_ != Phase::Opening)
        return;
    if (error != MpvError::NoError || entryId < 0) {
        failOpen(UnknownFormat);
        return;
    }
    expectedEntry_ = entryId;
}

void MoviePlayer::onFileStarted(qint64 entryId)
{
    startedEntry_ = entryId;
}

void MoviePlayer::onFileLoaded()
{
    if (!isCurrentFile() || phase_ != Phase::Opening)
        return;
    fileLoaded_ = true;
    core_->getProperty("duration", requestId(token_, LengthRequest));
    core_->getProperty("track-list", requestId(token_, TracksRequest));
}

void MoviePlayer::onPropertyReplied(quint64 request, const QVariant &value)
{
    if (tokenOf(request) != token_ || phase_ != Phase::Opening)
        return;
    if (kindOf(request) == LengthRequest) {
        length_ = value.isValid() ? std::max(0.0, value.toDouble()) : 0.0;
        lengthKnown_ = true;
        updatePanels();
        return;
    }
    if (kindOf(request) != TracksRequest)
        return;
    bool videoTracks = false, videoSelected = false, audioTracks = false, audioSelected = false;
    const QVariantList tracks = value.toList();
    for (const QVariant &entry : tracks) {
        const QVariantMap track = entry.toMap();
        const QString type = track.value(QStringLiteral("type")).toString();
        const bool selected = track.value(QStringLiteral("selected")).toBool();
        if (type == QLatin1String("video")) {
            videoTracks = true;
            videoSelected = videoSelected || selected;
        } else if (type == QLatin1String("audio")) {
            audioTracks = true;
            audioSelected = audioSelected || selected;
        }
    }
    if (!videoSelected && !audioSelected) {
        failOpen(NothingToPlay);
        return;
    }
    // A kind of stream the file has but none of which plays: a stream the
    // player has no decoder for.
    partial_ = (videoTracks && !videoSelected) || (audioTracks && !audioSelected);
    expectPicture_ = videoSelected;
    tracksKnown_ = true;
}

void MoviePlayer::onFileEnded(qint64 entryId, MpvEndReason reason, MpvError error)
{
    if (expectedEntry_ < 0 || entryId != expectedEntry_)
        return;
    if (phase_ == Phase::Opening) {
        failOpen(codeOfOpenEnd(reason, error));
        return;
    }
    if (phase_ != Phase::Open)
        return;
    seekPending_ = false;
    if (reason == MpvEndReason::EndOfFile) {
        if (state_ == MovieRunning)
            reachRangeEnd();
        return;
    }
    // The file is gone from the player (a read error while playing).
    QPointer<MoviePlayer> self(this);
    phase_ = Phase::Failed;
    expectedEntry_ = -1;
    setState(MovieStopped);
    if (self)
        reportError(CorruptFile);
}

void MoviePlayer::onPlaybackRestarted()
{
    if (isCurrentFile())
        seekSettled();
}

void MoviePlayer::onPropertyChanged(MpvProperty property, const QVariant &value)
{
    // The pause flag is the core's, whichever file it holds.
    if (property == MpvProperty::Paused) {
        corePaused_ = value.toBool();
        if (corePaused_ && isCurrentFile())
            checkCoreEnd();
        return;
    }
    if (!isCurrentFile())
        return;
    switch (property) {
    case MpvProperty::PictureWidth:
    case MpvProperty::PictureHeight: {
        if (!value.isValid())
            return;
        const int pixels = static_cast<int>(std::max<qint64>(0, value.toLongLong()));
        const QSize before = ownPicture_;
        if (property == MpvProperty::PictureWidth)
            ownPicture_.setWidth(pixels);
        else
            ownPicture_.setHeight(pixels);
        if (phase_ == Phase::Open && ownPicture_ != before && !ownPicture_.isEmpty())
            relayout();
        return;
    }
    case MpvProperty::TimePos: {
        // Until a seek has settled the core reports older positions.
        if (seekPending_)
            return;
        corePosition_ = value.isValid() ? std::max(0.0, value.toDouble()) : -1;
        // The position moves only while playing; a position set while
        // paused or stopped stays exactly as set.
        if (phase_ != Phase::Open || state_ != MovieRunning || !value.isValid() || atRangeEnd_)
            return;
        position_ = length_ > 0 ? std::min(corePosition_, length_) : corePosition_;
        armEndWatch();
        // The range end is checked on every position the core reports; only
        // the panels wait.
        if (rangeEndActive() && position_ >= rangeEnd_) {
            reachRangeEnd();
            return;
        }
        if (!panelsShown_.isValid() || panelsShown_.hasExpired(PanelRefreshMs))
            updatePanels();
        checkCoreEnd();
        return;
    }
    case MpvProperty::Paused:
        return; // handled above
    case MpvProperty::EofReached:
        coreEof_ = value.toBool();
        if (!coreEof_)
            return;
        if (phase_ == Phase::Opening) {
            failOpen(CorruptFile); // the file ended before anything could be shown
            return;
        }
        // A seek that lands on the end restarts nothing: the end settles it.
        seekSettled();
        if (state_ == MovieRunning && !seekPending_)
            reachRangeEnd();
        return;
    }
}

// ---- layout and picture -----------------------------------------------------

QSize MoviePlayer::shownPictureSize() const
{
    if (const auto size = moviePictureSize(sizeMode_, ownPicture_, screen_))
        return *size;
    if (const auto own = moviePictureSize(MovieOwnSize, ownPicture_, screen_))
        return *own;
    return ownPicture_.scaled(MovieFallbackPictureSide, MovieFallbackPictureSide, Qt::KeepAspectRatio);
}

QString MoviePlayer::noticeText() const
{
    return noticeText_;
}

void MoviePlayer::showNotice(const QString &description, const QString &path, bool transient)
{
    // A file that plays in part keeps its picture: the notice over its top
    // goes after a while. A failure's notice stays until the next file.
    if (transient)
        noticeTimer_.start(TransientNoticeMs);
    else
        noticeTimer_.stop();
    noticeText_ = description + QLatin1Char('\n') + quorvid::shownPath(path);
    // The path line is shortened in the middle when it is very long; the
    // whole text stays the label's accessible name and tool tip.
    const QFontMetrics metrics(notice_->font());
    const QString elided = metrics.elidedText(quorvid::shownPath(path), Qt::ElideMiddle, NoticeMaxTextWidth);
    notice_->setText(description + QLatin1Char('\n') + elided);
    notice_->setAccessibleName(noticeText_);
    notice_->setToolTip(noticeText_);
    notice_->show();
    relayout();
}

void MoviePlayer::clearNotice()
{
    noticeTimer_.stop();
    if (noticeText_.isEmpty())
        return;
    noticeText_.clear();
    notice_->clear();
    notice_->setAccessibleName(QString());
    notice_->setToolTip(QString());
    notice_->hide();
}

QSize MoviePlayer::noticeSize() const
{
    if (noticeText_.isEmpty())
        return {};
    return notice_->sizeHint();
}

void MoviePlayer::relayout()
{
    const MovieLayout layout =
        movieLayout(shownPictureSize(), panels_->panelsWidth(), panels_->panelsHeight(), noticeSize());
    resize(layout.component);
    // A hidden component gets its resize event only when shown; its parts
    // are placed now, since the player window reads them at once.
    placeParts();
}

void MoviePlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

void MoviePlayer::placeParts()
{
    const int panelsHeight = panels_->panelsHeight();
    const int areaHeight = std::max(0, height() - panelsHeight);
    picture_->setGeometry(0, 0, width(), areaHeight);
    panels_->setGeometry(0, areaHeight, width(), panelsHeight);
    const QSize picture = shownPictureSize();
    picture_->setPictureRect(picture.isEmpty()
                                 ? QRect()
                                 : QRect((width() - picture.width()) / 2, MoviePictureMargin, picture.width(),
                                         picture.height()));
    if (!noticeText_.isEmpty()) {
        notice_->setGeometry(0, 0, width(), std::min(std::max(areaHeight, 0), notice_->sizeHint().height()));
        notice_->raise();
    }
    if (renderSize() != frame_.size())
        renderFrame();
}

void MoviePlayer::hideEvent(QHideEvent *event)
{
    // The full-screen picture must not stay over whatever the window shows
    // instead of the movie.
    hideFullScreenView();
    QWidget::hideEvent(event);
}

QSize MoviePlayer::renderSize() const
{
    if (ownPicture_.isEmpty() || phase_ != Phase::Open)
        return {};
    if (fullScreenView_ && fullScreenView_->isVisible())
        return fullScreenView_->renderSize();
    return shownPictureSize();
}

void MoviePlayer::renderFrame()
{
    const QSize target = renderSize();
    if (target != frame_.size()) {
        frame_.resize(target);
        frame_.fill(qRgb(0, 0, 0));
    }
    core_->render(frame_);
    picture_->update();
    if (fullScreenView_ && fullScreenView_->isVisible())
        fullScreenView_->update();
}

void MoviePlayer::updatePanels()
{
    panels_->setTimes(position_, length_);
    panelsShown_.start();
}

void MoviePlayer::showFullScreenView()
{
    if (ownPicture_.isEmpty())
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (!fullScreenView_) {
        fullScreenView_ = new MovieFullScreenView(&frame_, this);
        connect(fullScreenView_, &MovieFullScreenView::leaveRequested, this, [this] {
            fullScreen_ = false;
            hideFullScreenView();
            if (QWidget *w = window())
                w->activateWindow();
        });
    }
    fullScreenView_->setPictureSize(ownPicture_);
    fullScreenView_->setGeometry(screen->geometry());
    fullScreenView_->showFullScreen();
    fullScreenView_->raise();
    fullScreenView_->activateWindow();
    renderFrame();
}

void MoviePlayer::hideFullScreenView()
{
    if (!fullScreenView_ || fullScreenView_->isHidden())
        return;
    fullScreenView_->hide();
    renderFrame();
}

} // namespace quorvid
