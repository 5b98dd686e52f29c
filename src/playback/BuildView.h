// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the catalog builder needs of the player window, and nothing more:
// the surfaces it shows each file on, the window's size, the swap notice,
// the list of unreadable files and the end of the build. The player window
// gives it; tests may give a fake.

#include "playback/PlayLayout.h"

#include <QString>

class QWidget;

namespace quorvid {

class MoviePlayer;
class PictureBox;
class Preloader;

class BuildView {
public:
    virtual ~BuildView() = default;

    // The player window: its caption, the parent of the builder and of its
    // question.
    virtual QWidget &window() = 0;
    virtual Preloader &preloader() = 0;
    virtual MoviePlayer &movie() = 0;
    // Picture2, the shown picture, and Picture7, the placeholder of a file
    // without a picture.
    virtual PictureBox &shownPicture() = 0;
    virtual PictureBox &placeholder() = 0;
    virtual void parkKitDisplay(double top) = 0;

    virtual TwipsSize windowSize() const = 0; // outer
    virtual TwipsSize clientSize() const = 0; // inner
    virtual void resizeWindow(double width, double height) = 0;

    // SSPanel2, "making the swap file", shown while a new sheet is made.
    virtual QWidget &swapNotice() = 0;
    // A file could not be read: it goes on the unreadable files' list.
    virtual void listUnreadable(const QString &path) = 0;
    // The build has ended with unreadable files: their panel over the
    // window (resized to `width` by `height`), the keyboard on its button.
    virtual void showUnreadableFiles(double width, double height) = 0;
    // The build has ended: the main window back, the player closed.
    virtual void endCatalogBuild() = 0;
};

} // namespace quorvid
