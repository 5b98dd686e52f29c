#include "playback/Sequencer.h"

#include "core/Twips.h"
#include "media/MediaKind.h"
#include "platform/CommandButton.h"
#include "imaging/ImgKitDisp.h"
#include "platform/MessageBox.h"
#include "movie/MoviePlayer.h"
#include "platform/PendingEvents.h"
#include "imaging/PictureBox.h"
#include "platform/Screen.h"
#include "playback/PlayerTexts.h"
#include "playback/PlayerWindow.h"
#include "playback/SequencerRules.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace quorvid {

namespace pt = playertexts;

Sequencer::Sequencer(PlayerWindow &window, ProgramState &state, Settings &settings,
                     std::function<int()> registeredCount)
    : QObject(&window)
    , w_(window)
    , state_(state)
    , settings_(settings)
    , registeredCount_(std::move(registeredCount))
{
    connect(w_.Timer1, &QTimer::timeout, this, &Sequencer::onTimer1);
    connect(w_.Timer2, &QTimer::timeout, this, &Sequencer::onTimer2);
    MoviePlayer *movie = w_.ActiveMovie1;
    connect(movie, &MoviePlayer::OpenCompleted, this, &Sequencer::onOpenCompleted);
    connect(movie, &MoviePlayer::PlayStateChanged, this, &Sequencer::onPlayStateChanged);
    connect(movie, &MoviePlayer::PlaybackError, this,
            [this](qint16 code, const QString &, const QString &, bool &) { onPlaybackError(code); },
            Qt::DirectConnection);
    connect(movie, &MoviePlayer::Clicked, this, [this] {
        if (state_.runMode == RunMode::CatalogBuild)
            state_.CatalogInterrupt = 1;
    });
}

Sequencer::~Sequencer() = default;

void Sequencer::setPlaying(bool playing)
{
    // The toggle's caption names the action it offers: the state shown.
    playing_ = playing;
    w_.SSCommand8->setText(playing ? pt::Stop : pt::Play);
}

void Sequencer::setCaption()
{
    w_.setWindowTitle(playerCaption(state_.runMode, state_.CurrentIndex,
                                    registeredCount_ ? registeredCount_() : queueLength(state_.PlayQueue),
                                    state_.CurrentPath));
}

void Sequencer::stopTimer1()
{
    w_.Timer1->stop();
    w_.Timer1->setInterval(0);
}

void Sequencer::startImageTimer()
{
    w_.Timer1->start(1000 * settings_.ImageSeconds);
}

