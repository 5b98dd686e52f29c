// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/CatalogBuilder.h"

#include "catalog/CatalogBuildRules.h"
#include "catalog/CatalogLog.h"
#include "catalog/CatalogRules.h"
#include "catalog/CatalogTexts.h"
#include "catalog/CatalogWindow.h"
#include "core/NativePath.h"
#include "core/NumberText.h"
#include "core/PixelBudget.h"
#include "core/Twips.h"
#include "imaging/PictureBox.h"
#include "imaging/StretchCopy.h"
#include "movie/MoviePlayer.h"
#include "platform/BusyPointer.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"
#include "playback/BuildView.h"
#include "playback/Preloader.h"
#include "settings/Settings.h"

#include <QPainter>

#include <algorithm>

namespace quorvid {

namespace {

// The player's placeholder for a file without a picture (a sound): a
// loudspeaker with its waves on dark grey.
QImage soundPlaceholder()
{
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(qRgb(48, 48, 56));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 220, 230));
    p.drawRect(62, 70, 26, 40);
    const QPointF cone[] = {{88, 70}, {124, 42}, {124, 138}, {88, 110}};
    p.drawPolygon(cone, 4);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(220, 220, 230), 6, Qt::SolidLine, Qt::RoundCap));
        const int r = 22 + 18 * i;
        // Qt counts arc angles in sixteenths of a degree, so each wave runs from -45 to +45
        // degrees, opening to the right. The radii are 22, 40 and 58 round the point (124, 90) at
        // the mouth of the cone.
        p.drawArc(QRectF(124 - r, 90 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    return image;
}

} // namespace

// A build is a chain of short steps with the event loop between them. nextFile picks the file; a
// still comes back through stillLoaded, a movie goes through openMovie, movieOpened, movieShown
// and grabMovie. Both leave the picture in shown_ and its text in details_, then share
// prepareCell, placeCell, paintCell and countCell, which leads back to nextFile. The movie
// connections last as long as the builder, so the two waiting flags decide whether a signal
// belongs to the step in hand.
CatalogBuilder::CatalogBuilder(BuildView &player, ProgramState &state, Settings &settings, CatalogSource source,
                               std::function<CatalogWindow *()> catalogWindow)
    : QObject(&player.window()), view_(player), player_(&player.window()), state_(state), settings_(settings),
      source_(std::move(source)), catalogWindow_(std::move(catalogWindow))
{
    frameWait_.setSingleShot(true);
    connect(&frameWait_, &QTimer::timeout, this, [this] {
        // The bound of the wait: the grab takes what is shown.
        if (waitingForFrame_)
            grabMovie();
    });
    MoviePlayer *movie = &player.movie();
    connect(movie, &MoviePlayer::OpenCompleted, this, [this] {
        if (waitingForOpen_)
            movieOpened();
    });
    // PartialPlayback does not end the wait: the movie may still report its open.
    connect(movie, &MoviePlayer::PlaybackError, this, [this](MoviePlayer::ErrorCode code) {
        if (waitingForOpen_ && code != MoviePlayer::PartialPlayback)
            movieFailed();
    });
    connect(movie, &MoviePlayer::positionShown, this, [this] {
        // Noted even when nobody waits yet. A frame that arrives while the window is being resized
        // is then found by movieShown, which would otherwise sit out the whole bound.
        frameAtPosition_ = true;
        if (waitingForFrame_)
            grabMovie();
    });
}

// A child of the player window: the player (and its preloader, which drops
// what is pending) may be half gone by now, so nothing of it is touched.
CatalogBuilder::~CatalogBuilder() = default;

// Has to be asked again after each wait, since the window may have closed or the run mode changed
// meanwhile. The player pointer is tested first.
bool CatalogBuilder::alive() const
{
    return player_ && state_.runMode == RunMode::CatalogBuild && state_.PlayerOpen == 1;
}

void CatalogBuilder::yieldThen(void (CatalogBuilder::*next)(), int delayMs)
{
    // With this object as the timer's context, a pending step is dropped when the builder is
    // destroyed. Even a delay of 0 returns to the event loop first, so painting and clicks get
    // their turn between steps.
    QTimer::singleShot(delayMs, this, [this, next] {
        if (alive())
            (this->*next)();
        else
            endRun();
    });
}

