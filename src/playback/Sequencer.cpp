// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/Sequencer.h"

#include "core/NativePath.h"
#include "platform/BusyPointer.h"
#include "platform/PendingEvents.h"
#include "platform/Screen.h"
#include "playback/PlaybackLog.h"
#include "playback/PlayerTexts.h"
#include "playback/PlayerView.h"
#include "playback/SequencerRules.h"
#include "settings/Settings.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace quorvid {

namespace pt = playertexts;

namespace {
bool isStill(MediaKind kind)
{
    return kind == MediaKind::PictureItem || kind == MediaKind::JpegItem;
}
} // namespace

Sequencer::Sequencer(PlayerView &view, MovieControl &movie, Preloader &preloader, ProgramState &state,
                     Settings &settings, std::function<int()> registeredCount)
    : view_(view)
    , movie_(movie)
    , preloader_(preloader)
    , state_(state)
    , settings_(settings)
    , registeredCount_(std::move(registeredCount))
{
    connect(&view_.itemTimer(), &QTimer::timeout, this, &Sequencer::itemTimerFired);
    connect(&view_.startTimer(), &QTimer::timeout, this, &Sequencer::startTimerFired);
}

Sequencer::~Sequencer() = default;

void Sequencer::setPlaying(bool playing)
{
    // The toggle's caption names the action it offers: the state shown.
    playing_ = playing;
    view_.showPlayState(playing);
}

void Sequencer::setCaption()
{
    view_.setCaption(playerCaption(state_.runMode, state_.CurrentIndex,
                                   registeredCount_ ? registeredCount_() : queueLength(state_.PlayQueue),
                                   state_.CurrentPath));
}

void Sequencer::stopItemTimer()
{
    QTimer &timer = view_.itemTimer();
    timer.stop();
    timer.setInterval(0);
}

void Sequencer::startImageTimer()
{
    view_.itemTimer().start(1000 * settings_.ImageSeconds);
}

void Sequencer::stopAll()
{
    stopped_ = true;
    decoding_ = false;
    stopItemTimer();
    view_.startTimer().stop();
    preloader_.cancel();
}

void Sequencer::start()
{
    stepBackward_ = 0;
    ShowItem();
}

void Sequencer::ShowItem()
{
    if (stopped_)
        return;
    // Whatever the step before was still decoding is not wanted now.
    ++step_;
    decoding_ = false;
    preloader_.cancelTake();
    switch (mediaKindOf(state_.CurrentPath)) {
    case MediaKind::PictureItem:
        ShowPictureItem();
        break;
    case MediaKind::JpegItem:
        ShowJpegItem();
        break;
    case MediaKind::MovieItem:
        ShowMovieItem();
        break;
    }
}

void Sequencer::stopMovie()
{
    // The component's own stop is no end of the item.
    stepping_ = true;
    movie_.stop();
    stepping_ = false;
}

void Sequencer::NextItem()
{
    if (stopped_ || messageUp_)
        return;
    showBusyPointer();
    stopItemTimer();
    stepBackward_ = 0;
    view_.hideScrollBars();
    if (!movieErrorSeen_ && !movie_.sourcePath().isEmpty())
        stopMovie();
    movieErrorSeen_ = false;
    state_.CurrentIndex = nextQueueIndex(state_.PlayQueue, state_.CurrentIndex);
    state_.CurrentPath = state_.PlayQueue.value(state_.CurrentIndex);
    ShowItem();
}

void Sequencer::PreviousItem()
{
    if (stopped_ || messageUp_)
        return;
    showBusyPointer();
    stopItemTimer();
    view_.hideScrollBars();
    stepBackward_ = 1;
    if (!movie_.sourcePath().isEmpty())
        stopMovie();
    // Going back leaves playback running: the toggle says "停止" and a
    // picture left starts the timer the item reached takes over. A movie
    // left stays stopped (it would play on, unseen, under the next item).
    if (!playing_) {
        if (isStill(itemKind_))
            TogglePlay();
        else
            setPlaying(true);
    }
    state_.CurrentIndex = std::max(0, previousQueueIndex(state_.PlayQueue, state_.CurrentIndex));
    state_.CurrentPath = state_.PlayQueue.value(state_.CurrentIndex);
    ShowItem();
}

