// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The movie player component: opens a movie or sound file, plays it and
// shows its picture and its own panels. Built on libmpv (MpvCore); the
// picture is painted by MoviePicture, so QWidget::grab of the window that
// holds the component contains the current frame.
//
// Members (getter / setter pairs carry the names the program uses):
//   SourcePath            setSourcePath(path) opens the file without waiting;
//                         the outcome comes as OpenCompleted or
//                         PlaybackError. "" closes. Reads the path set, ""
//                         while none is.
//   LengthSeconds         length of the open file, 0 before it is open.
//   PositionSeconds       setPositionSeconds(s) seeks to exactly s (clamped
//                         to 0 .. length); reads the cached position.
//   RangeEndSeconds       playback ends there; 0 (the default for each new
//                         file) or anything from the length on means the
//                         end of the file.
//   RepeatCount           plays per start: 1 once, 0 without end, n n times.
//   WindowSizeMode        0 own size, 1 double, 2 1/16, 3 1/4, 4 1/2 of the
//                         screen, 5 maximum (screen width - 100 by screen
//                         height - 1100 twips). setWindowSizeMode returns
//                         false and keeps the old mode for any other value
//                         and for a picture too large to show. The
//                         component's width and height follow at once.
//   FullScreen            setFullScreen(true) shows the picture over the
//                         whole screen in a frameless window from the next
//                         StartPlayback on (at once when playing); a key or
//                         a click there returns and clears the flag. A new
//                         SourcePath or hiding the component takes the view
//                         down until the next StartPlayback. Returns false
//                         when there is no screen.
//   DisplayPanelVisible, ControlPanelVisible, PositionControlsVisible,
//   SelectionControlsVisible, TrackerVisible
//                         show or hide the parts of the panels; the
//                         component's height includes what is shown.
//   PictureWidth, PictureHeight
//                         picture size in pixels, 0 for a file without one.
//   StartPlayback()       plays from the position (from the selection start
//                         when the position is at the end of the range, or
//                         when the core has already decoded to the end, as
//                         a very short sound does while it waits paused).
//   PausePlayback()       pauses, keeping the position.
//   StopPlayback()        stops and goes back to the selection start.
//
// Events (Qt signals, always on the UI thread):
//   OpenCompleted()                the file is open; length and picture
//                                  size are known.
//   PlayStateChanged(old, new)     MoviePlayState (stopped, paused,
//                                  running); raised on every change. When
//                                  playback reaches the range end for the
//                                  last time it stops there (running ->
//                                  stopped) with PositionSeconds equal to
//                                  the range end, which is LengthSeconds
//                                  when no earlier end was set. This end
//                                  comes also when the core tells nothing
//                                  of it: when it pauses itself there, or
//                                  reports no progress for longer than the
//                                  rest of the range (and a margin).
//   Clicked()                      the user clicked the picture.
//   pictureUpdated()               a new frame has been drawn into the
//                                  picture (after a seek while paused too);
//                                  a grab taken after it shows that frame.
//   positionShown()                the frame at the position last set is
//                                  drawn (a seek has settled and drawn its
//                                  frame, or a frame came with no seek
//                                  outstanding).
//   PlaybackError(code, description, source)
//                                  code (ErrorCode) PartialPlayback: the
//                                  file opened but only some of its
//                                  streams can be played (playback goes on;
//                                  OpenCompleted follows). Other codes are
//                                  failures: the file is not open. After
//                                  the event the component shows its own
//                                  report as a notice in its display (never
//                                  a box), unless the owner's reportWanted
//                                  function says no: the text and the
//                                  path, over the picture area, also with
//                                  the display panel hidden. One notice at
//                                  a time; a new SourcePath takes it down,
//                                  and the notice of PartialPlayback (over
//                                  a picture that plays) goes after 5 s.
//
// Every event is emitted for the file set last (see loadNumber), except
// the stop told when a new SourcePath leaves a playing file, which still
// belongs to the file left.
//
// Place and size in twips: moveTwips, setTwipsGeometry, leftTwips ...
// take the screen's TwipsPerPixelX / TwipsPerPixelY.
//
// Reads never wait for libmpv: they are served from the values the
// component keeps from libmpv's notifications.