void CatalogBuilder::BuildCatalog()
{
    // The run mode must be set to CatalogBuild before the call, and a second call during a run
    // does nothing.
    if (state_.runMode != RunMode::CatalogBuild || running_ || !player_)
        return;
    running_ = true;
    showBusyPointer();
    const TwipsScale scale = state_.scale();
    view_.shownPicture().move(0, 0);
    view_.movie().moveTwips(0, 0, scale.x, scale.y);
    // An empty list gives -1, so the first nextFile goes straight to ending.
    last_ = int(source_.paths.size()) - 1;
    index_ = 0;
    yieldThen(&CatalogBuilder::nextFile);
}

// Expects index_ to stand on the file to do next; whoever finished the last one has moved it on. A
// click on the player is acted on only here, so a file once begun is not cut short by it.
void CatalogBuilder::nextFile()
{
    if (index_ > last_) {
        ending();
        return;
    }
    if (!interrupted_) {
        processFile();
        return;
    }
    // One question at a time: the catalog window's own stop question
    // decides for both.
    if (askingToStop_ || (window_ && window_->askingToStop())) {
        // Returns to the same file every 50 ms until no question is open. If the build is called
        // off in the meantime, yieldThen ends the run instead.
        yieldThen(&CatalogBuilder::nextFile, StopQuestionPollMs);
        return;
    }
    // The user clicked the player window: stop between two files?
    askingToStop_ = true;
    MessageBoxRequest request;
    request.text = catalogtexts::StopQuestion;
    request.title = catalogtexts::StopTitle;
    request.icon = MsgIcon::Question;
    request.buttons = MsgButtons::YesNo;
    // No step is scheduled while the box is open, so the answer alone carries the run on: each
    // branch must either end it or process a file.
    openMessageBox(player_, request, this, [this](MsgAnswer answer) {
        askingToStop_ = false;
        if (!alive()) {
            endRun();
            return;
        }
        if (answer == MsgAnswer::Yes) {
            ending();
            return;
        }
        // Cleared so the next file does not ask again. The file at index_ has not been touched
        // yet, so it is processed without moving the index.
        interrupted_ = false;
        processFile();
    });
}

// Serves both the file in hand and, as a pattern, the read-ahead, so both ask for the same scale,
// screen and thumbnail size.
PreloadRequest CatalogBuilder::requestFor(int index) const
{
    const ScreenMetrics screen = primaryScreenMetrics();
    PreloadRequest r;
    r.path = source_.paths.value(index);
    r.kind = mediaKindOf(r.path);
    r.twipsPerPixelX = state_.TwipsPerPixelX;
    r.twipsPerPixelY = state_.TwipsPerPixelY;
    r.screenPixels = QSize(screen.widthPixels, screen.heightPixels);
    r.fullScreenPixels = r.screenPixels;
    r.decodeFor = catalogThumbnailPixels(state_.TwipsPerPixelX, state_.TwipsPerPixelY);
    return r;
}

void CatalogBuilder::readAhead()
{
    // Every picture and JPEG after this file, once for the whole build (or
    // again when the screen has changed what they are decoded for): the
    // preloader goes through them in list order as far as memory allows.
    const PreloadRequest shape = requestFor(index_);
    PreloadRequest asked = readAheadShape_;
    // Path and kind differ from file to file; made equal here, they leave only the scale and the
    // sizes to decide whether the read-ahead must start again.
    asked.path = shape.path;
    asked.kind = shape.kind;
    if (readAheadStarted_ && asked.sameShowingAs(shape))
        return;
    readAheadStarted_ = true;
    readAheadShape_ = shape;
    QList<PreloadRequest> ahead;
    ahead.reserve(last_ - index_);
    for (int i = index_ + 1; i <= last_; ++i) {
        PreloadRequest request = shape;
        request.path = source_.paths[i];
        request.kind = mediaKindOf(request.path);
        // Movies are left out because openMovie hands them to the movie component, not to the
        // preloader.
        if (request.kind != MediaKind::MovieItem)
            ahead << request;
    }
    view_.preloader().start(ahead);
}

bool CatalogBuilder::showsInPlayer() const
{
    // The -1 tells the rule that no still has been shown in this run yet; a timer that was never
    // started has no usable elapsed time.
    return catalogShowsInPlayer(index_, last_, playerShowsStill_, lastShown_.isValid() ? lastShown_.elapsed() : -1);
}

