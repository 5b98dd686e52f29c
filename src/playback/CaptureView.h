// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the still capture (copy, cut and print) needs of the player window,
// and nothing more: what is shown and where, the boxes a still is taken
// into, the range panel, and pausing for the tool. The player window gives
// it; tests may give a fake.

#include "media/MediaKind.h"
#include "playback/PlayLayout.h"

#include <QImage>
#include <QString>

class QAbstractButton;
class QWidget;

namespace quorvid {

class MoviePlayer;
class PictureBox;
class SelectionBand;

// The boxes of the player window the capture works in.
struct CaptureBoxes {
    PictureBox *frame = nullptr;    // Picture3: the capture frame's place
    PictureBox *snapshot = nullptr; // Picture4: the frozen picture range mode marks on
    SelectionBand *band = nullptr;  // Shape1: the dotted band, drawn by the snapshot
    PictureBox *still = nullptr;    // Picture5: the still buffer
    PictureBox *copy = nullptr;     // Picture6: a copy's magnified picture
};

class CaptureView {
public:
    virtual ~CaptureView() = default;

    // The player window: what a grab renders, the parent of the capture's
    // messages and of its key preview.
    virtual QWidget &window() = 0;
    virtual MediaKind shownKind() const = 0;
    // The surface of the shown picture or JPEG (none for a movie), whether
    // each scroll bar shows, and the window's inner size.
    virtual QWidget *shownSurface() const = 0;
    virtual bool scrollBarShown(Qt::Orientation orientation) const = 0;
    virtual TwipsSize clientSize() const = 0;
    virtual const MoviePlayer &shownMovie() const = 0;
    // The loaded picture at its own size (Picture1).
    virtual QImage ownPicture() const = 0;
    virtual CaptureBoxes captureBoxes() = 0;

    // Pausing for the tool: playing stops and PausedForTool is set; the
    // resume plays on when it was set, and clears it.
    virtual void pauseForTool() = 0;
    virtual void resumeAfterTool() = 0;
    // The shown JPEG, whole at its own size, onto the system clipboard.
    virtual void copyShownJpeg() = 0;

    // The range panel: "解除", the toolbar and the panel raised over the
    // snapshot (the toolbar alone when `rangePanel` is false), the keyboard
    // on the panel or on the toolbar, the size readout and its unit.
    virtual QAbstractButton &releaseButton() = 0;
    virtual void raiseToolbars(bool rangePanel) = 0;
    virtual void reachRangeTools(bool reach) = 0;
    virtual void showSizeReadout(const QString &text) = 0;
    virtual QString sizeReadout() const = 0;
    virtual int readoutUnit() const = 0;
};

} // namespace quorvid
