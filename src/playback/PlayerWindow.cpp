// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlayerWindow.h"

#include "core/Twips.h"
#include "platform/Accessibility.h"
#include "platform/BusyPointer.h"
#include "platform/CommandButton.h"
#include "platform/Fonts.h"
#include "platform/KeyPreview.h"
#include "imaging/ImgKitDisp.h"
#include "movie/MoviePlayer.h"
#include "platform/PendingEvents.h"
#include "imaging/PictureBox.h"
#include "imaging/SelectionBand.h"
#include "platform/Screen.h"
#include "imaging/StretchCopy.h"
#include "platform/WindowPlacement.h"
#include "playback/PlayerFaces.h"
#include "playback/PlayerTexts.h"
#include "playback/Preloader.h"
#include "playback/ScreenSaverControl.h"
#include "playback/Sequencer.h"
#include "playback/SequencerRules.h"
#include "settings/Settings.h"
#include "platform/StandardIcons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace quorvid {

namespace pt = playertexts;

// The movie component as the sequencer sees it; its reports go to the
// sequencer, each with the load it belongs to. The component emits on the
// UI thread, where the sequencer lives, so each report arrives while the
// component still holds the load it speaks of (the stop told as a new
// file is set is the file left's).
class MovieAdapter final : public MovieControl {
public:
    // Keeps a reference only. The player is a child of the window, and children are deleted after
    // the window's members, so it outlives this adapter.
    explicit MovieAdapter(MoviePlayer &movie)
        : movie_(movie)
    {
    }
    // Call it once for a sequencer, since a second call would deliver each report twice. The
    // sequencer is the context of every connection, so destroying it cuts the lambdas off before
    // the references they hold go stale.
    void connectTo(Sequencer &sequencer)
    {
        QObject::connect(&movie_, &MoviePlayer::OpenCompleted, &sequencer, &Sequencer::movieOpened);
        // The load number is read while the signal is being delivered, not kept from open(), so a
        // late report carries the number of the load that the component holds at that moment.
        QObject::connect(&movie_, &MoviePlayer::PlayStateChanged, &sequencer,
                         [this, &sequencer](MoviePlayState, MoviePlayState newState) {
                             sequencer.moviePlayStateChanged(movie_.loadNumber(), newState);
                         });
        // Only the partial playback code is told apart; every other error arrives as false.
        QObject::connect(&movie_, &MoviePlayer::PlaybackError, &sequencer,
                         [this, &sequencer](MoviePlayer::ErrorCode code) {
                             sequencer.movieFailed(movie_.loadNumber(), code == MoviePlayer::PartialPlayback);
                         });
        QObject::connect(&movie_, &MoviePlayer::Clicked, &sequencer, &Sequencer::movieClicked);
    }
    QString sourcePath() const override { return movie_.SourcePath(); }
    // The number is read after the path is set, because setting the path is what begins the new
    // load.
    quint64 open(const QString &path) override
    {
        movie_.setSourcePath(path);
        return movie_.loadNumber();
    }
    bool isOpen() const override { return movie_.isOpen(); }
    void start() override { movie_.StartPlayback(); }
    void pause() override { movie_.PausePlayback(); }
    void stop() override { movie_.StopPlayback(); }
    // A refused play size ends the test at once and leaves the full-screen setting untouched. If
    // only the full-screen setting is refused, the new play size stays applied although the result
    // is false.
    bool applyPlaySize(int playSize, bool fullScreen) override
    {
        return movie_.setWindowSizeMode(playSize) && movie_.setFullScreen(fullScreen);
    }
    bool hasNotice() const override { return !movie_.noticeText().isEmpty(); }
    double positionSeconds() const override { return movie_.PositionSeconds(); }
    double lengthSeconds() const override { return movie_.LengthSeconds(); }
    void setPositionSeconds(double seconds) override { movie_.setPositionSeconds(seconds); }
    void setRangeEndSeconds(double seconds) override { movie_.setRangeEndSeconds(seconds); }

private:
    MoviePlayer &movie_;
};

// The context's state and settings are dereferenced at once and must not be null. The screen saver
// control may be null, which load and unload test for, and without a shared memory the window uses
// its own.
PlayerWindow::PlayerWindow(const PlayerContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint)
    , state_(*context.state)
    , settings_(*context.settings)
    , screenSaver_(context.screenSaver)
    , registeredCount_(context.registeredCount)
    , memory_(context.memory ? *context.memory : ownMemory_)
{
    setObjectName(QStringLiteral("Form1"));
    reportAsWindow(this);
    // Closing deletes the window, through deleteWhenSafe (closeEvent).
    buildControls();
    // Key preview: the step keys step the list whatever control has the
    // focus, and Ctrl+C copies as the copy button does.
    new KeyPreview(this, [this](const QKeyEvent &key) {
        // Copy is tested before the run mode, so it works in every mode, while the page keys below
        // step only in list play. That matches load, which disables the step buttons for single
        // items.
        if (key.matches(QKeySequence::Copy)) {
            clickIfReachable(SSCommand4);
            return true;
        }
        if (state_.runMode != RunMode::ListPlay)
            return false;
        if (isPlainKey(key, Qt::Key_PageDown)) {
            sequencer_->NextItem();
            return true;
        }
        if (isPlainKey(key, Qt::Key_PageUp)) {
            sequencer_->PreviousItem();
            return true;
        }
        return false;
    });
    // The order matters from here. The sequencer takes this window, the movie adapter and the
    // preloader by reference, so the controls and both helpers must exist first; the reports are
    // connected next.
    preloader_ = std::make_unique<Preloader>();
    movie_ = std::make_unique<MovieAdapter>(*ActiveMovie1);
    sequencer_ = std::make_unique<Sequencer>(static_cast<PlayerView &>(*this), *movie_, *preloader_, state_, settings_, registeredCount_);
    movie_->connectTo(*sequencer_);
    connect(sequencer_.get(), &Sequencer::buildInterrupted, this, &PlayerWindow::buildInterrupted);
    connect(sequencer_.get(), &Sequencer::playSizeRefused, this, [this] { playSizeRefused_ = true; });
    captureFace_ = std::make_unique<CaptureFace>(*this);
    buildFace_ = std::make_unique<BuildFace>(*this);
    // Last, because load already calls the sequencer and sets up controls.
    load();
}