#include "movie/MoviePlayState.h"
#include "movie/MovieSize.h"
#include "movie/MpvCore.h"
#include "platform/Screen.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

namespace quorvid {

class MoviePanels;
class MoviePicture;
class MovieFullScreenView;

class MoviePlayer : public QWidget {
    Q_OBJECT
public:
    // PlaybackError codes.
    enum ErrorCode : qint16 {
        PartialPlayback = 578,   // opened, but some streams cannot be played
        FileMissing = 601,       // no file at the path
        NotAFile = 602,          // a directory or another non-file
        UnknownFormat = 603,     // not a media file (an empty file too)
        NothingToPlay = 604,     // a media file without any playable stream
        CorruptFile = 605,       // damaged data or a read error
        OpenTimedOut = 606,      // the file did not open within OpenTimeLimitMs
        PlayerUnavailable = 607, // libmpv could not be started
    };
    Q_ENUM(ErrorCode)
    static constexpr int OpenTimeLimitMs = 15000;

    explicit MoviePlayer(QWidget *parent = nullptr);
    ~MoviePlayer() override;

    QString SourcePath() const { return source_; }
    void setSourcePath(const QString &path);
    // The number of the file set last: one more with each SourcePath set
    // ("" too), never 0 once one is. An owner keeps it to tell an event of
    // the file it set from one of a file set before, even at the same path.
    quint64 loadNumber() const { return token_; }

    // Asked after each PlaybackError, before the component shows its own
    // report of it: false keeps the report hidden. It only answers (it
    // changes nothing of the component). Unset, every report shows.
    using ReportWanted = std::function<bool(ErrorCode code)>;
    void setReportWanted(ReportWanted wanted) { reportWanted_ = std::move(wanted); }

    double LengthSeconds() const { return length_; }
    double PositionSeconds() const { return position_; }
    void setPositionSeconds(double seconds);
    double RangeEndSeconds() const { return rangeEnd_; }
    void setRangeEndSeconds(double seconds);
    int RepeatCount() const { return repeatCount_; }
    void setRepeatCount(int count);

    int WindowSizeMode() const { return sizeMode_; }
    bool setWindowSizeMode(int mode);
    bool FullScreen() const { return fullScreen_; }
    bool setFullScreen(bool on);

    bool DisplayPanelVisible() const { return displayPanel_; }
    void setDisplayPanelVisible(bool on);
    bool ControlPanelVisible() const { return controlPanel_; }
    void setControlPanelVisible(bool on);
    bool PositionControlsVisible() const { return positionControls_; }
    void setPositionControlsVisible(bool on);
    bool SelectionControlsVisible() const { return selectionControls_; }
    void setSelectionControlsVisible(bool on);
    bool TrackerVisible() const { return tracker_; }
    void setTrackerVisible(bool on);

    int PictureWidth() const { return ownPicture_.width(); }
    int PictureHeight() const { return ownPicture_.height(); }

    void StartPlayback();
    void PausePlayback();
    void StopPlayback();

    MoviePlayState playState() const { return state_; }
    bool isOpen() const { return phase_ == Phase::Open; }
    double selectionStartSeconds() const { return selectionStart_; }

    // Place and size in twips.
    void moveTwips(double left, double top, float twipsPerPixelX, float twipsPerPixelY);
    void setTwipsGeometry(double left, double top, double width, double height, float twipsPerPixelX,
                          float twipsPerPixelY);
    double leftTwips(float twipsPerPixelX) const;
    double topTwips(float twipsPerPixelY) const;
    double widthTwips(float twipsPerPixelX) const;
    double heightTwips(float twipsPerPixelY) const;

    // The picture's place inside the component, in pixels.
    QRect pictureRect() const;

