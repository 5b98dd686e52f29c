// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The imaging kit's display: shows one kit image at a size.
//
// Set the handle and the action, then execute():
// - Action 1: the image at its own size; when the display is smaller, its
//   own scroll bars (inside the display) move the image.
// - Action 2: the image stretched to the display's size (decoded at the DCT
//   scale that covers that size, then smoothed to it).
// - Action 3: the image at its own size, no scroll bars: the part beyond
//   the display's right and bottom edges is cut off.
// Actions 1 and 3 look the same whenever the display has the image's own
// size, which is how the player uses them; they differ only in a display
// smaller than the image.
//
// execute() draws into the display's own picture, which the display keeps
// and paints in paintEvent (so QWidget::grab holds it) until the next
// execute() or clear(): freeing the kit image afterwards leaves the shown
// picture in place, as a grab after the free needs. A later resize
// stretches the kept picture (Action 2) or shows more or less of it
// (Actions 1, 3) until the next execute().

#include "imaging/ImagingKit.h"

#include <QImage>
#include <QWidget>

class QScrollBar;

namespace quorvid {

class ImgKitDisp : public QWidget {
    Q_OBJECT

public:
    static constexpr int OwnSizeScrolled = 1;
    static constexpr int Stretched = 2;
    static constexpr int OwnSize = 3;

    explicit ImgKitDisp(ImagingKit &kit, QWidget *parent = nullptr);

    ImgKitHandle handle() const { return handle_; }
    void setHandle(ImgKitHandle handle) { handle_ = handle; }
    int action() const { return action_; }
    void setAction(int action) { action_ = action; }

    // Shows the handle's image by the action; on failure (no such image,
    // damaged data, an action other than 1 to 3) the display keeps what it
    // showed and Failed, NoHandle or UnknownHandle comes back with `error`.
    ImgKitStatus execute(QString *error = nullptr);

    // Shows nothing (the background).
    void clear();

    // The picture the display keeps (own size for Actions 1 and 3, the
    // display's size in device pixels for Action 2).
    QImage shownImage() const { return shown_; }
    // The size the kit decoded the image at for the last execute().
    QSize decodedSize() const { return decodedSize_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layOutScrollBars();

    ImagingKit &kit_;
    ImgKitHandle handle_ = 0;
    int action_ = OwnSize;
    int shownAction_ = OwnSize;
    QImage shown_;
    QSize decodedSize_;
    QScrollBar *hBar_;
    QScrollBar *vBar_;
};

} // namespace quorvid