PlayerWindow::~PlayerWindow()
{
    // A window destroyed without having been closed is unloaded here. This must come before the
    // reset below, since unload still stops and questions the sequencer.
    if (!unloaded_)
        unload();
    // The sequencer goes before the controls it drives.
    sequencer_.reset();
}

void PlayerWindow::buildControls()
{
    const TwipsScale scale = state_.scale();
    const TwipsPlacer place(scale);

    // The work pictures and surfaces first, so the toolbar and panels lie
    // over them.
    Picture1 = named<PictureBox>("Picture1", this);
    Picture1->hide();
    Picture2 = named<PictureBox>("Picture2", this);
    Picture2->setAccessibleName(pt::PictureName);
    Picture2->hide();
    Picture3 = named<PictureBox>("Picture3", this);
    Picture3->hide();
    Picture4 = named<PictureBox>("Picture4", this);
    Picture4->hide();
    // The selection band is drawn by the snapshot it lies on.
    Shape1 = Picture4->band();
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Picture5 = named<PictureBox>("Picture5", this);
    Picture5->hide();
    Picture6 = named<PictureBox>("Picture6", this);
    Picture6->hide();
    Picture7 = named<PictureBox>("Picture7", this);
    Picture7->hide();

    ActiveMovie1 = named<MoviePlayer>("ActiveMovie1", this);
    ActiveMovie1->setTwipsGeometry(0, SurfaceTop, MovieDesignWidth, MovieDesignHeight, scale.x, scale.y);
    ActiveMovie1->hide();
    ImgKitDisp1 = named<ImgKitDisp>("ImgKitDisp1", kit_, this);
    ImgKitDisp1->setAccessibleName(pt::PictureName);

    HScroll1 = named<QScrollBar>("HScroll1", Qt::Horizontal, this);
    VScroll1 = named<QScrollBar>("VScroll1", Qt::Vertical, this);
    for (QScrollBar *bar : {HScroll1, VScroll1}) {
        // Bar values are twips, as followScrollBar converts them to pixels. The maximum depends on
        // the item and is set in onResized.
        bar->setMinimum(0);
        bar->setSingleStep(PictureScrollStep);
        bar->setPageStep(PictureScrollPage);
        bar->hide();
    }
    HScroll1->setAccessibleName(pt::HScrollName);
    VScroll1->setAccessibleName(pt::VScrollName);

    SSPanel4 = named<QFrame>("SSPanel4", this);
    SSPanel4->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SSPanel4->setAutoFillBackground(true);
    // Rectangles are left, top, width and height in twips. At 15 twips to the pixel this one
    // becomes 40, 4, 297 and 37 pixels.
    place(SSPanel4, {600, 60, 4455, 555});
    SSCommand10 = new CommandButton(pt::Release, QIcon(), SSPanel4);
    SSCommand10->setObjectName(QStringLiteral("SSCommand10"));
    place(SSCommand10, {0, 0, 550, 555});
    Label3 = named<QLabel>("Label3", pt::Marking, SSPanel4);
    Label3->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Yellow text and border, on a ground dark enough to read them by
    // (a contrast of about 10:1; on the panels' light grey it is 1.1:1).
    QPalette yellow = Label3->palette();
    yellow.setColor(QPalette::WindowText, QColor(255, 255, 0));
    yellow.setColor(QPalette::Window, QColor(64, 64, 64));
    Label3->setAutoFillBackground(true);
    Label3->setPalette(yellow);
    place(Label3, {600, 150, 1095, 225});
    // The whole text inside its box: the font gives way, not the box.
    Label3->setFont(fontFittingWidth(Label3->font(), pt::Marking, Label3->contentsRect().width()));
    Label4 = named<QLabel>("Label4", pt::NoSize, SSPanel4);
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setFont(programFont(FontPGothic, 12));
    place(Label4, {1800, 150, 1575, 255});
    Combo1 = named<QComboBox>("Combo1", SSPanel4);
    // Each entry carries its scale constant as data, which is what CaptureFace::readoutUnit
    // returns. The first entry is the one load selects.
    Combo1->addItem(pt::UnitMillimetre, ScaleMillimetres);
    Combo1->addItem(pt::UnitDot, ScalePixels);
    Combo1->addItem(pt::UnitInch, ScaleInches);
    Combo1->addItem(pt::UnitCentimetre, ScaleCentimetres);
    nameForScreenReaders(Combo1, pt::UnitListName);
    place(Combo1, {3480, 120, 855, 300});

    SSPanel1 = named<QFrame>("SSPanel1", this);
    SSPanel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SSPanel1->setAutoFillBackground(true);
    SSPanel1->setFont(programFont(FontPGothic, 9));
    SSPanel4->setFont(programFont(FontPGothic, 9));
    place(SSPanel1, {0, 0, 5070, ToolbarHeight});
    // One row for each toolbar button. The address of the member pointer lets the loop below store
    // the button it makes, so a row missing here leaves that member unset for the connections
    // further down.
    struct ButtonDef {
        CommandButton **member;
        const char *name;
        QString caption;
        QStyle::StandardPixmap icon;
        TwipsRect rect;
    };
    const ButtonDef buttons[] = {
        {&SSCommand1, "SSCommand1", pt::Close, QStyle::SP_DialogCloseButton, {60, 60, 555, 555}},
        {&SSCommand2, "SSCommand2", pt::Up, QStyle::SP_MediaSkipForward, {600, 60, 550, 555}},
        {&SSCommand3, "SSCommand3", pt::Down, QStyle::SP_MediaSkipBackward, {1150, 60, 555, 555}},
        {&SSCommand8, "SSCommand8", pt::Stop, QStyle::SP_MediaPause, {1700, 60, 550, 555}},
        {&SSCommand11, "SSCommand11", QString(), QStyle::SP_TitleBarMaxButton, {2250, 60, 550, 555}},
        {&SSCommand4, "SSCommand4", pt::Copy, QStyle::SP_FileDialogContentsView, {2800, 60, 550, 555}},
        {&SSCommand5, "SSCommand5", pt::Cut, QStyle::SP_FileDialogNewFolder, {3350, 60, 550, 555}},
        {&SSCommand6, "SSCommand6", pt::Print, QStyle::SP_DialogSaveButton, {3900, 60, 555, 555}},
        {&SSCommand7, "SSCommand7", pt::Settings, QStyle::SP_FileDialogDetailedView, {4440, 60, 555, 555}},
    };
    // The row's icon is used only where there is no caption; the captioned buttons are given an
    // empty icon.
    for (const ButtonDef &def : buttons) {
        auto *button = new CommandButton(def.caption, def.caption.isEmpty() ? standardIcon(def.icon) : QIcon(),
                                         SSPanel1);
        button->setObjectName(QLatin1String(def.name));
        place(button, def.rect);
        *def.member = button;
    }
    SSCommand11->setAccessibleName(pt::FullScreen);
    SSCommand11->setToolTip(pt::FullScreen);
    // The small toggles overlap the command buttons, so each is raised to stay visible and
    // clickable. The first spans 3250 to 3430, across the edge at 3350 where the copy button ends
    // and the cut button begins. They must be made after the command buttons for that to hold.
    const auto ribbon = [&](const char *name, const QString &accessible, const TwipsRect &rect) {
        auto *button = named<QToolButton>(name, SSPanel1);
        button->setCheckable(true);
        button->setAccessibleName(accessible);
        button->setToolTip(accessible);
        place(button, rect);
        button->raise();
        return button;
    };
    SSRibbon1 = ribbon("SSRibbon1", pt::CutRangeRibbon, {3250, 60, 180, 195});
    SSRibbon2 = ribbon("SSRibbon2", pt::PrintRangeRibbon, {3900, 60, 180, 195});

    // The range panel lies under the toolbar until range mode raises it.
    reachRangeTools(false);

    SSPanel3 = named<QFrame>("SSPanel3", this);
    SSPanel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SSPanel3->setAutoFillBackground(true);
    place(SSPanel3, {120, 2520, 4575, 3135});
    Label2 = named<QLabel>("Label2", pt::Unreadable, SSPanel3);
    Label2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label2->setAutoFillBackground(true);
    Label2->setPalette(yellow);
    place(Label2, {120, 120, 4335, 300});
    List1 = named<QListWidget>("List1", SSPanel3);
    List1->setAccessibleName(pt::Unreadable.trimmed());
    place(List1, {120, 480, 4335, 2040});
    SSCommand9 = new CommandButton(pt::Confirm, QIcon(), SSPanel3);
    SSCommand9->setObjectName(QStringLiteral("SSCommand9"));
    place(SSCommand9, {1200, 2580, 2175, 435});
    SSPanel3->hide();

    SSPanel2 = named<QFrame>("SSPanel2", this);
    SSPanel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SSPanel2->setAutoFillBackground(true);
    place(SSPanel2, {0, 1920, 3375, 705});
    auto *swapNotice = new QLabel(pt::MakingSwapFile, SSPanel2);
    swapNotice->setWordWrap(true);
    // The label has no layout to follow its panel, so its place is worked out once, after the
    // panel has its size, with a margin of 4 pixels on each side.
    swapNotice->setGeometry(SSPanel2->rect().adjusted(4, 4, -4, -4));
    SSPanel2->hide();

    Timer1 = named<QTimer>("Timer1", this);
    // Repeats until it is stopped. The sequencer reaches this timer and Timer2 through the
    // PlayerView interface.
    Timer1->setSingleShot(false);
    Timer2 = named<QTimer>("Timer2", this);

    // A movie is stopped while it is still the current item, before close() starts the unloading.
    connect(SSCommand1, &QAbstractButton::clicked, this, [this] {
        if (sequencer_->itemKind() == MediaKind::MovieItem)
            ActiveMovie1->StopPlayback();
        close();
    });
    connect(SSCommand2, &QAbstractButton::clicked, this, [this] { sequencer_->NextItem(); });
    connect(SSCommand3, &QAbstractButton::clicked, this, [this] { sequencer_->PreviousItem(); });
    connect(SSCommand8, &QAbstractButton::clicked, this, [this] { sequencer_->TogglePlay(); });
    connect(SSCommand11, &QAbstractButton::clicked, this, &PlayerWindow::enterFullScreen);
    connect(SSCommand4, &QAbstractButton::clicked, this, &PlayerWindow::copyRequested);
    connect(SSCommand5, &QAbstractButton::clicked, this, &PlayerWindow::cutRequested);
    connect(SSCommand6, &QAbstractButton::clicked, this, &PlayerWindow::printRequested);
    connect(SSCommand7, &QAbstractButton::clicked, this, &PlayerWindow::onSettingsButton);
    // Takes effect in the settings at once. It also fires when load checks the ribbon from the
    // settings, which only writes back the value 1 that was read.
    connect(SSRibbon1, &QToolButton::toggled, this, [this](bool on) { settings_.CutRange = on ? 1 : 0; });
    connect(SSRibbon2, &QToolButton::toggled, this, [this](bool on) { settings_.PrintRange = on ? 1 : 0; });
    connect(SSCommand9, &QAbstractButton::clicked, this, &PlayerWindow::endCatalogBuild);
    connect(Picture2, &PictureBox::clicked, this, [this] { onSurfaceClicked(false); });
    // The placeholder answers clicks only during a catalog build; in the other modes they do
    // nothing, unlike those on Picture2.
    connect(Picture7, &PictureBox::clicked, this, [this] {
        if (state_.runMode == RunMode::CatalogBuild)
            emit buildInterrupted();
    });
    connect(ImgKitDisp1, &ImgKitDisp::clicked, this, [this] { onSurfaceClicked(true); });
    connect(HScroll1, &QScrollBar::valueChanged, this,
            [this](int value) { followScrollBar(Qt::Horizontal, value); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int value) { followScrollBar(Qt::Vertical, value); });
}