void Sequencer::stopAll()
{
    stopped_ = true;
    stopTimer1();
    w_.Timer2->stop();
    w_.preloader().cancel();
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

void Sequencer::NextItem()
{
    if (stopped_ || messageUp_)
        return;
    w_.setBusyCursor();
    stopTimer1();
    stepBackward_ = 0;
    w_.hideScrollBars();
    stepping_ = true;
    if (movieErrorSeen_ == 0 && !w_.ActiveMovie1->SourcePath().isEmpty())
        w_.ActiveMovie1->StopPlayback();
    stepping_ = false;
    movieErrorSeen_ = 0;
    state_.CurrentIndex = nextQueueIndex(state_.PlayQueue, state_.CurrentIndex);
    state_.CurrentPath = state_.PlayQueue.value(state_.CurrentIndex);
    ShowItem();
}

void Sequencer::PreviousItem()
{
    if (stopped_ || messageUp_)
        return;
    w_.setBusyCursor();
    stopTimer1();
    w_.hideScrollBars();
    stepBackward_ = 1;
    stepping_ = true;
    if (!w_.ActiveMovie1->SourcePath().isEmpty())
        w_.ActiveMovie1->StopPlayback();
    stepping_ = false;
    if (!playing_)
        TogglePlay();
    state_.CurrentIndex = std::max(0, previousQueueIndex(state_.PlayQueue, state_.CurrentIndex));
    state_.CurrentPath = state_.PlayQueue.value(state_.CurrentIndex);
    ShowItem();
}

void Sequencer::TogglePlay()
{
    if (!playing_) {
        setPlaying(true);
        if (itemKind_ == 0 || itemKind_ == 2)
            startImageTimer();
        else
            w_.ActiveMovie1->StartPlayback();
    } else {
        setPlaying(false);
        if (itemKind_ == 0 || itemKind_ == 2)
            stopTimer1();
        else
            w_.ActiveMovie1->PausePlayback();
    }
}

void Sequencer::onTimer1()
{
    stopTimer1();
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

void Sequencer::onTimer2()
{
    w_.Timer2->stop();
    w_.Timer2->setInterval(0);
    if (messageUp_)
        return;
    QPointer<Sequencer> self(this);
    letPendingEventsRun();
    if (!self || stopped_ || messageUp_)
        return;
    if (!w_.ActiveMovie1->isOpen() && movieErrorSeen_ == 0 && ++startRetries_ < 50) {
        // Still settling after its open: start a little later.
        w_.Timer2->start(100);
        return;
    }
    startRetries_ = 0;
    w_.ActiveMovie1->StartPlayback();
    letPendingEventsRun();
}

PreloadRequest Sequencer::requestFor(const QString &path, int kind) const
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
    request.fullScreenPixels = w_.fullScreenClientSize();
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        request.dpi = primary->logicalDotsPerInch();
    return request;
}

QImage Sequencer::takePreparedPicture(QSize size)
{
    QImage prepared;
    if (preparedPicture_.size() == size)
        prepared = preparedPicture_;
    preparedPicture_ = QImage();
    return prepared;
}

void Sequencer::ShowPictureItem()
{
    if (itemKind_ == 2)
        w_.freeKitImage();
    state_.ScrollSetUpDone = 0;
    itemKind_ = 0;
    w_.SSCommand8->setEnabled(settings_.AutoStart != 0);
    setCaption();
    w_.ParkKitDisplay(ParkedTopShowing);
    w_.ActiveMovie1->hide();
    w_.Picture2->move(0, twipsToPixels(SurfaceTop, state_.TwipsPerPixelY));
    w_.HScroll1->setValue(0);
    w_.VScroll1->setValue(0);
    w_.Picture2->clearPicture();

    const PreloadRequest request = requestFor(state_.CurrentPath, 0);
    PreloadResult loaded = w_.preloader().take(request);
    if (!loaded.ok)
        loaded = preloadNow(request);
    if (!loaded.ok) {
        failurePath();
        return;
    }
    w_.Picture1->setPicture(loaded.ownPicture);
    w_.Picture1->resize(loaded.ownPicture.size());
    preparedPicture_ = loaded.shownPicture;
    w_.LayOutPicture();
    w_.Picture2->show();
    w_.SSPanel1->raise();
    if (settings_.AutoStart == 1)
        startImageTimer();
    w_.setDefaultCursor();
    itemSucceeded();
}

void Sequencer::ShowJpegItem()
{
    if (itemKind_ == 2)
        w_.freeKitImage();
    w_.ImgKitDisp1->move(0, twipsToPixels(KitDisplayTop, state_.TwipsPerPixelY));
    itemKind_ = 2;
    w_.SSCommand8->setEnabled(settings_.AutoStart != 0);
    setCaption();
    w_.ActiveMovie1->hide();
    w_.Picture2->move(0, twipsToPixels(SurfaceTop, state_.TwipsPerPixelY));
    state_.ScrollSetUpDone = 0;
    w_.HScroll1->setValue(0);
    w_.VScroll1->setValue(0);

    const PreloadRequest request = requestFor(state_.CurrentPath, 2);
    PreloadResult loaded = w_.preloader().take(request);
    if (!loaded.ok)
        loaded = preloadNow(request);
    if (!loaded.ok) {
        failurePath();
        return;
    }
    w_.ImgKitFile1Handle = w_.kit().adoptPrepared(std::move(loaded.jpeg));
    ImgKitInfo info;
    if (w_.kit().ImgKitImageInfo(w_.ImgKitFile1Handle, &info) != ImgKitStatus::Ok) {
        failurePath();
        return;
    }
    w_.setDefaultCursor();
    w_.LayOutJpeg(info.width, info.height);
    w_.Picture2->clearPicture();
    w_.Picture2->hide();
    w_.setDefaultCursor();
    QPointer<Sequencer> self(this);
    letPendingEventsRun();
    if (!self || stopped_)
        return;
    if (settings_.AutoStart == 1)
        startImageTimer();
    itemSucceeded();
}

void Sequencer::ShowMovieItem()
{
    state_.ScrollSetUpDone = 0;
    movieOpened_ = 0;
    movieErrorSeen_ = 0;
    movieErrorCode_ = 0;
    if (itemKind_ == 2) {
        w_.freeKitImage();
        w_.ParkKitDisplay(ParkedTopShowing);
    }
    // A picture's timer started by going back must not cut the movie short.
    stopTimer1();
    itemKind_ = 1;
    setCaption();
    w_.ActiveMovie1->moveTwips(0, SurfaceTop, state_.TwipsPerPixelX, state_.TwipsPerPixelY);
    w_.ActiveMovie1->show();
    w_.ParkKitDisplay(ParkedTopShowing);
    w_.Picture2->clearPicture();
    w_.Picture2->hide();
    waitingForOpen_ = true;
    // The open continues in onOpenCompleted or fails in onPlaybackError;
    // the component gives up on a file that neither opens nor fails.
    w_.ActiveMovie1->setSourcePath(state_.CurrentPath);
}

void Sequencer::continueMovieItem()
{
    waitingForOpen_ = false;
    MoviePlayer *movie = w_.ActiveMovie1;
    if (!movie->setWindowSizeMode(settings_.PlaySize) || !movie->setFullScreen(settings_.FullScreenPlay == 1)) {
        playSizeFailure();
        return;
    }
    QPointer<Sequencer> self(this);
    letPendingEventsRun();
    if (!self || stopped_)
        return;
    w_.FitToMovie();
    w_.setDefaultCursor();
    letPendingEventsRun();
    if (!self || stopped_)
        return;
    itemSucceeded();
}

void Sequencer::onOpenCompleted()
{
    if (stopped_ || messageUp_)
        return;
    movieOpened_ = 1;
    MoviePlayer *movie = w_.ActiveMovie1;
    if (state_.runMode == RunMode::CatalogBuild) {
        movie->setPositionSeconds(settings_.CatalogGrabSecond);
        return;
    }
    movie->setRangeEndSeconds(movie->LengthSeconds());
    startRetries_ = 0;
    if (settings_.AutoStart == 1)
        w_.Timer2->start(500);
    if (waitingForOpen_)
        continueMovieItem();
}

void Sequencer::onPlaybackError(qint16 code)
{
    movieErrorSeen_ = 1;
    movieErrorCode_ = code;
    if (waitingForOpen_ && code != MoviePlayer::PartialPlayback && !stopped_) {
        waitingForOpen_ = false;
        // After the component's own report: the handler returns first.
        QPointer<Sequencer> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && !self->stopped_)
                self->failurePath();
        });
    }
}

