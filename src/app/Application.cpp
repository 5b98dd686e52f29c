// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "app/AppLog.h"
#include "app/MainLayout.h"
#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "app/Warmup.h"
#include "capture/CutClipboardWindow.h"
#include "capture/CutTool.h"
#include "capture/StillCapture.h"
#include "catalog/CatalogBuilder.h"
#include "catalog/CatalogWindow.h"
#include "app/StartupTiming.h"
#include "imaging/PictureBox.h"
#include "media/Browser.h"
#include "media/FileList.h"
#include "media/RegisteredListEditor.h"
#include "movie/MpvCore.h"
#include "platform/PendingEvents.h"
#include "platform/ProgramFolder.h"
#include "platform/Screen.h"
#include "platform/CommandButton.h"
#include "platform/BusyPointer.h"
#include "platform/ScreenSaver.h"
#include "settings/SettingsDialog.h"
#include "playback/PlayerWindow.h"
#include "playback/Sequencer.h"
#include "print/PrintWindow.h"
#include "playback/ScreenSaverControl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

namespace quorvid {

// Creates the program's windows and carries requests between them. The constructor only stores its
// arguments; start shows the splash, whose activation runs loadMainWindow, and that builds the
// main window, reads the stored files and either shows the window or plays the files named on the
// command line. state_ and settings_ live here and are handed to the windows. A player made by
// openPlayer reports its end to returnFromPlayer, which brings back the window that fits the run
// mode.
Application::Application(const QStringList &arguments, const QString &startFolder, QObject *parent)
    : QObject(parent)
    , arguments_(arguments)
    , startFolder_(startFolder)
{
}

// The player holds plain pointers to state_, settings_ and other members, so it is deleted here,
// while they still exist, and not left to a later clean-up. Deleting a null pointer does nothing.
Application::~Application()
{
    delete settingsDialog_;
    delete player_;
    mainWindow_.reset();
    delete splash_;
}

void Application::start()
{
    const ScreenMetrics screen = primaryScreenMetrics();
    splash_ = new SplashWindow(screen.scale());
    splash_->centreOnScreen();
    letPendingEventsRun();
    // Connected before show, so that the activation cannot be missed, and for one shot, since a
    // splash activated a second time would otherwise build a second main window.
    connect(splash_, &SplashWindow::becameActive, this, &Application::loadMainWindow, Qt::SingleShotConnection);
    startup::mark("splash built");
    splash_->show();
}

void Application::loadMainWindow()
{
    startup::mark("splash on screen");
    letPendingEventsRun();

    // Twips per pixel before any other window exists.
    const ScreenMetrics screen = primaryScreenMetrics();
    state_.TwipsPerPixelX = screen.TwipsPerPixelX;
    state_.TwipsPerPixelY = screen.TwipsPerPixelY;
    // settings_ has not been read from its file yet, so what depends on it, such as the font
    // sizes, is applied further down.
    mainWindow_ = std::make_unique<MainWindow>(state_, settings_, startFolder_);
    startup::mark("main window built");
    mainWindow_->handOver()->setPlayerHost(this);
    // Shutdown: the cut clipboard, catalog, player and print windows close
    // in that order (those that exist).
    connect(mainWindow_.get(), &MainWindow::closeOtherWindows, this, &Application::closeOtherWindows);
    // Its close box (and everything that closes it) ends the program.
    connect(mainWindow_.get(), &MainWindow::endProgramRequested, this, [] { QCoreApplication::quit(); });
    connect(mainWindow_->SSCommand7, &QAbstractButton::clicked, this, [this] { openSettings(false); });
    // The end of the desktop session closes the main window as a user would, so its normal closing
    // steps run.
    connect(qApp, &QGuiApplication::commitDataRequest, mainWindow_.get(), &QWidget::close);

    showNormalPointer();
    enterProgramFolder();
    // What a write of the settings files killed halfway left behind.
    removeStaleSettingsTemporaries(programFolder());
    // Must come before selectFilterEntry below, which is given the pendingFilterIndex_ stored
    // here.
    applyWindowLayout();
    settings_ = ReadSettingsFile(programFolder());
    startup::mark("settings read");

    mainWindow_->applyListFontSize(settings_.ListFontSize);
    mainWindow_->browser()->selectFilterEntry(pendingFilterIndex_);
    mainWindow_->applyBoxFontSize(settings_.ListFontSize);

    FileList *files = mainWindow_->File1;
    // With an empty list no row is chosen and the four buttons stay as the window set them up.
    if (files->count() > 0) {
        files->setCurrentRow(0);
        for (QWidget *button : std::initializer_list<QWidget *>{mainWindow_->SSCommand8, mainWindow_->SSCommand9,
                                                                mainWindow_->SSCommand11, mainWindow_->SSCommand10})
            button->setEnabled(true);
    }

    const QStringList pieces = piecesInStartFolder(argumentPieces(arguments_), startFolder_);
    if (pieces.isEmpty()) {
        mainWindow_->show();
        // Closed only after the main window is shown, so the screen is not left empty between the
        // two.
        if (splash_)
            splash_->close();
        startup::mark("main window shown");
        startup::report();
        // The movie player's library and the image-format plugins load
        // while the user looks at the main window, so the first movie or
        // picture opens without that wait.
        QTimer::singleShot(0, this, [] {
            warmUpImageReaders();
            MpvCore::preloadLibrary();
        });
    } else {
        qCDebug(appLog) << "command-line mode:" << pieces.size() << "files to play";
        // Set before the hand-over runs, so that what it starts can see the mode; requestClose
        // also reads it later. The list likewise has to be filled before run.
        state_.CommandLineMode = 1;
        mainWindow_->registeredList()->append(pieces);
        mainWindow_->handOver()->run();
        if (splash_)
            splash_->close();
    }
    emit started();
}

// Places the window and sets the user pattern from the layout file, but only stores the filter
// index, which loadMainWindow applies after the settings are read.
void Application::applyWindowLayout()
{
    const LayoutReadResult read = ReadLayoutFile(programFolder());
    switch (read.outcome) {
    case LayoutReadResult::Complete:
        mainWindow_->applyStoredPlacement(read.layout);
        pendingFilterIndex_ = read.layout.FilterIndex;
        mainWindow_->browser()->setUserPattern(read.layout.UserPattern);
        break;
    // The window keeps the place it was built with; only a missing file centres it. The fallback
    // pattern differs too: "*.*" here, empty for a missing file.
    case LayoutReadResult::ReadFailure:
        pendingFilterIndex_ = 0;
        mainWindow_->browser()->setUserPattern(QStringLiteral("*.*"));
        break;
    case LayoutReadResult::Missing:
        mainWindow_->centreOnScreen();
        pendingFilterIndex_ = 0;
        mainWindow_->browser()->setUserPattern(QString());
        break;
    }
}

// Closing the main window is the normal way out. The program quits directly when that window does
// not exist yet, or in command-line mode, where loadMainWindow does not show it.
void Application::requestClose()
{
    qCDebug(appLog) << "the session or a signal asks the program to end";
    if (mainWindow_ && !state_.CommandLineMode)
        mainWindow_->close();
    else
        QCoreApplication::quit();
}

void Application::openPlayer()
{
    if (player_)
        player_->close();
    // Made for the first player and kept for later ones. The switch comes first because the saver
    // is built on it.
    if (!saver_) {
        saverSwitch_ = std::make_unique<ScreenSaverSwitch>();
        saver_ = std::make_unique<DesktopScreenSaver>(*saverSwitch_);
    }
    // The context points into this object, which must therefore outlive the player.
    // registeredCount is a function, so the player gets the count at the time it asks, or 0
    // without a main window.
    PlayerContext context;
    context.state = &state_;
    context.memory = &playerMemory_;
    context.settings = &settings_;
    context.screenSaver = saver_.get();
    context.registeredCount = [this] { return mainWindow_ ? mainWindow_->List2->count() : 0; };
    player_ = new PlayerWindow(context);
    // Forget the last player's build; an interrupt remembered from it would otherwise be passed on
    // to the next one.
    builder_ = nullptr;
    interruptBeforeBuild_ = false;
    connect(player_, &PlayerWindow::buildInterrupted, this, [this] { interruptBuild(true); });
    // The player's tools take their stills through the capture layer, a
    // child of the window.
    auto *capture = new StillCapture(player_->captureView(), state_, settings_);
    connect(player_, &PlayerWindow::copyRequested, capture, &StillCapture::copy);
    connect(player_, &PlayerWindow::cutRequested, capture, &StillCapture::cut);
    connect(player_, &PlayerWindow::printRequested, capture, &StillCapture::print);
    // The cut tool belongs to this object and serves one player after another. Its signal is
    // connected only when it is made, as connecting it for each player would run printFromCut
    // several times for one request.
    if (!cutTool_) {
        cutTool_ = new CutTool(state_, settings_, this);
        connect(cutTool_, &CutTool::printRequested, this, &Application::printFromCut);
    }
    // A guarded pointer to this very player: the still may arrive when the player is gone, and is
    // then dropped. Using player_ instead could name a newer player.
    QPointer<PlayerWindow> player = player_;
    connect(capture, &StillCapture::stillForPrint, this, &Application::printFromPlayer);
    connect(capture, &StillCapture::stillForCut, cutTool_, [this, player](const QImage &still, const QString &sizeText) {
        if (player)
            cutTool_->addCut(*player, still, sizeText);
    });
    connect(player_, &PlayerWindow::handBack, this, &Application::returnFromPlayer);
    connect(&player_->sequencer(), &Sequencer::catalogBuildRequested, this, &Application::startCatalogBuild);
    connect(player_, &PlayerWindow::catalogFocusRequested, this, [this] {
        if (catalog_ && catalog_->cellCount() != 0)
            catalog_->activateWindow();
    });
    connect(player_, &PlayerWindow::settingsRequested, this, [this] { openSettings(true); });
    // Queued, so that quit runs from the event loop and not in the middle of the player's own
    // signal.
    connect(player_, &PlayerWindow::endProgramRequested, this, [] { QCoreApplication::quit(); },
            Qt::QueuedConnection);
    player_->show();
}

void Application::openSettings(bool fromPlayer)
{
    // One settings dialog at a time: a second request, from either window, is ignored while the
    // first is open.
    if (settingsDialog_)
        return;
    QWidget *opener = fromPlayer ? static_cast<QWidget *>(player_.data()) : mainWindow_.get();
    if (!opener)
        return;
    SettingsDialog *dialog = nullptr;
    {
        // The block ends the busy pointer's life once the dialog is built, before it is shown.
        const BusyPointer busy;
        state_.SettingsFromPlayer = fromPlayer ? 1 : 0;
        // Only the window that asked is disabled; the finished handler below must enable it again,
        // or it would stay dead to the user.
        opener->setEnabled(false);
        dialog = new SettingsDialog(settings_, state_, fromPlayer ? &player_->movie() : nullptr);
    }
    settingsDialog_ = dialog;
    connect(dialog, &SettingsDialog::listFontSizeApplied, mainWindow_.get(), &MainWindow::applySettingsFontSize);
    // The player may be destroyed while the dialog is open, and the guard then reads null.
    QPointer<QWidget> openerGuard(opener);
    connect(dialog, &QDialog::finished, this, [this, openerGuard] {
        if (state_.SettingsFromPlayer == 0) {
            mainWindow_->setEnabled(true);
        } else {
            state_.PausedForTool = 0;
            if (openerGuard)
                openerGuard->setEnabled(true);
        }
    });
    dialog->show();
}

void Application::closeOtherWindows()
{
    if (cutTool_)
        cutTool_->closeWindow();
    if (catalog_)
        catalog_->closeForShutdown();
    closePlayer();
    if (print_)
        print_->close();
}

// Brings an open print window to the front and returns true, which tells the caller to stop: its
// new still is not loaded. False means that there is none and the caller must make one.
bool Application::raisePrintWindow(bool forCutWindow)
{
    if (!print_)
        return false;
    // One print window: it keeps the still it was opened with.
    if (forCutWindow)
        print_->cutWindowWaits();
    print_->raise();
    print_->activateWindow();
    return true;
}

PrintWindow *Application::newPrintWindow()
{
    auto *window = new PrintWindow(state_, settings_);
    print_ = window;
    // The window reports on closing whether the cut window was waiting for it. That window may
    // have gone in the meantime, so both the tool and its window are tested before it is enabled.
    connect(window, &PrintWindow::closed, this, [this](bool cutWindowWaits) {
        if (cutWindowWaits && cutTool_ && cutTool_->window())
            cutTool_->window()->setEnabled(true);
    });
    return window;
}

void Application::printFromPlayer(const QImage &still, const QString &caption)
{
    if (raisePrintWindow(false))
        return;
    PrintWindow *window = newPrintWindow();
    window->loadFromPlayer(still, caption);
    window->show();
}

void Application::printFromCut()
{
    if (raisePrintWindow(true))
        return;
    PrintWindow *window = newPrintWindow();
    // Without a cut window the print window still opens, with no still loaded.
    if (cutTool_ && cutTool_->window()) {
        const CutClipboardWindow *cuts = cutTool_->window();
        window->loadFromCut(cuts->selectedCut(), cuts->selectedCutPath());
    }
    window->show();
}

// The interrupt can come before the builder exists. It is then kept in interruptBeforeBuild_, and
// startCatalogBuild hands it to the builder.
void Application::interruptBuild(bool interrupted)
{
    if (builder_)
        builder_->setInterrupted(interrupted);
    else
        interruptBeforeBuild_ = interrupted;
}

void Application::startCatalogBuild()
{
    // The request is dropped if the player has gone or the run mode has changed since.
    if (!player_ || state_.runMode != RunMode::CatalogBuild)
        return;
    CatalogSource source;
    source.paths = mainWindow_->browser()->shownEntries();
    source.countText = mainWindow_->Label6->text();
    // The builder gets a function instead of a window, so a catalog window is made only if it asks
    // for one.
    auto *builder =
        new CatalogBuilder(player_->buildView(), state_, settings_, std::move(source), [this] { return catalogWindow(); });
    // Stored before BuildCatalog is called, so that an interrupt arriving during the build reaches
    // this builder through interruptBuild.
    builder_ = builder;
    builder->setInterrupted(interruptBeforeBuild_);
    builder->BuildCatalog();
}

// Makes the catalog window on the first call and returns the same one while it exists, so its
// signals are connected once.
CatalogWindow *Application::catalogWindow()
{
    if (catalog_)
        return catalog_;
    catalog_ = new CatalogWindow(state_);
    connect(catalog_, &CatalogWindow::viewRequested, this, &Application::viewCatalogCell);
    connect(catalog_, &CatalogWindow::registerRequested, this,
            [this](const QString &path) { mainWindow_->registeredList()->appendOne(path); });
    connect(catalog_, &CatalogWindow::buildHeld, this, &Application::interruptBuild);
    connect(catalog_, &CatalogWindow::buildStopRequested, this, [this] {
        mainWindow_->show();
        closePlayer();
    });
    return catalog_;
}

// Does nothing while a player is open. The mode and the path must be in state_ before openPlayer,
// as the new player is given a pointer to it; the mode also leads returnFromPlayer back to the
// catalog.
void Application::viewCatalogCell(const QString &path)
{
    if (state_.PlayerOpen)
        return;
    showBusyPointer();
    state_.runMode = RunMode::CatalogItem;
    state_.CurrentPath = path;
    openPlayer();
}

void Application::closePlayer()
{
    if (player_)
        player_->close();
}

// The main window is enabled again whatever the mode, but shown only for the three modes listed
// first. playSizeRefused counts only for those.
void Application::returnFromPlayer(RunMode mode, bool playSizeRefused)
{
    mainWindow_->setEnabled(true);
    switch (mode) {
    case RunMode::SingleFile:
    case RunMode::CatalogBuild:
    case RunMode::ListPlay:
        mainWindow_->show();
        if (playSizeRefused) {
            // The player refused the play size: the main window stays in
            // front for the user to change it.
            mainWindow_->raise();
            mainWindow_->activateWindow();
        }
        break;
    case RunMode::CatalogItem:
        // Back to the catalog the cell was viewed from.
        if (catalog_)
            catalog_->activateWindow();
        break;
    case RunMode::Idle:
        break;
    }
}

} // namespace quorvid
