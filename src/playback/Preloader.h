#pragma once
// Reads and decodes the next picture or JPEG image of the play queue off
// the user-interface thread, at the size it will be shown, so stepping to
// it only draws it. One item at a time; a result is used only for the
// same file, unchanged on disk, shown at the same size and with the same
// settings.

#include "platform/ImagingKit.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <memory>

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

    // Starts preloading `request` (dropping any earlier one).
    void start(const PreloadRequest &request);
    void cancel();
    // The finished result for `request`, taken out of the preloader; an
    // empty result (ok false) when there is none, it is for another file
    // or showing, is unfinished, or the file changed meanwhile.
    PreloadResult take(const PreloadRequest &request);
    bool busy() const { return busy_; }

signals:
    void finished();

private:
    std::shared_ptr<std::atomic<quint64>> generation_;
    quint64 started_ = 0;
    bool busy_ = false;
    PreloadResult result_;
};

} // namespace quorvid