// Keyboard reach is given to the range panel and withdrawn from the toolbar controls in the
// panel's rectangle, or the other way round, so the two calls must always take opposite values.
void PlayerWindow::reachRangeTools(bool reach)
{
    setTabReach(SSPanel4, reach);
    setTabReach(SSPanel1, !reach, SSPanel4->geometry());
    // The focus moves only when the tools are opened and their button can be seen. The call made
    // while the controls are being built therefore leaves the focus alone.
    if (reach && SSCommand10->isVisible())
        SSCommand10->setFocus(Qt::OtherFocusReason);
}

// Names the widget that scrolling moves and tools work on. A movie has none, so callers must allow
// for null.
QWidget *PlayerWindow::shownSurface() const
{
    switch (sequencer_->itemKind()) {
    case MediaKind::PictureItem:
        return Picture2;
    case MediaKind::JpegItem:
        return ImgKitDisp1;
    case MediaKind::MovieItem:
        break;
    }
    return nullptr;
}

void PlayerWindow::followScrollBar(Qt::Orientation orientation, int value)
{
    // The horizontal bar keeps the surface's top (the kit display's lies
    // above the picture's); the vertical one counts from the picture's top.
    QWidget *surface = shownSurface();
    if (!surface)
        return;
    // Scrolling moves the whole surface against the bar. At 15 twips to the pixel a horizontal
    // value of 300 puts its left edge at -20 pixels, and a vertical value of 150 puts its top 10
    // pixels above SurfaceTop.
    if (orientation == Qt::Horizontal)
        surface->move(-state_.scale().toPixelsX(value), surface->y());
    else
        surface->move(surface->x(), state_.scale().toPixelsY(SurfaceTop - value));
}

