// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form1: the player window. It shows one item at a time (a picture in
// Picture2, a JPEG image in the kit display, a movie or sound in the movie
// component), steps through the play queue (Sequencer) and lays every item
// out for the play size (PlayLayout). The copy, cut, print and settings
// buttons pause playback and ask the program for their tool by signal.

#include "core/ProgramState.h"
#include "imaging/ImagingKit.h"
#include "platform/WindowPlacement.h"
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

struct PlayerContext {
    ProgramState *state = nullptr;
    Settings *settings = nullptr;
    ScreenSaverControl *screenSaver = nullptr;
    // Entries of the registered list now (for the caption).
    std::function<int()> registeredCount;
};

class MovieAdapter;

class PlayerWindow : public QWidget, private PlayerView {
    Q_OBJECT
public:
    explicit PlayerWindow(const PlayerContext &context, QWidget *parent = nullptr);
    ~PlayerWindow() override;

    Sequencer &sequencer() const { return *sequencer_; }
    ImagingKit &kit() { return kit_; }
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
    // A tool takes a still: playing stops, PausedForTool set (the tool's
    // end resumes it).
    void pauseForTool();
    // In range mode the keyboard reaches the range panel, not the toolbar
    // controls it covers; otherwise the other way round.
    void reachRangeTools(bool reach);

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
    void handBack(quorvid::RunMode mode);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildControls();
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
    bool firstActivation_ = true;
    bool unloaded_ = false;
    bool applyingLayout_ = false;
};

} // namespace quorvid
