// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player window as the still capture and the catalog builder see it:
// two small adapters over its controls, made and owned by the window.

#include "playback/BuildView.h"
#include "playback/CaptureView.h"

namespace quorvid {

class PlayerWindow;

// Holds a reference and no state of its own, so each answer is the window's present one. The
// window makes it after its controls and sequencer and must outlive every use of it.
class CaptureFace final : public CaptureView {
public:
    explicit CaptureFace(PlayerWindow &window)
        : w_(window)
    {
    }
    QWidget &window() override;
    MediaKind shownKind() const override;
    QWidget *shownSurface() const override;
    bool scrollBarShown(Qt::Orientation orientation) const override;
    TwipsSize clientSize() const override;
    // Refers to the one movie control whatever item is shown; shownKind tells whether a movie is
    // the item.
    const MoviePlayer &shownMovie() const override;
    QImage ownPicture() const override;
    CaptureBoxes captureBoxes() override;
    void pauseForTool() override;
    void resumeAfterTool() override;
    void copyShownJpeg() override;
    QAbstractButton &releaseButton() override;
    void raiseToolbars(bool rangePanel) override;
    void reachRangeTools(bool reach) override;
    void showSizeReadout(const QString &text) override;
    QString sizeReadout() const override;
    int readoutUnit() const override;

private:
    PlayerWindow &w_;
};

// Lets the builder drive the same controls that play items, with sizes given in twips. As with
// CaptureFace, the reference is valid only while the window lives.
class BuildFace final : public BuildView {
public:
    explicit BuildFace(PlayerWindow &window)
        : w_(window)
    {
    }
    QWidget &window() override;
    Preloader &preloader() override;
    MoviePlayer &movie() override;
    PictureBox &shownPicture() override;
    PictureBox &placeholder() override;
    void parkKitDisplay(double top) override;
    TwipsSize windowSize() const override;
    TwipsSize clientSize() const override;
    void resizeWindow(double width, double height) override;
    QWidget &swapNotice() override;
    void listUnreadable(const QString &path) override;
    // Hides the pictures and the movie and leaves the list panel in front, so files are added with
    // listUnreadable to fill what it shows.
    void showUnreadableFiles(double width, double height) override;
    void endCatalogBuild() override;

private:
    PlayerWindow &w_;
};

} // namespace quorvid