// ---------------------------------------------------------------- geometry

TwipsSize PlayerWindow::innerSize() const
{
    // Sizes come from outer_, which setOuterSize writes, whereas outerLeft and outerTop measure
    // the window itself.
    return outer_.inner();
}

TwipsSize PlayerWindow::outerSize() const
{
    return outer_.outer();
}

double PlayerWindow::outerLeft() const
{
    return outerTwipsGeometry(this, state_.scale()).left;
}

double PlayerWindow::outerTop() const
{
    return outerTwipsGeometry(this, state_.scale()).top;
}

void PlayerWindow::setOuterSize(double width, double height)
{
    // A fixed border: the user cannot drag the window's size.
    outer_.set(width, height);
}

void PlayerWindow::moveOuter(double left, double top)
{
    moveOuterTwips(this, left, top, state_.scale());
}

// ---------------------------------------------------------- image display

namespace {
// Always the primary screen, even if the window stands on another one.
TwipsSize screenTwips()
{
    const ScreenMetrics screen = primaryScreenMetrics();
    return {screen.widthTwips(), screen.heightTwips()};
}
} // namespace

// The item's own size goes in as twips, for example 640 by 480 pixels as 9600 by 7200 at 15 twips
// to the pixel. The play size setting and the screen then decide the size shown.
TwipsSize PlayerWindow::shownSizeFor(int pixelWidth, int pixelHeight) const
{
    const TwipsSize own{state_.scale().toTwipsX(pixelWidth),
                        state_.scale().toTwipsY(pixelHeight)};
    return playSizeFor(settings_.PlaySize, own, screenTwips());
}

// Works in pixels, not twips. Both the sequencer and coverScreen take the size from here, so a
// picture decoded for the full screen can match the surface exactly.
QSize PlayerWindow::fullScreenClientSize() const
{
    const ScreenMetrics screen = primaryScreenMetrics();
    const QMargins margins = countedFrameMargins(this);
    const FrameMargins frame{margins.left(), margins.top(), margins.right(), margins.bottom()};
    const PixelSize client = fullScreenClientPixels({screen.widthPixels, screen.heightPixels}, frame);
    return {client.width, client.height};
}

TwipsSize PlayerWindow::coverScreen()
{
    // The whole screen less the frame the window system really draws; the
    // allowance the play sizes count would leave strips at the edges.
    quorvid::coverScreen(this, fullScreenClientSize());
    // Read only after the window has been resized, as callers lay their surface out to this
    // result.
    return innerSize();
}

// Fills Picture2 at its present size, so its geometry must be set before the call. The full decode
// in Picture1 stays the source for each later stretch, which keeps repeated size changes from
// losing quality. Without a source or with an empty surface nothing is drawn, and the prepared
// picture is kept.
void PlayerWindow::drawPicture()
{
    const QImage &source = Picture1->picture();
    if (source.isNull() || Picture2->width() <= 0 || Picture2->height() <= 0)
        return;
    // The decode made for this size is used once; any other size is
    // stretched here.
    const QImage prepared = std::exchange(preparedPicture_, QImage());
    // A prepared picture of 800 by 600 is used as it is on a surface of 800 by 600. If the surface
    // has another size it is dropped and the source is stretched. An empty one has no size and so
    // never matches, because the surface was found to be larger than zero.
    if (prepared.size() == Picture2->size()) {
        Picture2->setPicture(prepared);
        return;
    }
    Picture2->setPicture(stretchedCopy(source, Picture2->size(), rasterOpFromSetting(settings_.CaptureRasterOp)));
}