void Sequencer::TogglePlay()
{
    const bool play = !playing_;
    setPlaying(play);
    if (!isStill(itemKind_)) {
        if (play)
            movie_.start();
        else
            movie_.pause();
    } else if (decoding_) {
        // The timer waits for the picture.
        itemTimerPending_ = play;
    } else if (play) {
        startImageTimer();
    } else {
        stopItemTimer();
    }
}

void Sequencer::itemTimerFired()
{
    stopItemTimer();
    if (messageUp_)
        return;
    switch (state_.runMode) {
    case RunMode::SingleFile:
    case RunMode::CatalogItem:
        closePlayer();
        break;
    case RunMode::CatalogBuild:
        emit catalogBuildRequested();
        break;
    case RunMode::ListPlay:
        NextItem();
        break;
    case RunMode::Idle:
        break;
    }
}

void Sequencer::startTimerFired()
{
    QTimer &timer = view_.startTimer();
    timer.stop();
    timer.setInterval(0);
    if (messageUp_)
        return;
    QPointer<Sequencer> self(this);
    letPendingEventsRun();
    if (!self || stopped_ || messageUp_)
        return;
    // A file opened since arms the delay again with its own open.
    if (!movie_.isOpen())
        return;
    movie_.start();
    letPendingEventsRun();
}

PreloadRequest Sequencer::requestFor(const QString &path, MediaKind kind) const
{
    PreloadRequest request;
    request.path = path;
    request.kind = kind;
    request.playSize = settings_.PlaySize;
    request.fullScreenPlay = settings_.FullScreenPlay;
    request.rasterOp = settings_.CaptureRasterOp;
    request.twipsPerPixelX = state_.TwipsPerPixelX;
    request.twipsPerPixelY = state_.TwipsPerPixelY;
    const ScreenMetrics screen = primaryScreenMetrics();
    request.screenPixels = QSize(screen.widthPixels, screen.heightPixels);
    request.fullScreenPixels = view_.fullScreenClientSize();
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        request.dpi = primary->logicalDotsPerInch();
    return request;
}

void Sequencer::beginStill()
{
    // A timer started by going back runs for the picture once it shows.
    itemTimerPending_ = view_.itemTimer().isActive() || settings_.AutoStart == 1;
    stopItemTimer();
    view_.enablePlayToggle(false);
    setCaption();
}

void Sequencer::ShowPictureItem()
{
    const MediaKind previous = itemKind_;
    itemKind_ = MediaKind::PictureItem;
    beginStill();
    view_.clearForPicture(previous);
    requestStill(MediaKind::PictureItem);
}

void Sequencer::ShowJpegItem()
{
    const MediaKind previous = itemKind_;
    itemKind_ = MediaKind::JpegItem;
    beginStill();
    view_.clearForJpeg(previous);
    requestStill(MediaKind::JpegItem);
}

void Sequencer::requestStill(MediaKind kind)
{
    decoding_ = true;
    const quint64 step = step_;
    QPointer<Sequencer> self(this);
    preloader_.take(requestFor(state_.CurrentPath, kind), [self, step](PreloadResult loaded) {
        if (self && self->step_ == step && self->decoding_)
            self->stillDecoded(std::move(loaded));
    });
}

void Sequencer::stillDecoded(PreloadResult loaded)
{
    decoding_ = false;
    if (stopped_)
        return;
    QPointer<Sequencer> self(this);
    const QString cause = loaded.ok ? QStringLiteral("the imaging kit did not take the decoded image") : loaded.error;
    const bool shown = loaded.ok && (itemKind_ == MediaKind::PictureItem ? view_.showPicture(loaded)
                                                                         : view_.showJpeg(std::move(loaded.jpeg)));
    if (!self || stopped_)
        return;
    if (!shown) {
        qCWarning(playbackLog).noquote() << "cannot show" << shownPath(state_.CurrentPath) << "-" << cause;
        failurePath();
        return;
    }
    view_.enablePlayToggle(settings_.AutoStart != 0);
    if (itemTimerPending_)
        startImageTimer();
    itemTimerPending_ = false;
    showNormalPointer();
    itemSucceeded();
}

