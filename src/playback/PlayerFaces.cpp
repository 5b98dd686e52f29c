// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlayerFaces.h"

#include "imaging/ImagingKit.h"
#include "imaging/ImgKitDisp.h"
#include "imaging/PictureBox.h"
#include "movie/MoviePlayer.h"
#include "platform/Accessibility.h"
#include "platform/CommandButton.h"
#include "playback/PlayerWindow.h"
#include "playback/Sequencer.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

namespace quorvid {

// ------------------------------------------------------------ the capture

QWidget &CaptureFace::window()
{
    // The face reads the window's controls and sequencer directly, so what it hands out stays
    // owned by the window.
    return w_;
}

MediaKind CaptureFace::shownKind() const
{
    return w_.sequencer_->itemKind();
}

// Null while a movie is the item, because a movie has no picture surface; test the result before
// using it.
QWidget *CaptureFace::shownSurface() const
{
    return w_.shownSurface();
}

// Asks isHidden rather than isVisible, so a bar that was shown counts even while the window itself
// is not on the screen.
bool CaptureFace::scrollBarShown(Qt::Orientation orientation) const
{
    return !(orientation == Qt::Horizontal ? w_.HScroll1 : w_.VScroll1)->isHidden();
}

TwipsSize CaptureFace::clientSize() const
{
    return w_.innerSize();
}

const MoviePlayer &CaptureFace::shownMovie() const
{
    return *w_.ActiveMovie1;
}

QImage CaptureFace::ownPicture() const
{
    return w_.Picture1->picture();
}

// The order is that of the CaptureBoxes fields. Shape1 is not a box of its own but the band that
// Picture4 draws.
CaptureBoxes CaptureFace::captureBoxes()
{
    return {w_.Picture3, w_.Picture4, w_.Shape1, w_.Picture5, w_.Picture6};
}

void CaptureFace::pauseForTool()
{
    w_.pauseForTool();
}

void CaptureFace::resumeAfterTool()
{
    w_.resumeAfterTool();
}

// Works on the handle of the loaded JPEG, which freeKitImage sets back to 0, so it is for use
// while a JPEG is the shown item.
void CaptureFace::copyShownJpeg()
{
    w_.kit_.ImgKitEffect(w_.ImgKitFile1Handle, ImgKitEffectClipboardAction);
}

QAbstractButton &CaptureFace::releaseButton()
{
    return *w_.SSCommand10;
}

// The range panel is raised last, or the toolbar would lie over it.
void CaptureFace::raiseToolbars(bool rangePanel)
{
    w_.SSPanel1->raise();
    if (rangePanel)
        w_.SSPanel4->raise();
}

void CaptureFace::reachRangeTools(bool reach)
{
    w_.reachRangeTools(reach);
}

void CaptureFace::showSizeReadout(const QString &text)
{
    w_.Label4->setText(text);
}

QString CaptureFace::sizeReadout() const
{
    return w_.Label4->text();
}

// Returns the scale constant stored with the entry, not its index, so the list can be reordered
// without changing the result.
int CaptureFace::readoutUnit() const
{
    return w_.Combo1->currentData().toInt();
}

// ------------------------------------------------------ the catalog builder

QWidget &BuildFace::window()
{
    return w_;
}

Preloader &BuildFace::preloader()
{
    return w_.preloader();
}

MoviePlayer &BuildFace::movie()
{
    return *w_.ActiveMovie1;
}

PictureBox &BuildFace::shownPicture()
{
    return *w_.Picture2;
}

PictureBox &BuildFace::placeholder()
{
    return *w_.Picture7;
}

void BuildFace::parkKitDisplay(double top)
{
    w_.ParkKitDisplay(top);
}

TwipsSize BuildFace::windowSize() const
{
    return w_.outerSize();
}

TwipsSize BuildFace::clientSize() const
{
    return w_.innerSize();
}

void BuildFace::resizeWindow(double width, double height)
{
    w_.setOuterSize(width, height);
}

QWidget &BuildFace::swapNotice()
{
    return *w_.SSPanel2;
}

void BuildFace::listUnreadable(const QString &path)
{
    w_.List1->addItem(path);
}

// The panel goes to the corner before the window takes the given size, so that size is counted
// from the panel's own top left.
void BuildFace::showUnreadableFiles(double width, double height)
{
    w_.SSPanel3->move(0, 0);
    w_.setOuterSize(width, height);
    w_.Picture2->hide();
    w_.Picture7->hide();
    w_.ActiveMovie1->setSourcePath(QString());
    w_.ActiveMovie1->hide();
    w_.SSPanel3->raise();
    w_.SSPanel3->show();
    // The panel covers the toolbar: the keyboard is on its button.
    setTabReach(w_.SSPanel1, false, w_.SSPanel3->geometry());
    w_.SSCommand9->setFocus(Qt::OtherFocusReason);
}

// This closes the window, which is then deleted along with this face; keep no reference to either
// after the call.
void BuildFace::endCatalogBuild()
{
    w_.endCatalogBuild();
}

} // namespace quorvid
