// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form1: the player window. It shows one item at a time (a picture in
// Picture2, a JPEG image in the kit display, a movie or sound in the movie
// component), steps through the play queue (Sequencer) and lays every item
// out for the play size (PlayLayout). The copy, cut, print and settings
// buttons pause playback and ask the program for their tool by signal. Its
// controls are its own: the still capture and the catalog builder reach
// them through CaptureView and BuildView.

#include "core/ProgramState.h"
#include "imaging/ImagingKit.h"
#include "platform/WindowPlacement.h"
#include "playback/BuildView.h"
#include "playback/CaptureView.h"
#include "playback/PlayLayout.h"
#include "playback/PlayerView.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QScrollBar;
class QTimer;
class QToolButton;

namespace quorvid {

class CommandButton;
class ImgKitDisp;
class MoviePlayer;
class PictureBox;
class SelectionBand;
class Preloader;
class ScreenSaverControl;
class Sequencer;
struct Settings;

// What the player window keeps from one opening to the next: the program
// holds it for the windows it opens.
struct PlayerMemory {
    // The picture is laid out over the whole screen, or the full-screen
    // button hid the toolbars; only a click on the picture clears it.
    bool fullScreenView = false;
};

struct PlayerContext {
    ProgramState *state = nullptr;
    // Without one the window keeps its own.
    PlayerMemory *memory = nullptr;
    Settings *settings = nullptr;
    ScreenSaverControl *screenSaver = nullptr;
    // Entries of the registered list now (for the caption).
    std::function<int()> registeredCount;
};

class MovieAdapter;
class CaptureFace;
class BuildFace;

class PlayerWindow : public QWidget, private PlayerView {
    Q_OBJECT
public:
    explicit PlayerWindow(const PlayerContext &context, QWidget *parent = nullptr);
    ~PlayerWindow() override;

    Sequencer &sequencer() const { return *sequencer_; }
    // The movie component (the settings dialog applies movie settings to it).
    MoviePlayer &movie() const { return *ActiveMovie1; }
    // What the still capture and the catalog builder drive of the window.
    CaptureView &captureView() const;
    BuildView &buildView() const;
    Preloader &preloader() const { return *preloader_; }

    // The window's outer rectangle as the layout rules count it: the
    // client area plus a frame of FrameAllowance, whatever frame the window
    // system draws around it.
    TwipsSize outerSize() const;
    double outerLeft() const;
    double outerTop() const;
    void setOuterSize(double width, double height);
    void moveOuter(double left, double top);
    TwipsSize innerSize() const;
    // The client size in pixels that covering the screen gives: the screen
    // less the frame the window system draws around this window.
    QSize fullScreenClientSize() const override;

    // Image display (laid out for PlaySize and FullScreenPlay).
    void LayOutPicture();
    void LayOutJpeg(int pixelWidth, int pixelHeight);
    void FitToMovie();
    void enterFullScreen();
    void leaveFullScreenPicture();
    void leaveFullScreenJpeg();
    void ParkKitDisplay(double top);
    void drawPicture();
    void hideScrollBars() override;
    // Frees the kit display's image, once.
    void freeKitImage();

    // A catalog build has ended: the main window back, the catalog window
    // to the front, the player closed.
    void endCatalogBuild();

    bool playing() const; // the sequencer's play state (the toggle offers "停止")

signals:
    void copyRequested();
    void cutRequested();
    void printRequested();
    void settingsRequested();
    // The catalog panel's button: the catalog window is to get the focus.
    void catalogFocusRequested();
    // Unload: the program ends (command-line mode) ...
    void endProgramRequested();
    // ... or the window that opened the player takes over again.
    // `playSizeRefused`: the player closed because the movie component
    // refused the play size (the main window stays in front).
    void handBack(quorvid::RunMode mode, bool playSizeRefused);
    // The user clicked the window, its picture or its movie during a
    // catalog build: the builder is to ask whether to stop.
    void buildInterrupted();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class CaptureFace;
    friend class BuildFace;