void Sequencer::ShowMovieItem()
{
    const MediaKind previous = itemKind_;
    movieOpened_ = false;
    movieErrorSeen_ = false;
    // A picture's timer started by going back must not cut the movie short.
    stopItemTimer();
    itemKind_ = MediaKind::MovieItem;
    setCaption();
    view_.clearForMovie(previous);
    waitingForOpen_ = true;
    // The open continues in movieOpened or fails in movieFailed; the
    // component gives up on a file that neither opens nor fails. What the
    // component tells of the file it leaves, while it opens this one,
    // belongs to no item shown (movieLoad_ is 0 until open returns).
    movieLoad_ = 0;
    movieLoad_ = movie_.open(state_.CurrentPath);
}

bool Sequencer::fromShownMovie(quint64 load) const
{
    return itemKind_ == MediaKind::MovieItem && load != 0 && load == movieLoad_;
}

void Sequencer::continueMovieItem()
{
    waitingForOpen_ = false;
    if (!movie_.applyPlaySize(settings_.PlaySize, settings_.FullScreenPlay == 1)) {
        playSizeFailure();
        return;
    }
    QPointer<Sequencer> self(this);
    letPendingEventsRun();
    if (!self || stopped_)
        return;
    view_.fitToMovie();
    showNormalPointer();
    letPendingEventsRun();
    if (!self || stopped_)
        return;
    itemSucceeded();
}

void Sequencer::movieOpened()
{
    if (stopped_ || messageUp_)
        return;
    movieOpened_ = true;
    if (state_.runMode == RunMode::CatalogBuild) {
        movie_.setPositionSeconds(settings_.CatalogGrabSecond);
        return;
    }
    movie_.setRangeEndSeconds(movie_.lengthSeconds());
    if (settings_.AutoStart == 1)
        view_.startTimer().start(AutoStartDelayMs);
    if (waitingForOpen_)
        continueMovieItem();
}

void Sequencer::movieFailed(quint64 load, bool partial)
{
    if (!fromShownMovie(load))
        return;
    movieErrorSeen_ = true;
    if (waitingForOpen_ && !partial && !stopped_) {
        waitingForOpen_ = false;
        // The movie room has logged the cause.
        qCDebug(playbackLog).noquote() << "movie not opened, the failure path follows:" << shownPath(state_.CurrentPath);
        // After the component's own report: the handler returns first.
        QPointer<Sequencer> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && !self->stopped_)
                self->failurePath();
        });
    }
}

void Sequencer::movieClicked()
{
    if (state_.runMode == RunMode::CatalogBuild)
        emit buildInterrupted();
}

void Sequencer::moviePlayStateChanged(quint64 load, MoviePlayState newState)
{
    if (stopped_ || stepping_ || messageUp_)
        return;
    // Only the movie now shown counts: a change of a movie left behind
    // (the component keeps its file until the next movie, which may be the
    // same file again) is no end of the item shown and says nothing of its
    // play state.
    if (!fromShownMovie(load))
        return;
    if (movieItemEnded(movie_.positionSeconds(), movie_.lengthSeconds(), settings_.PlayCount) &&
        newState == MovieStopped && movieOpened_) {
        if (state_.runMode == RunMode::SingleFile || state_.runMode == RunMode::CatalogItem) {
            closePlayer();
            return;
        }
        if (state_.runMode == RunMode::ListPlay)
            NextItem();
    }
    if (newState == MoviePaused && playing_)
        setPlaying(false);
    else if (newState == MovieRunning && !playing_)
        setPlaying(true);
}

void Sequencer::itemSucceeded()
{
    failuresInARow_ = 0;
    emit itemShown(state_.CurrentPath);
    preloadNext();
}

