#pragma once
// The player's sequencer: shows each item by its kind (a picture drawn into
// the window, a JPEG image through the imaging kit, anything else through
// the movie component), decides when it has ended, steps through the play
// queue with wrapping at both ends, and takes every item that cannot be
// shown along one failure path.

#include "core/ProgramState.h"
#include "platform/MessageBox.h"
#include "playback/Preloader.h"

#include <QObject>
#include <QString>
#include <functional>

namespace quorvid {

class PlayerWindow;
struct Settings;

class Sequencer : public QObject {
    Q_OBJECT
public:
    Sequencer(PlayerWindow &window, ProgramState &state, Settings &settings, std::function<int()> registeredCount);
    ~Sequencer() override;

    // 0 picture, 1 movie, 2 JPEG: how the current item is shown.
    int itemKind() const { return itemKind_; }
    int stepBackward() const { return stepBackward_; }

    // First activation of the window: shows CurrentPath.
    void start();
    void ShowItem();
    void NextItem();
    void PreviousItem();
    void TogglePlay();
    // Playing (the toggle offers "停止") or paused / stopped ("再生"): the
    // state, written together with the toggle's caption.
    bool playing() const { return playing_; }
    void setPlaying(bool playing);
    void ShowPictureItem();
    void ShowJpegItem();
    void ShowMovieItem();
    // The window is going: timers stop, nothing more is shown.
    void stopAll();

    // The preloaded picture for the current item when it was made for
    // `size` pixels; null otherwise.
    QImage takePreparedPicture(QSize size);

    // Consecutive items that failed; after a whole pass over the queue
    // without one that could be shown, list play gives up.
    int failuresInARow() const { return failuresInARow_; }
    // A message of the player is up (the item is halted until its answer).
    bool messageUp() const { return messageUp_; }

signals:
    // An item is on the screen (a picture drawn, a JPEG shown, a movie
    // opened and laid out); tests and benchmarks wait on it.
    void itemShown(const QString &path);
    // The start timer of a catalog build has fired.
    void catalogBuildRequested();

private:
    void setCaption();
    void stopTimer1();
    void startImageTimer();
    void onTimer1();
    void onTimer2();
    void failurePath();
    void skipFailedItem();
    void playSizeFailure();
    // Stops the item's timers and the movie component.
    void haltItem();
    // A message of the player: the item is halted while it is up; `then`
    // runs on the answer (never when the window went meanwhile).
    void ask(const QString &text, MsgIcon icon, MsgButtons buttons, std::function<void(MsgAnswer)> then);
    void closePlayer();
    void itemSucceeded();
    void preloadNext();
    PreloadRequest requestFor(const QString &path, int kind) const;
    void onOpenCompleted();
    void onPlayStateChanged(int oldState, int newState);
    void onPlaybackError(qint16 code);
    void continueMovieItem();

    PlayerWindow &w_;
    ProgramState &state_;
    Settings &settings_;
    std::function<int()> registeredCount_;
    int itemKind_ = 0;
    int stepBackward_ = 0;
    int movieOpened_ = 0;
    int movieErrorSeen_ = 0;
    qint16 movieErrorCode_ = 0;
    bool waitingForOpen_ = false;
    bool stepping_ = false;
    bool stopped_ = false;
    bool messageUp_ = false;
    bool playing_ = false;
    int failuresInARow_ = 0;
    int startRetries_ = 0;
    QImage preparedPicture_;
};

} // namespace quorvid