void CatalogBuilder::processFile()
{
    state_.CurrentPath = source_.paths[index_];
    player_->setWindowTitle(catalogCaption(index_, source_.countText, state_.CurrentPath));
    kind_ = mediaKindOf(state_.CurrentPath);
    // The results of the previous file are cleared before anything can fail or wait. A
    // placeholder_ left set would make grabMovie take the loudspeaker for the next movie.
    placeholder_ = false;
    shown_ = QImage();
    details_.clear();
    if (kind_ == MediaKind::MovieItem) {
        openMovie();
        return;
    }
    // The picture may arrive after the builder is gone, so the callback holds a guarded pointer
    // and tests it before it touches any member.
    QPointer<CatalogBuilder> self(this);
    view_.preloader().take(requestFor(index_), [self](PreloadResult loaded) {
        if (!self)
            return;
        if (!self->alive()) {
            self->endRun();
            return;
        }
        self->stillLoaded(loaded);
    });
    // Comes after take so that the file in hand is asked for first.
    readAhead();
}

void CatalogBuilder::stillLoaded(const PreloadResult &loaded)
{
    const TwipsScale scale = state_.scale();
    const QImage &source = kind_ == MediaKind::PictureItem ? loaded.ownPicture : loaded.jpeg.image;
    // A result marked ok but without an image counts as a failure too, since there would be
    // nothing to paint in the cell.
    if (!loaded.ok || source.isNull()) {
        qCWarning(catalogLog).noquote() << "no thumbnail for" << shownPath(state_.CurrentPath) << "-"
                                        << (loaded.error.isEmpty() ? QStringLiteral("no picture") : loaded.error);
        fileFailed();
        return;
    }
    const ScreenMetrics screen = primaryScreenMetrics();
    const TwipsSize screenTwips{screen.widthTwips(), screen.heightTwips()};
    const QSize thumbnail = catalogThumbnailPixels(scale.x, scale.y);
    TwipsSize surface;
    TwipsSize window;
    // Stays true for a JPEG, which therefore never takes the unscaled branch below; only a picture
    // whose window fits the screen clears it.
    bool scaled = true;
    QSize own;
    if (kind_ == MediaKind::PictureItem) {
        own = loaded.ownPicture.size();
        const BuildPictureFit fit =
            buildPictureFit({scale.toTwipsX(own.width()), scale.toTwipsY(own.height())}, screenTwips,
                            {FrameAllowanceWidth, FrameAllowanceHeight});
        surface = fit.surface;
        window = fit.window;
        scaled = fit.scaled;
        // Stretched to the thumbnail on the worker, rows and columns dropped.
        shown_ = loaded.shownPicture;
    } else {
        // Window and details go by the file's own size, not by that of the decoded image, because
        // the request asks for decoding towards the thumbnail size and the two may differ.
        own = loaded.jpeg.ownSize;
        const BuildJpegFit fit = buildJpegFit(own, scale.x, scale.y, screenTwips);
        surface = fit.display;
        window = fit.window;
        shown_ = stretchedCopy(source, thumbnail);
    }
    details_ = pictureDetailsText(own.width(), own.height());
    if (!showsInPlayer()) {
        // The window goes on showing an earlier file; the caption names
        // this one.
        yieldThen(&CatalogBuilder::prepareCell);
        return;
    }
    // Restarting the timer and setting the flag feed showsInPlayer for the files that follow.
    lastShown_.start();
    playerShowsStill_ = true;
    // At least one pixel each way: buildPictureFit can return a surface of 0, and stretching to
    // that would give an empty image.
    const QSize surfacePixels(std::max(1, scale.toPixelsX(surface.width)),
                              std::max(1, scale.toPixelsY(surface.height)));
    // A picture is stretched as the player stretches it; the JPEG display
    // draws its image smoothly at its own size.
    const QImage picture = !scaled                              ? loaded.ownPicture
                           : kind_ == MediaKind::PictureItem ? stretchedCopy(loaded.ownPicture, surfacePixels)
                                                               : source.scaled(surfacePixels, Qt::IgnoreAspectRatio,
                                                                               Qt::SmoothTransformation);
    view_.parkKitDisplay(ParkedTopShowing);
    view_.movie().hide();
    view_.placeholder().hide();
    PictureBox &shown = view_.shownPicture();
    setTwipsGeometry(&shown, {0, 0, surface.width, surface.height}, scale);
    shown.setPicture(picture);
    shown.show();
    view_.resizeWindow(window.width, window.height);
    yieldThen(&CatalogBuilder::prepareCell);
}

