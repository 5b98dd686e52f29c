// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Taking a still of what the player window shows, for its three tools (copy,
// cut, print): playback paused for the tool, the capture frame over the
// shown picture, the whole picture grabbed into the still buffer Picture5 or
// range mode (a frozen snapshot in Picture4 on which the user marks a
// rectangle with the dotted band Shape1 and a live size readout). A copy
// then goes to the system clipboard magnified and mirrored; a cut or print
// still is handed on by signal.
//
// One per player window, its child; it works on what the window gives it
// (CaptureView) and goes with the window.

#include "platform/WindowPlacement.h"
#include "playback/CaptureView.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>

class QMouseEvent;

namespace quorvid {

struct ProgramState;
struct Settings;

// The tool that started the capture.
enum class CaptureAction { None = 0, Copy = 1, Cut = 2, Print = 3 };

class StillCapture : public QObject {
    Q_OBJECT
public:
    StillCapture(CaptureView &view, ProgramState &state, Settings &settings);

    // The toolbar's copy, cut and print buttons.
    void copy();
    void cut();
    void print();

    // Where a range selection stands.
    enum class RangeState { NoAnchor = 0, BandFollows = 1, Completing = 2 };

    CaptureAction action() const { return action_; }
    bool inRangeMode() const { return rangeMode_; }
    RangeState rangeState() const { return rangeState_; }
    // The capture frame in the window's pixels.
    QRect framePixels() const { return frame_; }
    // The still buffer's picture.
    QImage still() const;

    // Magnifies and mirrors the still buffer into Picture6 and puts it on
    // the system clipboard; a still too large to magnify is reported.
    // False when it failed.
    bool finishCopy();
    // "解除", a double click, the end of every completion.
    void leaveRangeMode();

signals:
    // The still a cut asked for, with the range panel's size readout it is
    // labelled with (empty: a cut of the whole picture).
    void stillForCut(const QImage &still, const QString &sizeText);
    // The still a print asked for, with the player's caption.
    void stillForPrint(const QImage &still, const QString &caption);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A tool begins: its action, playback paused, the busy pointer. False
    // while range mode is on.
    bool startTool(CaptureAction action);
    // The tools' shared work once startTool has paused: the frame, then the
    // whole grab and its hand-over, or range mode. Ends early when this
    // capture went while the repaint ran.
    void begin(CaptureAction action, bool range);
    void placeFrame();
    void grabWhole();
    void enterRangeMode();
    // The window's shown pixels inside `pixels` (window coordinates).
    QImage shownPixels(const QRect &pixels) const;
    void press(QMouseEvent *event);
    void move(QMouseEvent *event);
    void completeRange();
    // The still goes to its tool; false when the tool failed.
    bool handOver();
    // "コピーできません。..." and the normal pointer.
    void reportFailure(const QString &text);

    CaptureView &view_;
    const CaptureBoxes boxes_;
    ProgramState &state_;
    Settings &settings_;
    CaptureAction action_ = CaptureAction::None;
    bool rangeMode_ = false;
    RangeState rangeState_ = RangeState::NoAnchor;
    bool bandDrawn_ = false; // the pointer drew the band since its anchor was set
    QPointF anchor_;   // twips in Picture4
    TwipsRect band_;   // twips in Picture4
    TwipsRect snapshot_; // Picture4 in the window, twips
    QRect frame_;
};

} // namespace quorvid