    // Controls (tests find them by their object names).
    // Toolbar
    QFrame *SSPanel1;
    CommandButton *SSCommand1; // close
    CommandButton *SSCommand2; // next
    CommandButton *SSCommand3; // previous
    CommandButton *SSCommand8; // play / stop
    CommandButton *SSCommand11; // full screen
    CommandButton *SSCommand4; // copy
    QToolButton *SSRibbon1;    // cut and copy take the selected range
    CommandButton *SSCommand5; // cut
    CommandButton *SSCommand6; // print
    QToolButton *SSRibbon2;    // print takes the selected range
    CommandButton *SSCommand7; // settings
    // Range tools
    QFrame *SSPanel4;
    CommandButton *SSCommand10;
    QLabel *Label3;
    QLabel *Label4;
    QComboBox *Combo1;
    // End of a catalog build; swap-file notice
    QFrame *SSPanel3;
    QLabel *Label2;
    QListWidget *List1;
    CommandButton *SSCommand9;
    QFrame *SSPanel2;
    // Pictures
    PictureBox *Picture1; // the loaded picture at its own size (hidden)
    PictureBox *Picture2; // the shown picture
    PictureBox *Picture3;
    PictureBox *Picture4;
    SelectionBand *Shape1; // drawn by Picture4
    PictureBox *Picture5;
    PictureBox *Picture6;
    PictureBox *Picture7;
    QScrollBar *HScroll1;
    QScrollBar *VScroll1;
    QTimer *Timer1;
    QTimer *Timer2;
    MoviePlayer *ActiveMovie1;
    ImgKitDisp *ImgKitDisp1;
    ImgKitHandle ImgKitFile1Handle = 0;

    void buildControls();
    // A tool takes a still: playing stops, PausedForTool set (the tool's
    // end resumes it).
    void pauseForTool();
    // The tool's end: playing goes on when pauseForTool() stopped it.
    void resumeAfterTool();
    // In range mode the keyboard reaches the range panel, not the toolbar
    // controls it covers; otherwise the other way round.
    void reachRangeTools(bool reach);
    // PlayerView: what the sequencer asks of the window.
    void setCaption(const QString &caption) override;
    void showPlayState(bool playing) override;
    void enablePlayToggle(bool enabled) override;
    void clearForPicture(MediaKind previous) override;
    void clearForJpeg(MediaKind previous) override;
    void clearForMovie(MediaKind previous) override;
    bool showPicture(const PreloadResult &loaded) override;
    bool showJpeg(PreparedJpeg &&jpeg) override;
    void fitToMovie() override { FitToMovie(); }
    QTimer &itemTimer() override { return *Timer1; }
    QTimer &startTimer() override { return *Timer2; }
    void ask(const MessageBoxRequest &request, QObject *context, std::function<void(MsgAnswer)> then) override;
    void closeWindow() override;
    // The surface of the shown picture or JPEG (none for a movie).
    QWidget *shownSurface() const;
    // The shown surface follows a scroll bar.
    void followScrollBar(Qt::Orientation orientation, int value);
    void load();
    void activate();
    void unload();
    void onResized();
    // Leaving full screen: flags cleared, toolbar and range panel back,
    // scroll bars gone.
    void showToolbarsAgain();
    // The play-size table's size for an item of these pixels.
    TwipsSize shownSizeFor(int pixelWidth, int pixelHeight) const;
    // Picture2 at the play size's size below the toolbar, the window round it.
    void placePictureAtPlaySize();
    // The window over the whole screen; returns its inner size.
    TwipsSize coverScreen();
    // A click on the shown picture (Picture2 or the kit display).
    void onSurfaceClicked(bool kitDisplay);
    void onSettingsButton();

    // Where the focus went when the play toggle was disabled under it.
    QPointer<QWidget> focusLentTo_;
    ProgramState &state_;
    const FixedOuterSize outer_{this, {FrameAllowanceWidth, FrameAllowanceHeight}, state_.scale()};
    Settings &settings_;
    ScreenSaverControl *screenSaver_;
    std::function<int()> registeredCount_;
    ImagingKit kit_;
    // The preloader and the movie adapter outlive the sequencer that uses them.
    std::unique_ptr<Preloader> preloader_;
    std::unique_ptr<MovieAdapter> movie_;
    std::unique_ptr<Sequencer> sequencer_;
    // The shown picture as decoded for Picture2's size.
    QImage preparedPicture_;
    PlayerMemory ownMemory_;
    PlayerMemory &memory_;
    // The resize handler has laid out the scroll bars or grown the window
    // for the item shown; each item's layout clears it.
    bool scrollSetUpDone_ = false;
    // The window switched the desktop's screen saver off, and switches it
    // on again when it closes.
    bool screenSaverSuspended_ = false;
    bool playSizeRefused_ = false;
    std::unique_ptr<CaptureFace> captureFace_;
    std::unique_ptr<BuildFace> buildFace_;
    bool firstActivation_ = true;
    bool unloaded_ = false;
    bool applyingLayout_ = false;
};

} // namespace quorvid
