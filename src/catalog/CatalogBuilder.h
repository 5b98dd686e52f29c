// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// BuildCatalog: walks the list the main window shows, shows each file in
// the player window as the player would, and puts its thumbnail with its
// name and details into the next cell of the catalog window. A step
// machine on the event loop: every wait (a decode on the preloader's
// workers, a movie opening, its frame at the grab position) continues on
// the event that ends it, and the user's clicks and the catalog window's
// buttons are handled between the steps. Files that cannot be read are
// listed on the player's unreadable-files panel at the end.
//
// The builder is a child of the player window and drives it through
// BuildView: closing the player (the catalog window's stop question) ends
// the build at once.

#include "core/ProgramState.h"
#include "media/MediaKind.h"
#include "platform/MessageBox.h"
#include "playback/Preloader.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quorvid {

class BuildView;
class CatalogWindow;
struct Settings;

// The list a build walks, taken once at its start.
struct CatalogSource {
    QStringList paths;  // full paths, in the list's order
    QString countText;  // the count shown beside the file pane
};

class CatalogBuilder : public QObject {
    Q_OBJECT
public:
    // `catalogWindow` gives the open catalog window or opens a new one
    // (hidden, placed at the right edge of the screen).
    CatalogBuilder(BuildView &player, ProgramState &state, Settings &settings, CatalogSource source,
                   std::function<CatalogWindow *()> catalogWindow);
    ~CatalogBuilder() override;

    void BuildCatalog();
    bool running() const { return running_; }
    // The user clicked the player window (true): before the next file the
    // builder asks whether to stop. The catalog window's own stop question
    // holds the build while it is up (true) and lets it go on when
    // answered (false).
    void setInterrupted(bool interrupted);
    // Paths of this run's unreadable files, in list order.
    const QStringList &failedFiles() const { return failed_; }

signals:
    // A cell has been made (tests and benchmarks follow the build).
    void cellMade(int cellCount);
    // The build has ended: the ending has run (or the player went).
    void finished();

private:
    bool alive() const;
    // Lets pending events run (for `delayMs` at least), then goes on with
    // `next` (never once the builder or the player has gone).
    void yieldThen(void (CatalogBuilder::*next)(), int delayMs = 0);
    void nextFile();
    void processFile();
    PreloadRequest requestFor(int index) const;
    void readAhead();
    // Whether the picture or JPEG in progress is shown in the player window.
    bool showsInPlayer() const;
    void stillLoaded(const PreloadResult &loaded);
    void openMovie();
    void movieOpened();
    void movieFailed();
    void movieShown();
    void grabMovie();
    // The cell being made is the first of a new catalog.
    bool firstCellOfCatalog() const;
    void prepareCell();
    void placeCell();
    void paintCell();
    void countCell();
    void startNewSheet();
    void sheetStarted();
    void fileFailed();
    void ending();
    void endRun();
    void showPlaceholder();

    BuildView &view_;
    QPointer<QWidget> player_; // the window of view_, gone once it closes
    ProgramState &state_;
    Settings &settings_;
    CatalogSource source_;
    std::function<CatalogWindow *()> catalogWindow_;
    QPointer<CatalogWindow> window_;
    QStringList failed_;
    int index_ = 0;
    int last_ = -1;
    bool running_ = false;
    bool sheetJustStarted_ = false;
    bool askingToStop_ = false;
    bool interrupted_ = false;
    bool readAheadStarted_ = false;
    PreloadRequest readAheadShape_; // what the read-ahead decodes for
    QElapsedTimer lastShown_;      // since the player window last showed a file
    bool playerShowsStill_ = false; // ... and it was a picture or a JPEG
    // The file in progress.
    MediaKind kind_ = MediaKind::PictureItem;
    QString details_;
    QImage shown_;           // what the thumbnail is made of
    bool placeholder_ = false;
    bool waitingForOpen_ = false;
    bool waitingForFrame_ = false;
    bool frameAtPosition_ = false; // the frame at the grab position is drawn
    QTimer frameWait_;
};

} // namespace quorvid
