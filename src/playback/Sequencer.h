// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's sequencer: shows each item by its kind (a picture drawn into
// the window, a JPEG image through the imaging kit, anything else through
// the movie component), decides when it has ended, steps through the play
// queue with wrapping at both ends, and takes every item that cannot be
// shown along one failure path. It knows the window and the component only
// through PlayerView and MovieControl.
//
// A picture or JPEG is decoded off the user-interface thread: the step
// sets the caption and clears the surface at once; the picture is shown,
// the play toggle enabled and the item's timer started when its decode
// reports. A newer step drops the decode of an older one.

#include "core/ProgramState.h"
#include "media/MediaKind.h"
#include "movie/MoviePlayState.h"
#include "platform/MessageBox.h"
#include "playback/Preloader.h"

#include <QObject>
#include <QString>
#include <functional>

namespace quorvid {

class MovieControl;
class PlayerView;
struct Settings;

class Sequencer : public QObject {
    Q_OBJECT
public:
    Sequencer(PlayerView &view, MovieControl &movie, Preloader &preloader, ProgramState &state, Settings &settings,
              std::function<int()> registeredCount);
    ~Sequencer() override;

    // How the current item is shown.
    MediaKind itemKind() const { return itemKind_; }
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

    // Consecutive items that failed; after a whole pass over the queue
    // without one that could be shown, list play gives up.
    int failuresInARow() const { return failuresInARow_; }
    // A message of the player is up (the item is halted until its answer).
    bool messageUp() const { return messageUp_; }
    // A picture or JPEG of the current step is being decoded.
    bool decoding() const { return decoding_; }

    // What the window's timers and the movie component report. `load` is
    // the number of the movie component's load a report belongs to (see
    // MovieControl::open): a report of any other load than the movie item
    // shown now is dropped.
    void itemTimerFired();  // Timer1
    void startTimerFired(); // Timer2
    void movieOpened();
    void moviePlayStateChanged(quint64 load, MoviePlayState newState);
    // `partial`: the file plays only in part (it is still shown).
    void movieFailed(quint64 load, bool partial);
    void movieClicked();

signals:
    // An item is on the screen (a picture drawn, a JPEG shown, a movie
    // opened and laid out); tests and benchmarks wait on it.
    void itemShown(const QString &path);
    // The start timer of a catalog build has fired.
    void catalogBuildRequested();
    // The movie was clicked during a catalog build: the builder is to ask
    // whether to stop.
    void buildInterrupted();
    // The movie component refused the play size; the player closes on the
    // message's answer.
    void playSizeRefused();

private:
    void setCaption();
    void stopItemTimer();
    void startImageTimer();
    // A picture or JPEG step: caption, toggle and timer before its decode.
    void beginStill();
    void requestStill(MediaKind kind);
    void stillDecoded(PreloadResult loaded);
    void failurePath();
    void skipFailedItem();
    void playSizeFailure();
    // Stops the item's timers and the movie component.
    void haltItem();
    void stopMovie();
    // A message of the player: the item is halted while it is up; `then`
    // runs on the answer (never when the window went meanwhile).
    void ask(const QString &text, MsgIcon icon, MsgButtons buttons, std::function<void(MsgAnswer)> then);
    void closePlayer();
    void itemSucceeded();
    void preloadNext();
    PreloadRequest requestFor(const QString &path, MediaKind kind) const;
    void continueMovieItem();
    bool fromShownMovie(quint64 load) const;

    PlayerView &view_;
    MovieControl &movie_;
    Preloader &preloader_;
    ProgramState &state_;
    Settings &settings_;
    std::function<int()> registeredCount_;
    MediaKind itemKind_ = MediaKind::PictureItem;
    int stepBackward_ = 0;
    // The movie component's load of the movie item shown; 0 while none is.
    quint64 movieLoad_ = 0;
    bool movieOpened_ = false;
    bool movieErrorSeen_ = false;
    bool waitingForOpen_ = false;
    bool decoding_ = false;
    // The item's timer starts once the decoded picture is shown.
    bool itemTimerPending_ = false;
    quint64 step_ = 0;
    bool stepping_ = false;
    bool stopped_ = false;
    bool messageUp_ = false;
    bool playing_ = false;
    int failuresInARow_ = 0;
};

} // namespace quorvid