// Sets the window and the surface first and draws last. It serves both a newly decoded item and
// the return from the settings dialog.
void PlayerWindow::LayOutPicture()
{
    const TwipsScale scale = state_.scale();
    if (settings_.FullScreenPlay == 0) {
        placePictureAtPlaySize();
    } else {
        // Set before the window is resized, because onResized passes this flag to the layout
        // rules.
        memory_.fullScreenView = true;
        const TwipsSize inner = coverScreen();
        setTwipsGeometry(Picture2, {0, 0, inner.width, inner.height}, scale);
        SSPanel1->raise();
    }
    drawPicture();
}

// Gives the kit display its handle, place and action, then executes. Those three must be set by
// then, since execute() draws with what the display holds.
void PlayerWindow::LayOutJpeg(int pixelWidth, int pixelHeight)
{
    const TwipsScale scale = state_.scale();
    ImgKitDisp1->setHandle(ImgKitFile1Handle);
    if (settings_.FullScreenPlay == 0) {
        const TwipsSize shown = shownSizeFor(pixelWidth, pixelHeight);
        // Starts from the present place, so a play size that does not follow the image's own size
        // changes the width and height only. The position is then the one clearForJpeg gave it.
        TwipsRect place = twipsGeometry(ImgKitDisp1, scale);
        place.width = shown.width;
        place.height = shown.height;
        if (followsOwnSize(settings_.PlaySize)) {
            place.left = 0;
            place.top = KitDisplayTop;
        }
        setTwipsGeometry(ImgKitDisp1, place, scale);
        if (followsOwnSize(settings_.PlaySize))
            letPendingEventsRun();
        ImgKitDisp1->setAction(settings_.PlaySize == PlayOwnSize ? ImgKitDisp::OwnSize : ImgKitDisp::Stretched);
        ImgKitDisp1->execute();
        // The window is fitted after the display has its size, because the resize that follows
        // measures the display to decide on the scroll bars.
        const TwipsSize window = windowForPicture(shown);
        setOuterSize(window.width, window.height);
    } else {
        memory_.fullScreenView = true;
        const TwipsSize inner = coverScreen();
        setTwipsGeometry(ImgKitDisp1, {0, KitDisplayTop, inner.width, inner.height}, scale);
        ImgKitDisp1->setAction(ImgKitDisp::Stretched);
        ImgKitDisp1->execute();
    }
    ImgKitDisp1->show();
}

// Takes the size the component has now, so it must be called after the component has taken on the
// file or a new play size.
void PlayerWindow::FitToMovie()
{
    const TwipsSize window = windowForMovie(
        {ActiveMovie1->widthTwips(state_.TwipsPerPixelX), ActiveMovie1->heightTwips(state_.TwipsPerPixelY)});
    setOuterSize(window.width, window.height);
}

// The kit display is put aside as a small square instead of being hidden. It has to be placed
// again before the next image can be seen.
void PlayerWindow::ParkKitDisplay(double top)
{
    setTwipsGeometry(ImgKitDisp1, {ParkedLeft, top, ParkedSide, ParkedSide}, state_.scale());
}

void PlayerWindow::freeKitImage()
{
    // The handle is cleared as it is freed, so a second call frees nothing. The display is given 0
    // as well, or it would go on holding the handle of an image that is gone.
    if (ImgKitFile1Handle != 0) {
        kit_.ImgKitMemFree(ImgKitFile1Handle);
        ImgKitFile1Handle = 0;
    }
    ImgKitDisp1->setHandle(0);
}

void PlayerWindow::hideScrollBars()
{
    HScroll1->hide();
    VScroll1->hide();
}

// Turns the item already shown into a full-screen view without decoding it again. The flag is set
// first because the resize in coverScreen reads it, and a later click uses it to leave this view
// instead of toggling play.
void PlayerWindow::enterFullScreen()
{
    const TwipsScale scale = state_.scale();
    memory_.fullScreenView = true;
    SSPanel4->hide();
    SSPanel1->hide();
    hideScrollBars();
    switch (sequencer_->itemKind()) {
    case MediaKind::PictureItem: {
        // The old picture is cleared before the window grows, then drawn again once the surface
        // has its new size.
        Picture2->clearPicture();
        const TwipsSize inner = coverScreen();
        setTwipsGeometry(Picture2, {0, 0, inner.width, inner.height}, scale);
        drawPicture();
        break;
    }
    case MediaKind::MovieItem:
        // The component covers the screen by itself, so the window is not resized here.
        ActiveMovie1->setFullScreen(true);
        ActiveMovie1->PausePlayback();
        letPendingEventsRun();
        ActiveMovie1->StartPlayback();
        break;
    case MediaKind::JpegItem: {
        const TwipsSize inner = coverScreen();
        // The display starts at 0 rather than KitDisplayTop, because the toolbar has been hidden.
        setTwipsGeometry(ImgKitDisp1, {0, 0, inner.width, inner.height}, scale);
        ImgKitDisp1->setAction(ImgKitDisp::Stretched);
        ImgKitDisp1->execute();
        break;
    }
    }
}

// Call this before giving the window its normal size. onResized does nothing while the scroll
// set-up counts as done, and the flag decides which layout it works out, so both are reset first.
void PlayerWindow::showToolbarsAgain()
{
    memory_.fullScreenView = false;
    scrollSetUpDone_ = false;
    SSPanel4->show();
    SSPanel1->show();
    SSPanel1->raise();
    hideScrollBars();
}

// The picture is drawn after its place is known, as drawPicture stretches to the surface's size at
// that moment.
void PlayerWindow::leaveFullScreenPicture()
{
    showToolbarsAgain();
    Picture2->clearPicture();
    placePictureAtPlaySize();
    drawPicture();
}

