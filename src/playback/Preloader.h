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
//
// Decodes run on one pool of workers, as many as the machine has cores
// (QThread::idealThreadCount(), at least two). The read-ahead goes as far
// as its bytes allow (readAheadBytes()): once the results waiting for
// their items hold them, or the pixel budget has refused one, the next
// waits until an item is taken.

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
#include <deque>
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
    QString error;         // why it failed (read, decoder, memory); empty when ok
    qint64 fileSize = -1;  // the file when it was read
    QDateTime modified;
    bool stillCurrent() const;
};

// Size in pixels at which a picture of `own` pixels is shown.
QSize shownPixelsFor(const PreloadRequest &request, QSize own);

// True while a decode of any preloader is still at work (also one given
// up); the program's end does not wait for them.
bool decodesRunning();

// The decode workers: QThread::idealThreadCount(), at least two. The
// read-ahead fills them all; the item to show goes to the first one free.
int decodeWorkerCount();

// The bytes the results read ahead and not yet taken may hold (their
// pixels and the file bytes they keep): ReadAheadBytesPerWorker for every
// decode worker, at most the pixel budget's limit / ReadAheadShareOfBudget.
// A few results a worker keep the workers busy while the items are taken;
// the read-ahead banks no more, since what it frees later stays with the
// workers' allocators.
inline constexpr qint64 ReadAheadBytesPerWorker = qint64(4) << 20;
inline constexpr qint64 ReadAheadShareOfBudget = 16;
qint64 readAheadBytes(qint64 pixelBudgetLimit);

// How far a preloader reads ahead.
struct ReadAheadBounds {
    // Read-ahead decodes at work at once; 0: one for every decode worker.
    int atOnce = 0;
    // Bytes the waiting results may hold; negative: readAheadBytes() of
    // the pixel budget's limit.
    qint64 bytes = -1;
};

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
                       std::shared_ptr<PixelBudget> pixelBudget = programPixelBudget(),
                       ReadAheadBounds bounds = {});
    ~Preloader() override;

    // Read-ahead: preloads these items, in this order, as far as the
    // bounds let it. Preloads already under way or done for them are kept,
    // those for other items are dropped. A result for a thumbnail
    // (decodeFor), read ahead or taken, keeps no file bytes.
    void start(const QList<PreloadRequest> &requests);
    // The item to show: `done` gets its result on this thread, from the
    // event loop, never inside the call. A read-ahead of that file and
    // showing is taken over (read again when it failed or the file changed
    // since); otherwise it is decoded now, ahead of any read-ahead. A newer
    // take drops an older one that has not reported yet.
    void take(const PreloadRequest &request, std::function<void(PreloadResult)> done);
    // Drops the take that has not reported (its `done` never runs).
    void cancelTake();
    // Drops everything, read-ahead and take; what was read ahead goes at
    // once.
    void cancel();
    // A decode is at work, or a read-ahead can start.
    bool busy() const;

private:
    struct Link;
    struct Job {
        PreloadRequest request;
        mutable std::mutex mutex;
        bool started = false;
        bool finished = false;
        bool cancelled = false;
        bool overBudget = false; // given up: its decode ran too long
        bool readAhead = true;
        bool taken = false;      // a read-ahead the item to show took over
        bool atWork = false;     // a read-ahead counted in Link::atWork
        qint64 heldBytes = 0;    // a read-ahead's result, counted in Link::heldBytes
        bool waiting = false;    // in Link::waiting (guarded by the link's mutex)
        std::chrono::steady_clock::time_point startedAt;
        PreloadResult result;
        bool listed = false;     // in jobs_ (the user-interface thread only)
    };
    // What the workers share with the preloader, which may go first: where
    // results are posted (cleared when the preloader goes) and the
    // read-ahead waiting for a worker.
    struct Link {
        std::mutex mutex;
        Preloader *owner = nullptr;
        Decoder decoder;
        std::shared_ptr<PixelBudget> pixelBudget;
        int atOnce = 2;
        qint64 limitBytes = 0;
        std::deque<std::shared_ptr<Job>> waiting; // in the order asked for
        int atWork = 0;        // read-ahead decodes handed to the workers
        qint64 heldBytes = 0;  // results read ahead and not taken
        bool refused = false;  // the pixel budget refused a read-ahead
    };
    std::shared_ptr<Job> launch(const PreloadRequest &request, bool readAhead);
    static void submit(const std::shared_ptr<Link> &link, const std::shared_ptr<Job> &job, bool readAhead);
    static void runJob(const std::shared_ptr<Link> &link, const std::shared_ptr<Job> &job);
    // Hands waiting read-ahead to the workers while the bounds allow; from
    // any thread.
    static void pump(const std::shared_ptr<Link> &link);
    // A job counted in Link::atWork leaves the count.
    static void leaveWork(Link &link, Job &job);
    // Takes a finished read-ahead's bytes out of Link::heldBytes; with the
    // job's mutex held.
    static void releaseHeld(Link &link, Job &job);
    void jobFinished(const std::shared_ptr<Job> &job);
    void checkBudgets();
    void drop(const std::shared_ptr<Job> &job);
    // A job of no use any more: its result goes (on a worker).
    static void forget(Link &link, Job &job);
    // The job leaves jobs_ (and the waiting read-ahead).
    void unlist(const std::shared_ptr<Job> &job);
    // Gives up a job whose decode runs past its budget; true when it did.
    bool giveUpIfOverBudget(const std::shared_ptr<Job> &job, std::chrono::steady_clock::time_point now) const;
    std::shared_ptr<Link> link_;
    const int budgetMs_;
    QTimer budgetTimer_;
    QList<std::shared_ptr<Job>> jobs_; // read-ahead
    std::shared_ptr<Job> taken_;
    std::function<void(PreloadResult)> takenDone_;
};

} // namespace quorvid