void Sequencer::onPlayStateChanged(int, int newState)
{
    if (stopped_ || stepping_ || messageUp_)
        return;
    MoviePlayer *movie = w_.ActiveMovie1;
    if (movieItemEnded(movie->PositionSeconds(), movie->LengthSeconds(), settings_.PlayCount) && newState == 0 &&
        movieOpened_) {
        if (state_.runMode == RunMode::SingleFile || state_.runMode == RunMode::CatalogItem) {
            closePlayer();
            return;
        }
        if (state_.runMode == RunMode::ListPlay)
            NextItem();
    }
    if (newState == 1 && playing_)
        setPlaying(false);
    else if (newState == 2 && !playing_)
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
        if (path.isEmpty() || kind == MediaKind::MovieItem || path == state_.CurrentPath)
            continue;
        requests << requestFor(path, kind == MediaKind::PictureItem ? 0 : 2);
    }
    w_.preloader().start(requests);
}

void Sequencer::haltItem()
{
    stopTimer1();
    w_.Timer2->stop();
    w_.Timer2->setInterval(0);
    MoviePlayer *movie = w_.ActiveMovie1;
    if (!movie->SourcePath().isEmpty()) {
        stepping_ = true;
        movie->StopPlayback();
        stepping_ = false;
    }
}

void Sequencer::ask(const QString &text, MsgIcon icon, MsgButtons buttons, std::function<void(MsgAnswer)> then)
{
    // Nothing of the item goes on while the message is up: its timers and
    // the movie component stay stopped until the answer.
    haltItem();
    messageUp_ = true;
    QPointer<Sequencer> self(this);
    openMessageBox(&w_, MessageBoxRequest{text, icon, buttons, pt::Title, 0}, this,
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
    w_.setDefaultCursor();
    haltItem();
    if (itemKind_ == 1 && !w_.ActiveMovie1->noticeText().isEmpty()) {
        // The component's own report of the file is in its display: let
        // the window show it.
        w_.FitToMovie();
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
    w_.setDefaultCursor();
    state_.PlaySizeRefused = 1;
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
    QMetaObject::invokeMethod(&w_, &QWidget::close, Qt::QueuedConnection);
}

} // namespace quorvid
