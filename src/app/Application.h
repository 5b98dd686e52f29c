// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The composition root: owns the program-wide values, the settings and the
// windows, runs start-up and wires the windows to each other.

#include "core/ProgramState.h"
#include "media/HandOver.h"
#include "playback/PlayerWindow.h"
#include "settings/Settings.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace quorvid {

class CatalogBuilder;
class CatalogWindow;
class CutTool;
class PrintWindow;

class DesktopScreenSaver;
class MainWindow;
class ScreenSaverSwitch;
class SplashWindow;

class Application : public QObject, public PlayerHost {
    Q_OBJECT
public:
    // `arguments`: what followed the program's name on its command line;
    // `startFolder`: the current folder when the program was started.
    Application(const QStringList &arguments, const QString &startFolder, QObject *parent = nullptr);
    ~Application() override;

    // Shows the splash window; the rest of start-up follows from the event
    // loop once it is on the screen.
    void start();

    ProgramState &state() { return state_; }
    Settings &settings() { return settings_; }
    MainWindow *mainWindow() const { return mainWindow_.get(); }
    PlayerWindow *playerWindow() const { return player_; }

    // The session ends or the user asked the process to stop: close the
    // main window as its close box would (or end at once before it exists
    // or while it is never shown).
    void requestClose();

    // PlayerHost: the player window is opened and closed here.
    void openPlayer() override;
    void closePlayer() override;

signals:
    // Start-up has ended: the main window is shown, or the command-line
    // paths are registered and handed to Run.
    void started();

private:
    void loadMainWindow();
    void applyWindowLayout();
    void returnFromPlayer(RunMode mode, bool playSizeRefused);
    void openSettings(bool fromPlayer);
    // Shutdown: the cut clipboard window, the catalog window, then the player.
    void closeOtherWindows();
    // The player's start timer of a catalog build has fired: the build
    // walks the list the main window shows.
    void startCatalogBuild();
    // A click on the player window during a build (true), the catalog
    // window's stop question up (true) or answered (false): for the
    // builder, or for the one still to start.
    void interruptBuild(bool interrupted);
    // The open catalog window, or a new one.
    CatalogWindow *catalogWindow();
    void viewCatalogCell(const QString &path);
    // A print request of the player (its still with its caption) or of the
    // cut clipboard (its selected cut): the print window, or the open one
    // to the front.
    void printFromPlayer(const QImage &still, const QString &caption);
    void printFromCut();
    // The open print window to the front; false when none is open.
    bool raisePrintWindow(bool forCutWindow);
    PrintWindow *newPrintWindow();

    QStringList arguments_;
    QString startFolder_;
    ProgramState state_;
    Settings settings_;
    QPointer<SplashWindow> splash_;
    std::unique_ptr<MainWindow> mainWindow_;
    QPointer<PlayerWindow> player_;
    // What the player windows keep from one opening to the next.
    PlayerMemory playerMemory_;
    std::unique_ptr<ScreenSaverSwitch> saverSwitch_;
    std::unique_ptr<DesktopScreenSaver> saver_;
    QPointer<QWidget> settingsDialog_;
    // The cut clipboard (its window comes with the first cut).
    CutTool *cutTool_ = nullptr;
    // The catalog window, from the first cell of a build until it closes.
    QPointer<CatalogWindow> catalog_;
    // The running build (a child of the player window).
    QPointer<CatalogBuilder> builder_;
    bool interruptBeforeBuild_ = false;
    QPointer<PrintWindow> print_;
    int pendingFilterIndex_ = 0;
};

} // namespace quorvid