void PlayerWindow::placePictureAtPlaySize()
{
    // The size comes from Picture1, which holds the picture at its own size; Picture2 may still
    // have the size of the full screen.
    const TwipsSize shown = shownSizeFor(Picture1->picture().width(), Picture1->picture().height());
    setTwipsGeometry(Picture2, {0, SurfaceTop, shown.width, shown.height}, state_.scale());
    const TwipsSize window = windowForPicture(shown);
    setOuterSize(window.width, window.height);
}

void PlayerWindow::leaveFullScreenJpeg()
{
    const TwipsScale scale = state_.scale();
    showToolbarsAgain();
    ImgKitInfo info;
    // Unlike a picture, a JPEG has no copy in a control to measure, so its pixel size is asked of
    // the kit by its handle.
    kit_.ImgKitImageInfo(ImgKitFile1Handle, &info);
    Picture2->clearPicture();
    const TwipsSize shown = shownSizeFor(info.width, info.height);
    setTwipsGeometry(ImgKitDisp1, {0, KitDisplayTop, shown.width, shown.height}, scale);
    ImgKitDisp1->setHandle(ImgKitFile1Handle);
    // At its own size the image is drawn in the scrolled form here, while LayOutJpeg uses the
    // plain one. Any other play size stretches it.
    ImgKitDisp1->setAction(settings_.PlaySize == PlayOwnSize ? ImgKitDisp::OwnSizeScrolled : ImgKitDisp::Stretched);
    ImgKitDisp1->execute();
    const TwipsSize window = windowForPicture(shown);
    setOuterSize(window.width, window.height);
}

// Collects the window, the surface and the bars into one record, lets runPlayerResize change it,
// and puts the result back on the controls. The rules thus work on plain numbers in twips and
// touch no widget.
void PlayerWindow::onResized()
{
    // Placing the window and the bars below can bring on further resize events; without this test
    // they would start the layout again from inside itself.
    if (applyingLayout_)
        return;
    const TwipsScale scale = state_.scale();
    PlayerResize r;
    r.screen = screenTwips();
    r.frameWidth = FrameAllowanceWidth;
    r.frameHeight = FrameAllowanceHeight;
    r.catalogBuild = state_.runMode == RunMode::CatalogBuild;
    r.itemKind = sequencer_->itemKind();
    r.playSize = settings_.PlaySize;
    r.fullScreenView = memory_.fullScreenView;
    // A movie falls to Picture2 here as well; the item kind passed along tells the rules which
    // case they have.
    const QWidget *surface = r.itemKind == MediaKind::JpegItem ? static_cast<QWidget *>(ImgKitDisp1) : Picture2;
    r.surface = {scale.toTwipsX(surface->width()), scale.toTwipsY(surface->height())};
    const TwipsSize outer = outerSize();
    r.left = outerLeft();
    r.top = outerTop();
    r.width = outer.width;
    r.height = outer.height;
    r.scrollSetUpDone = scrollSetUpDone_;
    // Asked as not hidden, so the answer does not depend on whether the window is on the screen.
    r.hScroll.visible = !HScroll1->isHidden();
    r.vScroll.visible = !VScroll1->isHidden();
    // Once an item has been set up, later resizes leave it alone. The clearFor methods and
    // showToolbarsAgain reset the flag when a new layout is needed.
    if (r.scrollSetUpDone)
        return;
    runPlayerResize(r);

    applyingLayout_ = true;
    scrollSetUpDone_ = r.scrollSetUpDone;
    // The size is set only when the rules changed it, which spares a resize that would alter
    // nothing.
    if (r.width != outer.width || r.height != outer.height)
        setOuterSize(r.width, r.height);
    moveOuter(r.left, r.top);
    const auto placeBar = [scale](QScrollBar *bar, const ScrollBarPlace &p) {
        if (!p.visible) {
            bar->hide();
            return;
        }
        setTwipsGeometry(bar, {p.left, p.top, p.width, p.height}, scale);
        // A negative range becomes 0, so a result of -40 gives a bar that cannot move instead of
        // an invalid range. The bar is then raised above the surfaces it lies on.
        bar->setMaximum(std::max(0, p.maximum));
        bar->show();
        bar->raise();
    };
    placeBar(HScroll1, r.hScroll);
    placeBar(VScroll1, r.vScroll);
    applyingLayout_ = false;
}

// ---------------------------------------------------------------- lifecycle

void PlayerWindow::load()
{
    // Prepares the window for its run mode but starts no item in the play modes; that waits for
    // the first activation.
    ParkKitDisplay(ParkedTopLoaded);
    state_.PlayerOpen = 1;
    firstActivation_ = true;
    Combo1->setCurrentIndex(0);
    // The screen saver is switched off only if it was on, and the flag records that this window
    // did it. unload switches it on again by the flag alone, so a saver the user had turned off
    // stays off.
    if (screenSaver_ && (settings_.StopScreenSaver == 1 || state_.runMode == RunMode::CatalogBuild) &&
        screenSaver_->isActive()) {
        screenSaverSuspended_ = true;
        screenSaver_->switchOff();
    }
    // Decided before the first item, so that start() already finds whether it should play.
    sequencer_->setPlaying(settings_.AutoStart == 1);
    switch (state_.runMode) {
    case RunMode::SingleFile:
    case RunMode::CatalogItem:
        // With a single item there is nothing to step to. The case then falls through to share the
        // set-up of list play.
        SSCommand2->setEnabled(false);
        SSCommand3->setEnabled(false);
        [[fallthrough]];
    case RunMode::ListPlay:
        SSRibbon1->setChecked(settings_.CutRange == 1);
        SSRibbon2->setChecked(settings_.PrintRange == 1);
        ActiveMovie1->setDisplayPanelVisible(settings_.ShowDisplayPanel == 1);
        break;
    case RunMode::CatalogBuild:
        raise();
        SSPanel1->hide();
        SSPanel4->hide();
        ActiveMovie1->setDisplayPanelVisible(false);
        ActiveMovie1->setControlPanelVisible(false);
        ActiveMovie1->setWindowSizeMode(PlayOwnSize);
        // activate() does not start the sequencer in this mode, so the build sets out from this
        // timer after the delay.
        Timer1->setInterval(CatalogStartDelayMs);
        Timer1->start();
        return;
    case RunMode::Idle:
        // Idle and the catalog build leave here, so the movie settings below apply to the three
        // play modes only.
        return;
    }
    ActiveMovie1->setControlPanelVisible(settings_.ShowControlPanel == 1);
    ActiveMovie1->setPositionControlsVisible(settings_.ShowPositionControls == 1);
    ActiveMovie1->setSelectionControlsVisible(settings_.ShowSelectionControls == 1);
    ActiveMovie1->setTrackerVisible(settings_.ShowTracker == 1);
    ActiveMovie1->setRepeatCount(settings_.PlayCount);
}