void Sequencer::preloadNext()
{
    if (state_.runMode != RunMode::ListPlay)
        return;
    // The next two items in the direction of the last step, so stepping on
    // at once still finds one under way.
    QList<PreloadRequest> requests;
    int index = state_.CurrentIndex;
    for (int ahead = 0; ahead < 2; ++ahead) {
        index = stepBackward_ ? std::max(0, previousQueueIndex(state_.PlayQueue, index))
                              : nextQueueIndex(state_.PlayQueue, index);
        const QString path = state_.PlayQueue.value(index);
        const MediaKind kind = mediaKindOf(path);
        if (path.isEmpty() || !isStill(kind) || path == state_.CurrentPath)
            continue;
        requests << requestFor(path, kind);
    }
    preloader_.start(requests);
}

void Sequencer::haltItem()
{
    stopItemTimer();
    QTimer &start = view_.startTimer();
    start.stop();
    start.setInterval(0);
    if (!movie_.sourcePath().isEmpty())
        stopMovie();
}

void Sequencer::ask(const QString &text, MsgIcon icon, MsgButtons buttons, std::function<void(MsgAnswer)> then)
{
    // Nothing of the item goes on while the message is up: its timers and
    // the movie component stay stopped until the answer.
    haltItem();
    messageUp_ = true;
    QPointer<Sequencer> self(this);
    view_.ask(MessageBoxRequest{text, icon, buttons, pt::Title, 0}, this,
              [self, then = std::move(then)](MsgAnswer answer) {
                  if (!self || self->stopped_)
                      return;
                  self->messageUp_ = false;
                  then(answer);
              });
}

void Sequencer::failurePath()
{
    if (stopped_ || messageUp_)
        return;
    showNormalPointer();
    haltItem();
    if (itemKind_ == MediaKind::MovieItem && movie_.hasNotice()) {
        // The component's own report of the file is in its display: let
        // the window show it.
        view_.fitToMovie();
    }
    switch (failureActionFor(state_.runMode, settings_.QuietErrors)) {
    case FailureAction::InformAndClose:
        ask(pt::cannotHandle(state_.CurrentPath), MsgIcon::Information, MsgButtons::Ok,
            [this](MsgAnswer) { closePlayer(); });
        return;
    case FailureAction::AskWhetherToGoOn:
        ask(pt::cannotHandleGoOn(state_.CurrentPath), MsgIcon::Question, MsgButtons::YesNo, [this](MsgAnswer answer) {
            if (answer == MsgAnswer::Yes)
                skipFailedItem();
            else
                closePlayer();
        });
        return;
    case FailureAction::SkipQuietly:
        skipFailedItem();
        return;
    case FailureAction::Nothing:
        return;
    }
}

void Sequencer::skipFailedItem()
{
    // Skip in the direction of the last step, from the event loop, so a
    // long run of bad files never nests one call in the next; after a whole
    // pass without a file that could be shown, give up.
    if (++failuresInARow_ >= std::max(1, queueLength(state_.PlayQueue))) {
        closePlayer();
        return;
    }
    QPointer<Sequencer> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->stopped_ || self->messageUp_)
            return;
        if (self->stepBackward_)
            self->PreviousItem();
        else
            self->NextItem();
    });
}

void Sequencer::playSizeFailure()
{
    if (stopped_ || messageUp_)
        return;
    showNormalPointer();
    emit playSizeRefused();
    qCWarning(playbackLog).noquote() << "play size" << settings_.PlaySize << "refused for"
                                     << shownPath(state_.CurrentPath);
    // The movie must not start (through the start delay) or end and reopen
    // under the message: ask() stops it, and the player closes on OK.
    waitingForOpen_ = false;
    ask(pt::PlaySizeRefused, MsgIcon::Exclamation, MsgButtons::Ok, [this](MsgAnswer) { closePlayer(); });
}

void Sequencer::closePlayer()
{
    if (stopped_)
        return;
    stopAll();
    view_.closeWindow();
}

} // namespace quorvid