void CatalogBuilder::openMovie()
{
    playerShowsStill_ = false;
    MoviePlayer *movie = &view_.movie();
    // Both flags are set before setSourcePath, so a report that comes during that call is not
    // missed and a frame of the previous movie is not taken for one of this movie.
    frameAtPosition_ = false;
    waitingForOpen_ = true;
    movie->moveTwips(0, 0, state_.TwipsPerPixelX, state_.TwipsPerPixelY);
    movie->show();
    view_.placeholder().hide();
    view_.parkKitDisplay(ParkedTopShowing);
    view_.shownPicture().clearPicture();
    view_.shownPicture().hide();
    // The component reports the open (its own time limit included) or
    // the failure; the player's reaction to the open seeks exactly to
    // CatalogGrabSecond.
    movie->setSourcePath(state_.CurrentPath);
}

// False without a window. While true it makes prepareCell place the window on the screen and
// paintCell bring it up.
bool CatalogBuilder::firstCellOfCatalog() const
{
    return window_ && window_->cellCount() == 0 && window_->currentSheet() == 0;
}

void CatalogBuilder::movieFailed()
{
    // Cleared at once, so a second error from the same movie cannot list the file twice or move
    // the index on twice.
    waitingForOpen_ = false;
    // The movie room has logged the cause.
    qCDebug(catalogLog).noquote() << "no thumbnail for the movie" << shownPath(state_.CurrentPath);
    // After the component's own handlers: the report returns first.
    yieldThen(&CatalogBuilder::fileFailed);
}

void CatalogBuilder::movieOpened()
{
    waitingForOpen_ = false;
    MoviePlayer *movie = &view_.movie();
    const TwipsScale scale = state_.scale();
    details_ = lengthDetailsText(movie->LengthSeconds());
    TwipsSize around;
    // A height of 0 means there is no picture, as with a sound, and the placeholder gives the
    // size. A movie shown at 4800 by 3600 twips gets a window of 4880 by 3960.
    if (movie->PictureHeight() != 0) {
        around = buildWindowAround({scale.toTwipsX(movie->width()), scale.toTwipsY(movie->height())});
    } else {
        showPlaceholder();
        around = buildWindowAround(
            {scale.toTwipsX(view_.placeholder().width()), scale.toTwipsY(view_.placeholder().height())});
    }
    view_.resizeWindow(around.width, around.height);
    yieldThen(&CatalogBuilder::movieShown);
}

void CatalogBuilder::movieShown()
{
    // A sound draws no frame: nothing to wait for.
    const int bound = catalogDrawWaitMs(state_.CurrentPath, settings_.CatalogDrawWait);
    // The grab follows at once for a placeholder, for a bound of 0 or less, and when positionShown
    // has already come.
    if (placeholder_ || bound <= 0 || frameAtPosition_) {
        grabMovie();
        return;
    }
    // From here either positionShown or the timer leads to grabMovie, whichever is first.
    waitingForFrame_ = true;
    frameWait_.start(bound);
}

void CatalogBuilder::grabMovie()
{
    // Flag and timer are both put out before anything else, so the later of the two events cannot
    // grab a second time and make two cells of one movie.
    waitingForFrame_ = false;
    frameWait_.stop();
    // Checked here because this step is also entered straight from a signal or the timer, without
    // the check in yieldThen.
    if (!alive()) {
        endRun();
        return;
    }
    MoviePlayer &movie = view_.movie();
    shown_ = placeholder_ ? view_.placeholder().picture() : movie.grab(movie.pictureRect()).toImage();
    prepareCell();
}

void CatalogBuilder::showPlaceholder()
{
    PictureBox &box = view_.placeholder();
    // The loudspeaker is drawn once and stays in the box for later sounds.
    if (box.picture().isNull())
        box.setPicture(soundPlaceholder());
    const QSize size = box.picture().size();
    // The box needs its size now, as movieOpened reads it next to size the window.
    box.setGeometry(QRect(QPoint(0, 0), size));
    box.show();
    box.raise();
    placeholder_ = true;
}

void CatalogBuilder::prepareCell()
{
    // The window is asked for only when a cell is due, so a run in which no file can be read never
    // calls catalogWindow_.
    if (!window_) {
        window_ = catalogWindow_();
        // The catalog this build adds to may end on a full sheet.
        if (window_)
            sheetJustStarted_ = catalogRunStartsOnFreshSheet(window_->cellCount());
    }
    if (!window_) {
        // Without a window the file is passed over, but it is not listed as unreadable.
        ++index_;
        yieldThen(&CatalogBuilder::nextFile);
        return;
    }
    // A new catalog's window goes to the right edge of the screen.
    if (firstCellOfCatalog())
        window_->placeOnScreen();
    window_->prepareCell(state_.CurrentPath, details_);
    yieldThen(&CatalogBuilder::placeCell);
}