// May run many times, as it is queued for activation, showing and enabling alike. Flags make each
// part run once for its cause.
void PlayerWindow::activate()
{
    if (firstActivation_ && state_.runMode != RunMode::CatalogBuild) {
        // Cleared before the start, so an activation that arrives while the first item is being
        // opened cannot start the list again.
        firstActivation_ = false;
        sequencer_->start();
    }
    // Set when the settings dialog was opened from this window. The item is fitted anew for the
    // changed settings, and the flag is cleared so that the next activation does not repeat it.
    if (state_.SettingsFromPlayer == 1 && sequencer_->itemKind() == MediaKind::MovieItem) {
        FitToMovie();
        letPendingEventsRun();
        state_.SettingsFromPlayer = 0;
    } else if (state_.SettingsFromPlayer == 1 && sequencer_->itemKind() == MediaKind::PictureItem) {
        LayOutPicture();
        state_.SettingsFromPlayer = 0;
    }
}

// Releases what the window holds and hands control back. It must run once, from closing or from
// the destructor, while the sequencer still exists.
void PlayerWindow::unload()
{
    // Set first, so a close or a queued activation that arrives during the steps below finds the
    // window already unloaded.
    unloaded_ = true;
    // The sequencer stops before the preloader is cancelled, so it cannot ask for another item in
    // between.
    sequencer_->stopAll();
    preloader_->cancel();
    if (sequencer_->itemKind() == MediaKind::JpegItem) {
        freeKitImage();
        ParkKitDisplay(ParkedTopLoaded);
    }
    state_.PlayerOpen = 0;
    if (screenSaverSuspended_) {
        screenSaverSuspended_ = false;
        if (screenSaver_)
            screenSaver_->switchOn();
    }
    // Kept in a local because handBack reports the mode that is ending. state_.runMode becomes
    // Idle only after the signal, so directly connected receivers still find the old mode there.
    const RunMode mode = state_.runMode;
    if (state_.CommandLineMode == 1) {
        // Started from the command line there is nothing to return to: the program is asked to
        // end, and handBack is not sent.
        emit endProgramRequested();
        return;
    }
    emit handBack(mode, playSizeRefused_);
    showNormalPointer();
    state_.runMode = RunMode::Idle;
}

bool PlayerWindow::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    // The base class handles the event first, so the visible and enabled states are up to date
    // when the queued call tests them.
    const bool handled = QWidget::event(event);
    // Without a window manager a window may never be activated: its first
    // showing counts, and so does being enabled again after the settings
    // dialog.
    if (type == QEvent::WindowActivate || type == QEvent::Show ||
        (type == QEvent::EnabledChange && isEnabled())) {
        // The window may be closed, hidden or disabled before the timer fires, so the call holds a
        // guarded pointer and tests each of these again.
        QPointer<PlayerWindow> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && !self->unloaded_ && self->isVisible() && self->isEnabled())
                self->activate();
        });
    }
    return handled;
}

// The toolbar is stretched before onResized places the bars. A width of 338 pixels is 5070 twips
// at 15 to the pixel and comes back as the same 338.
void PlayerWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The toolbar is aligned to the top: it spans the window's width.
    setTwipsGeometry(SSPanel1, {0, 0, state_.scale().toTwipsX(width()), ToolbarHeight}, state_.scale());
    onResized();
}

void PlayerWindow::closeEvent(QCloseEvent *event)
{
    // The test keeps the unloading to one run, even if a second close event arrives before the
    // deletion.
    if (!unloaded_)
        unload();
    event->accept();
    deleteWhenSafe(this);
}

// During a catalog build a click on the bare window interrupts the build, as one on the pictures
// does.
void PlayerWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (state_.runMode == RunMode::CatalogBuild)
        emit buildInterrupted();
    QWidget::mouseReleaseEvent(event);
}

// kitDisplay tells which surface was clicked and so which way out of the full-screen view applies.
// In that view a click only brings the normal window back; play is toggled by a click in the
// normal view.
void PlayerWindow::onSurfaceClicked(bool kitDisplay)
{
    if (state_.runMode == RunMode::CatalogBuild) {
        emit buildInterrupted();
        return;
    }
    if (!memory_.fullScreenView)
        sequencer_->TogglePlay();
    else if (kitDisplay)
        leaveFullScreenJpeg();
    else
        leaveFullScreenPicture();
}

void PlayerWindow::endCatalogBuild()
{
    // Set before the window closes: unload then finds Idle, so the end of the build is reported
    // once as CatalogBuild, by the signal below.
    state_.runMode = RunMode::Idle;
    emit handBack(RunMode::CatalogBuild, false);
    emit catalogFocusRequested();
    close();
}

