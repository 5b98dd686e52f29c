#pragma once
// Reads and decodes the next pictures or JPEG images of the play queue off
// the user-interface thread, at the size they will be shown, so stepping
// to one only draws it. A result is used only for the same file, unchanged
// on disk, shown at the same size and with the same settings.

#include "imaging/ImagingKit.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quorvid {

// How an item will be shown: what the preload needs to make the same
// picture the player would.
struct PreloadRequest {
    QString path;
    int kind = 0;              // 0 picture, 2 JPEG
    int playSize = 0;
    int fullScreenPlay = 0;
    int rasterOp = 0;
    float twipsPerPixelX = 15;
    float twipsPerPixelY = 15;
    QSize screenPixels;        // the screen the item will be shown on
    QSize fullScreenPixels;    // the window's client size when it covers the screen
    double dpi = 96;
    bool sameShowingAs(const PreloadRequest &other) const;
};

struct PreloadResult {
    PreloadRequest request;
    bool ok = false;
    QImage ownPicture;     // picture: as loaded
    QImage shownPicture;   // picture: stretched to the size shown
    PreparedJpeg jpeg;     // JPEG: decoded for the size shown
    qint64 fileSize = -1;  // the file when it was read
    QDateTime modified;
    bool stillCurrent() const;
};

// Size in pixels at which a picture of `own` pixels is shown.
QSize shownPixelsFor(const PreloadRequest &request, QSize own);

// The whole preload work, on the calling thread.
PreloadResult preloadNow(const PreloadRequest &request);

class Preloader : public QObject {
    Q_OBJECT
public:
    explicit Preloader(QObject *parent = nullptr);
    ~Preloader() override;

    // Preloads these items, each on a worker of its own: preloads already
    // under way for them go on, those for other items are dropped.
    void start(const QList<PreloadRequest> &requests);
    void start(const PreloadRequest &request) { start(QList<PreloadRequest>{request}); }
    void cancel();
    // The result for `request`, taken out of the preloader. A preload of
    // that file and showing that is under way is waited for (it started
    // earlier than a new read could). Empty (ok false) when there is none,
    // it is for another file or showing, or the file changed meanwhile.
    PreloadResult take(const PreloadRequest &request);
    bool busy() const;

signals:
    void finished();

private:
    struct Job {
        PreloadRequest request;
        std::mutex mutex;
        std::condition_variable done;
        bool started = false;
        bool finished = false;
        bool cancelled = false;
        PreloadResult result;
    };
    void launch(const PreloadRequest &request);
    static void drop(const std::shared_ptr<Job> &job);
    QList<std::shared_ptr<Job>> jobs_;
};

} // namespace quorvid