    // The component's own report of the last failure ("" while none is
    // shown): the description, a line end and the path.
    QString noticeText() const;

signals:
    void OpenCompleted();
    void PlayStateChanged(quorvid::MoviePlayState oldState, quorvid::MoviePlayState newState);
    void Clicked();
    void pictureUpdated();
    void positionShown();
    void PlaybackError(quorvid::MoviePlayer::ErrorCode code, const QString &description, const QString &source);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum class Phase { Closed, Opening, Open, Failed };

    bool isCurrentFile() const;
    void resetFile();
    void setState(MoviePlayState state);
    void seekTo(double seconds);
    void reachRangeEnd();
    bool rangeEndActive() const;
    double effectiveEnd() const;
    bool coreAtEnd() const;
    void checkCoreEnd();
    void armEndWatch();
    void failOpen(ErrorCode code);
    void failLater(ErrorCode code);
    // Raises PlaybackError and, when the owner wants it, shows the report.
    // False when the component was destroyed or another file was set
    // meanwhile.
    bool reportError(ErrorCode code);
    void tryCompleteOpen();
    void relayout();
    void placeParts();
    QSize shownPictureSize() const;
    QSize renderSize() const;
    void renderFrame();
    void updatePanels();
    void showFullScreenView();
    void hideFullScreenView();
    void showNotice(const QString &description, const QString &path, bool transient);
    void clearNotice();
    QSize noticeSize() const;

    void seekSettled();
    void onCommandReplied(quint64 token, qint64 entryId, MpvError error);
    void onFileStarted(qint64 entryId);
    void onFileLoaded();
    void onFileEnded(qint64 entryId, MpvEndReason reason, MpvError error);
    void onPlaybackRestarted();
    void onPropertyChanged(MpvProperty property, const QVariant &value);
    void onPropertyReplied(quint64 token, const QVariant &value);

    std::unique_ptr<MpvCore> core_;
    MpvFrameBuffer frame_;
    MoviePicture *picture_ = nullptr;
    MoviePanels *panels_ = nullptr;
    MovieFullScreenView *fullScreenView_ = nullptr;
    QLabel *notice_ = nullptr;
    QString noticeText_;
    ReportWanted reportWanted_;
    ScreenMetrics screen_;
    QTimer openTimer_;
    QTimer noticeTimer_;
    QTimer endWatch_; // while running: the core has gone quiet past the end

    QString source_;
    Phase phase_ = Phase::Closed;
    quint64 token_ = 0;         // one per file set
    qint64 expectedEntry_ = -1; // libmpv's entry for the file set
    qint64 startedEntry_ = -1;  // libmpv's entry being played
    bool fileLoaded_ = false;
    bool lengthKnown_ = false;
    bool tracksKnown_ = false;
    bool expectPicture_ = false;
    bool partial_ = false;
    double pendingSeek_ = -1;

    double length_ = 0;
    double position_ = 0;
    double rangeEnd_ = 0;
    double selectionStart_ = 0;
    int repeatCount_ = 1;
    int playsDone_ = 0;
    bool seekPending_ = false; // libmpv still reports the position before a seek
    bool frameSinceSeek_ = false; // a frame was drawn after the last seek was sent
    quint64 seeksSent_ = 0;     // seeks sent to the core, over all files
    quint64 seeksAnswered_ = 0; // the last of them the core has replied to
    QElapsedTimer panelsShown_; // since the panels last showed the position
    bool atRangeEnd_ = false;  // stopped at the range end; position held there
    // What the core last reported, whatever the component's own state: its
    // position and end flag for this file (unknown again from each seek
    // sent), and whether it is paused (it pauses itself at a file's end).
    double corePosition_ = -1; // -1 while unknown
    bool coreEof_ = false;
    bool corePaused_ = true;
    MoviePlayState state_ = MovieStopped;
    QSize ownPicture_{0, 0};

    int sizeMode_ = MovieOwnSize;
    bool fullScreen_ = false;
    bool displayPanel_ = true;
    bool controlPanel_ = true;
    bool positionControls_ = false;
    bool selectionControls_ = false;
    bool tracker_ = true;
};

} // namespace quorvid