// Pauses only what is playing and notes that it did. An item the user had already paused leaves no
// note, so resumeAfterTool will not start it.
void PlayerWindow::pauseForTool()
{
    if (playing()) {
        state_.PausedForTool = 1;
        sequencer_->TogglePlay();
    }
}

void PlayerWindow::resumeAfterTool()
{
    if (state_.PausedForTool == 1) {
        // Cleared before the toggle, so a second call cannot pause the item again.
        state_.PausedForTool = 0;
        sequencer_->TogglePlay();
    }
}

void PlayerWindow::onSettingsButton()
{
    // The program opens the settings dialog on the request (disabling
    // this window while it is open); the pause happens here.
    pauseForTool();
    emit settingsRequested();
}

bool PlayerWindow::playing() const
{
    return sequencer_->playing();
}

// ------------------------------------------------------ what the sequencer asks

void PlayerWindow::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void PlayerWindow::showPlayState(bool playing)
{
    // The caption names the action on offer, so it is the opposite of the present state.
    SSCommand8->setText(playing ? pt::Stop : pt::Play);
}

void PlayerWindow::enablePlayToggle(bool enabled)
{
    // The toolkit passes a disabled button's focus on to the next control;
    // it comes back when the button does, unless the user moved it since.
    const bool lendsFocus = !enabled && SSCommand8->hasFocus();
    SSCommand8->setEnabled(enabled);
    // By now the button is disabled and the focus has moved on, so this is the control that
    // received it. It is noted only if the button had the focus before.
    if (lendsFocus)
        focusLentTo_ = QApplication::focusWidget();
    if (!enabled)
        return;
    // The focus returns only if it still rests on that control; if the user has gone elsewhere it
    // stays there. The note is dropped either way, so it serves one return.
    if (focusLentTo_ && QApplication::focusWidget() == focusLentTo_)
        SSCommand8->setFocus(Qt::OtherFocusReason);
    focusLentTo_ = nullptr;
}

void PlayerWindow::clearForPicture(MediaKind previous)
{
    // Lets the resize for the new item set up its scroll bars; left true, onResized would ignore
    // it.
    scrollSetUpDone_ = false;
    if (previous == MediaKind::JpegItem)
        freeKitImage();
    ParkKitDisplay(ParkedTopShowing);
    ActiveMovie1->hide();
    // The surface may still be shifted by scrolling. It and both bars return to the start
    // together, or the next item would open at the last one's offset.
    Picture2->move(0, state_.scale().toPixelsY(SurfaceTop));
    HScroll1->setValue(0);
    VScroll1->setValue(0);
    Picture2->clearPicture();
}

// The picture at its own size goes to Picture1 as the lasting source, and the one decoded for
// display waits in preparedPicture_. Both must be in place before LayOutPicture, which draws from
// them.
bool PlayerWindow::showPicture(const PreloadResult &loaded)
{
    Picture1->setPicture(loaded.ownPicture);
    Picture1->resize(loaded.ownPicture.size());
    preparedPicture_ = loaded.shownPicture;
    LayOutPicture();
    Picture2->show();
    // Raised once the picture is showing, so the toolbar stays on top of it.
    SSPanel1->raise();
    return true;
}

void PlayerWindow::clearForJpeg(MediaKind previous)
{
    scrollSetUpDone_ = false;
    // Only a JPEG item owns a kit image. It must be freed here, because showJpeg overwrites the
    // handle without looking at the old one.
    if (previous == MediaKind::JpegItem)
        freeKitImage();
    ImgKitDisp1->move(0, state_.scale().toPixelsY(KitDisplayTop));
    ActiveMovie1->hide();
    Picture2->move(0, state_.scale().toPixelsY(SurfaceTop));
    HScroll1->setValue(0);
    VScroll1->setValue(0);
    Picture2->clearPicture();
    Picture2->hide();
}

bool PlayerWindow::showJpeg(PreparedJpeg &&jpeg)
{
    // The prepared image is moved into the kit, so the caller's object must not be used
    // afterwards. From here on the handle stands for the image until freeKitImage.
    ImgKitFile1Handle = kit_.adoptPrepared(std::move(jpeg));
    ImgKitInfo info;
    // An image whose size cannot be read is not laid out, and false tells the sequencer that it
    // was not shown.
    if (kit_.ImgKitImageInfo(ImgKitFile1Handle, &info) != ImgKitStatus::Ok)
        return false;
    LayOutJpeg(info.width, info.height);
    // The image is painted before the item counts as shown.
    letPendingEventsRun();
    return true;
}

void PlayerWindow::clearForMovie(MediaKind previous)
{
    scrollSetUpDone_ = false;
    if (previous == MediaKind::JpegItem) {
        freeKitImage();
        ParkKitDisplay(ParkedTopShowing);
    }
    // The movie control is placed and shown before its file has opened; FitToMovie sizes the
    // window once its measurements are known.
    ActiveMovie1->moveTwips(0, SurfaceTop, state_.TwipsPerPixelX, state_.TwipsPerPixelY);
    ActiveMovie1->show();
    ParkKitDisplay(ParkedTopShowing);
    Picture2->clearPicture();
    Picture2->hide();
}

void PlayerWindow::ask(const MessageBoxRequest &request, QObject *context, std::function<void(MsgAnswer)> then)
{
    openMessageBox(this, request, context, std::move(then));
}

void PlayerWindow::closeWindow()
{
    // The sequencer may be the caller. Closing at once would run unload, and with it stopAll, in
    // the middle of the sequencer's own method.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// ------------------------------------------- what the capture and the builder drive

CaptureView &PlayerWindow::captureView() const
{
    // The window owns the view, so the reference ends with the window; it can be asked for only
    // after construction.
    return *captureFace_;
}

BuildView &PlayerWindow::buildView() const
{
    return *buildFace_;
}

} // namespace quorvid