void CatalogBuilder::placeCell()
{
    if (window_)
        window_->placeCell(sheetJustStarted_);
    yieldThen(&CatalogBuilder::paintCell);
}

void CatalogBuilder::paintCell()
{
    // The window may have gone since the last step. countCell copes with that and moves on to the
    // next file.
    if (!window_) {
        countCell();
        return;
    }
    player_->raise();
    // The placeholder can go now, since shown_ already holds its picture.
    if (placeholder_)
        view_.placeholder().hide();
    window_->paintThumbnail(shown_);
    if (firstCellOfCatalog()) {
        // The first thumbnail of a new catalog: the window comes up, the
        // player keeps the focus.
        window_->show();
        player_->activateWindow();
    }
    yieldThen(&CatalogBuilder::countCell);
}

void CatalogBuilder::countCell()
{
    // The window's countCell both counts the cell and tells whether the sheet is now full, so it
    // must be called exactly once per cell.
    const bool sheetFull = window_ && window_->countCell();
    sheetJustStarted_ = false;
    if (window_)
        emit cellMade(window_->cellCount());
    if (sheetFull) {
        // On this path index_ is left alone; sheetStarted moves it on once the new sheet stands.
        startNewSheet();
        return;
    }
    ++index_;
    // Called directly, without going back to the event loop. The stack does not grow over a long
    // list, because paintCell and the other steps on the way have yielded.
    nextFile();
}

void CatalogBuilder::startNewSheet()
{
    const TwipsSize outer = view_.windowSize();
    const TwipsSize least = newSheetPlayerSize(outer);
    // The resize has to come before clientSize is read, or the notice would be centred in the old
    // window.
    if (least.width != outer.width || least.height != outer.height)
        view_.resizeWindow(least.width, least.height);
    const TwipsScale scale = state_.scale();
    const TwipsSize inner = view_.clientSize();
    QWidget &notice = view_.swapNotice();
    const double panelWidth = scale.toTwipsX(notice.width());
    const double panelHeight = scale.toTwipsY(notice.height());
    // Centred in twips, then turned into pixels: a notice of 3000 by 1000 in an inner area of 6000
    // by 4000 goes to 1500, 1500.
    notice.move(scale.toPixels(TwipsPoint{(inner.width - panelWidth) / 2, (inner.height - panelHeight) / 2}));
    notice.show();
    notice.raise();
    // Yielding first lets the notice be painted before the work on the new sheet begins.
    yieldThen(&CatalogBuilder::sheetStarted);
}

void CatalogBuilder::sheetStarted()
{
    if (window_)
        window_->startNewSheet();
    view_.swapNotice().hide();
    // Tells the next placeCell that it begins a sheet. A file that fails in between leaves the
    // flag set for the first one that succeeds.
    sheetJustStarted_ = true;
    ++index_;
    yieldThen(&CatalogBuilder::nextFile);
}

// The view's list is what the user sees; failed_ decides in ending how the build closes. No cell
// is made or counted for the file.
void CatalogBuilder::fileFailed()
{
    view_.listUnreadable(state_.CurrentPath);
    failed_ << state_.CurrentPath;
    ++index_;
    yieldThen(&CatalogBuilder::nextFile);
}

void CatalogBuilder::ending()
{
    showNormalPointer();
    // Cleared before the signal goes out, so a late endRun returns at once and finished is not
    // emitted twice.
    running_ = false;
    // After a stop the read-ahead may still have files to go. It is cancelled before the freed
    // memory is handed back.
    view_.preloader().cancel();
    // What the read-ahead's workers freed stays with their allocators;
    // after thousands of files it goes back to the system here.
    giveFreedMemoryBack();
    if (!failed_.isEmpty()) {
        // With unreadable files the panel is shown and endCatalogBuild is not called from here.
        view_.showUnreadableFiles(FailedFilesWindowWidth, FailedFilesWindowHeight);
        emit finished();
        return;
    }
    emit finished();
    // Stays last, so no member is used after the view has ended the build.
    view_.endCatalogBuild();
}

void CatalogBuilder::setInterrupted(bool interrupted)
{
    // Only sets the flag; nextFile looks at it before the next file.
    interrupted_ = interrupted;
}

// The way out when the player or the run mode has gone. It uses nothing of view_, which may no
// longer be usable, and clearing both waits makes late movie signals harmless.
void CatalogBuilder::endRun()
{
    if (!running_)
        return;
    running_ = false;
    waitingForOpen_ = waitingForFrame_ = false;
    frameWait_.stop();
    showNormalPointer();
    emit finished();
}

} // namespace quorvid
