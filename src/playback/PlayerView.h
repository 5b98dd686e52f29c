// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the sequencer needs of the player window and of the movie component,
// and nothing more: the window shows an item it is handed, the component
// opens, plays and reports a file. The player window and an adapter over
// the movie component implement these; tests give fakes.

#include "media/MediaKind.h"
#include "platform/MessageBox.h"

#include <QSize>
#include <QString>
#include <functional>

class QObject;
class QTimer;

namespace quorvid {

struct PreloadResult;
struct PreparedJpeg;

class PlayerView {
public:
    virtual ~PlayerView() = default;

    virtual void setCaption(const QString &caption) = 0;
    // The play toggle: its caption names the action it offers ("停止" while
    // playing), and whether it can be pressed.
    virtual void showPlayState(bool playing) = 0;
    virtual void enablePlayToggle(bool enabled) = 0;
    // A step begins: the scroll bars of the item before go.
    virtual void hideScrollBars() = 0;

    // The surface is cleared for the next item, whose picture or image is
    // still being decoded (or whose movie is opening), and the window's
    // resize handler will lay it out afresh. `previous` is the kind of the
    // item that was shown.
    virtual void clearForPicture(MediaKind previous) = 0;
    virtual void clearForJpeg(MediaKind previous) = 0;
    virtual void clearForMovie(MediaKind previous) = 0;
    // The decoded item is laid out for the play size and shown; false
    // when it cannot be.
    virtual bool showPicture(const PreloadResult &loaded) = 0;
    virtual bool showJpeg(PreparedJpeg &&jpeg) = 0;
    // The window is fitted round the movie component.
    virtual void fitToMovie() = 0;

    // The client size in pixels the window has when it covers the screen.
    virtual QSize fullScreenClientSize() const = 0;
    // Timer1 (the item's timer) and Timer2 (the movie's start delay).
    virtual QTimer &itemTimer() = 0;
    virtual QTimer &startTimer() = 0;
    // A message of the player over the window; `then` runs on the answer,
    // queued on `context`, and never once `context` has gone.
    virtual void ask(const MessageBoxRequest &request, QObject *context, std::function<void(MsgAnswer)> then) = 0;
    // The window closes (from the event loop, not inside the call).
    virtual void closeWindow() = 0;
};

class MovieControl {
public:
    virtual ~MovieControl() = default;

    virtual QString sourcePath() const = 0;
    // Opens a file; the component reports the open or its failure later.
    // Returns the number of this load (never 0): the component's play
    // state changes and errors come with the number of the load they
    // belong to, so that one of a file opened before (at the same path
    // too) is told apart.
    virtual quint64 open(const QString &path) = 0;
    virtual bool isOpen() const = 0;
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // The play size and full-screen setting; false when refused.
    virtual bool applyPlaySize(int playSize, bool fullScreen) = 0;
    // The component shows its own report of the file.
    virtual bool hasNotice() const = 0;
    virtual double positionSeconds() const = 0;
    virtual double lengthSeconds() const = 0;
    virtual void setPositionSeconds(double seconds) = 0;
    virtual void setRangeEndSeconds(double seconds) = 0;
};

} // namespace quorvid
