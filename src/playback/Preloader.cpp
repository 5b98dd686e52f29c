#include "playback/Preloader.h"

#include "core/Twips.h"
#include "platform/PictureLoader.h"
#include "platform/StretchCopy.h"
#include "playback/PlayLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QCoreApplication>
#include <QThreadPool>

namespace quorvid {

bool PreloadRequest::sameShowingAs(const PreloadRequest &o) const
{
    return path == o.path && kind == o.kind && playSize == o.playSize && fullScreenPlay == o.fullScreenPlay &&
           rasterOp == o.rasterOp && twipsPerPixelX == o.twipsPerPixelX && twipsPerPixelY == o.twipsPerPixelY &&
           screenPixels == o.screenPixels;
}

bool PreloadResult::stillCurrent() const
{
    const QFileInfo info(request.path);
    return info.exists() && info.size() == fileSize && info.lastModified() == modified;
}

QSize shownPixelsFor(const PreloadRequest &r, QSize own)
{
    const TwipsSize screen{pixelsToTwips(r.screenPixels.width(), r.twipsPerPixelX),
                           pixelsToTwips(r.screenPixels.height(), r.twipsPerPixelY)};
    if (r.fullScreenPlay) {
        // The whole screen less the frame the layout counts around the window.
        return {twipsToPixels(screen.width - FrameAllowanceWidth, r.twipsPerPixelX),
                twipsToPixels(screen.height - FrameAllowanceHeight, r.twipsPerPixelY)};
    }
    const TwipsSize ownTwips{pixelsToTwips(own.width(), r.twipsPerPixelX), pixelsToTwips(own.height(), r.twipsPerPixelY)};
    const TwipsSize shown = playSizeFor(r.playSize, ownTwips, screen);
    return {twipsToPixels(shown.width, r.twipsPerPixelX), twipsToPixels(shown.height, r.twipsPerPixelY)};
}

PreloadResult preloadNow(const PreloadRequest &request)
{
    PreloadResult result;
    result.request = request;
    const QFileInfo info(request.path);
    result.fileSize = info.size();
    result.modified = info.lastModified();
    if (request.kind == 0) {
        const PictureLoad load = loadPicture(request.path, request.dpi);
        if (!load.ok())
            return result;
        result.ownPicture = load.image;
        result.shownPicture = stretchedCopy(load.image, shownPixelsFor(request, load.image.size()),
                                            rasterOpFromSetting(request.rasterOp));
        result.ok = !result.shownPicture.isNull();
    } else if (request.kind == 2) {
        QFile file(request.path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > MaxJpegFileBytes)
            return result;
        PreparedJpeg &jpeg = result.jpeg;
        jpeg.path = request.path;
        jpeg.data = file.readAll();
        jpeg.fileSize = result.fileSize;
        jpeg.modified = result.modified;
        JpegHeader header;
        if (!readJpegHeader(jpeg.data, &header, &jpeg.error))
            return result;
        jpeg.ownSize = QSize(header.width, header.height);
        // The display decodes for its own size: stretched sizes take the
        // size shown, the own size takes the image whole.
        const QSize shown = request.playSize == 0 && !request.fullScreenPlay
                                ? jpeg.ownSize
                                : shownPixelsFor(request, jpeg.ownSize);
        jpeg.image = decodeJpeg(jpeg.data, shown, &jpeg.error);
        result.ok = jpeg.ok();
    }
    return result;
}

Preloader::Preloader(QObject *parent)
    : QObject(parent)
    , generation_(std::make_shared<std::atomic<quint64>>(0))
{
}

Preloader::~Preloader()
{
    cancel();
}

void Preloader::start(const PreloadRequest &request)
{
    const quint64 generation = ++*generation_;
    started_ = generation;
    busy_ = true;
    result_ = PreloadResult{};
    QPointer<Preloader> self(this);
    std::shared_ptr<std::atomic<quint64>> current = generation_;
    QThreadPool::globalInstance()->start([self, current, generation, request] {
        if (current->load() != generation)
            return;
        PreloadResult result = preloadNow(request);
        if (current->load() != generation)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, current, generation, result = std::move(result)]() mutable {
                if (!self || current->load() != generation)
                    return;
                self->result_ = std::move(result);
                self->busy_ = false;
                emit self->finished();
            },
            Qt::QueuedConnection);
    });
}

void Preloader::cancel()
{
    ++*generation_;
    busy_ = false;
    result_ = PreloadResult{};
}

PreloadResult Preloader::take(const PreloadRequest &request)
{
    if (busy_) {
        // Still working on it: the caller loads the item itself, so the
        // preload's work is of no more use.
        cancel();
        return PreloadResult{};
    }
    if (!result_.ok || !result_.request.sameShowingAs(request) || !result_.stillCurrent()) {
        result_ = PreloadResult{};
        return PreloadResult{};
    }
    PreloadResult taken = std::move(result_);
    result_ = PreloadResult{};
    return taken;
}

} // namespace quorvid
