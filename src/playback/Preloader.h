// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads and decodes the next pictures or JPEG images of the play queue off
// the user-interface thread, at the size they will be shown, so stepping
// to one only draws it. A result is used only for the same file, unchanged
// on disk, shown at the same size and with the same settings.
//
// Pixels are counted against the memory budget (core/PixelBudget): a
// decode asks for its bytes (the own picture and its stretched copy, or
// the decoded JPEG) before it makes them, and the result's images give
// them back when their last copy goes, wherever they are shown by then. The
// item to show is refused only when it alone passes the budget (it is
// then unreadable); a read-ahead that would pass it beside what is held is
// dropped, and decoded when its item is shown.

#include "core/PixelBudget.h"
#include "imaging/ImagingKit.h"
#include "imaging/PictureLoader.h"
#include "media/MediaKind.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace quorvid {

// How an item will be shown: what the preload needs to make the same
// picture the player would.
struct PreloadRequest {
    QString path;
    MediaKind kind = MediaKind::PictureItem; // a picture or a JPEG
    int playSize = 0;
    int fullScreenPlay = 0;
    int rasterOp = 0;
    float twipsPerPixelX = 15;
    float twipsPerPixelY = 15;
    QSize screenPixels;        // the screen the item will be shown on
    QSize fullScreenPixels;    // the window's client size when it covers the screen
    double dpi = 96;
    // When valid, the item is decoded for this size in pixels whatever the
    // play size (a thumbnail): a picture is stretched to it, a JPEG decoded
    // at the smallest scale that covers it.
    QSize decodeFor;
    bool sameShowingAs(const PreloadRequest &other) const;
};

struct PreloadResult {
    PreloadRequest request;
    bool ok = false;
    QImage ownPicture;     // picture: as loaded
    QImage shownPicture;   // picture: stretched to the size shown (the
                           // own picture itself when that is the same)
    PreparedJpeg jpeg;     // JPEG: decoded for the size shown
    qint64 fileSize = -1;  // the file when it was read
    QDateTime modified;
    bool stillCurrent() const;
};

// Size in pixels at which a picture of `own` pixels is shown.
QSize shownPixelsFor(const PreloadRequest &request, QSize own);

// True while a decode of any preloader is still at work (also one given
// up); the program's end does not wait for them.
bool decodesRunning();

class Preloader : public QObject {
    Q_OBJECT
public:
    // Asked by a decode with the bytes of pixels it is about to make;
    // false: they are over the memory budget, and the decode fails.
    using PixelRequest = std::function<bool(qint64 bytes)>;
    // How an item is read and decoded on a worker: by default as the
    // player shows it (pictures through the picture loader, JPEGs through
    // the imaging kit).
    using Decoder = std::function<PreloadResult(const PreloadRequest &, const PixelRequest &)>;
    explicit Preloader(int decodeBudgetMs = PictureDecodeBudgetMs, Decoder decoder = {},
                       std::shared_ptr<PixelBudget> pixelBudget = programPixelBudget());
    ~Preloader() override;

    // Read-ahead: preloads these items on the preloader's own two workers.
    // Preloads already under way for them go on, those for other items are
    // dropped.
    void start(const QList<PreloadRequest> &requests);
    // The item to show: `done` gets its result on this thread, from the
    // event loop, never inside the call. A read-ahead of that file and
    // showing is taken over (read again when it failed or the file changed
    // since); otherwise it is decoded now, ahead of any read-ahead. A newer
    // take drops an older one that has not reported yet.
    void take(const PreloadRequest &request, std::function<void(PreloadResult)> done);
    // Drops the take that has not reported (its `done` never runs).
    void cancelTake();
    // Drops everything, read-ahead and take.
    void cancel();
    bool busy() const;

signals:
    // A read-ahead has finished.
    void finished();

private:
    struct Job {
        PreloadRequest request;
        mutable std::mutex mutex;
        bool started = false;
        bool finished = false;
        bool cancelled = false;
        bool overBudget = false; // given up: its decode ran too long
        bool readAhead = true;
        std::chrono::steady_clock::time_point startedAt;
        PreloadResult result;
    };
    // What a worker posts its result to; cleared when the preloader goes.
    struct Link {
        std::mutex mutex;
        Preloader *owner = nullptr;
    };
    std::shared_ptr<Job> launch(const PreloadRequest &request, bool readAhead);
    void jobFinished(const std::shared_ptr<Job> &job);
    void checkBudgets();
    static void drop(const std::shared_ptr<Job> &job);
    // Gives up a job whose decode runs past its budget; true when it did.
    bool giveUpIfOverBudget(const std::shared_ptr<Job> &job, std::chrono::steady_clock::time_point now) const;
    std::shared_ptr<Link> link_;
    const int budgetMs_;
    const Decoder decoder_;
    const std::shared_ptr<PixelBudget> pixelBudget_;
    QTimer budgetTimer_;
    QList<std::shared_ptr<Job>> jobs_; // read-ahead
    std::shared_ptr<Job> taken_;
    std::function<void(PreloadResult)> takenDone_;
};

} // namespace quorvid
