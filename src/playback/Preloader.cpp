#include "playback/Preloader.h"

#include "core/RegularFile.h"
#include "core/Twips.h"
#include "imaging/PictureLoader.h"
#include "imaging/StretchCopy.h"
#include "playback/PlayLayout.h"

#include <QPointer>
#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>

namespace quorvid {

bool PreloadRequest::sameShowingAs(const PreloadRequest &o) const
{
    return path == o.path && kind == o.kind && playSize == o.playSize && fullScreenPlay == o.fullScreenPlay &&
           rasterOp == o.rasterOp && twipsPerPixelX == o.twipsPerPixelX && twipsPerPixelY == o.twipsPerPixelY &&
           screenPixels == o.screenPixels && fullScreenPixels == o.fullScreenPixels;
}

bool PreloadResult::stillCurrent() const
{
    return fileUnchangedSince(request.path, fileSize, modified);
}

QSize shownPixelsFor(const PreloadRequest &r, QSize own)
{
    const TwipsSize screen{pixelsToTwips(r.screenPixels.width(), r.twipsPerPixelX),
                           pixelsToTwips(r.screenPixels.height(), r.twipsPerPixelY)};
    if (r.fullScreenPlay)
        return r.fullScreenPixels.isValid() ? r.fullScreenPixels : r.screenPixels;
    const TwipsSize ownTwips{pixelsToTwips(own.width(), r.twipsPerPixelX), pixelsToTwips(own.height(), r.twipsPerPixelY)};
    const TwipsSize shown = playSizeFor(r.playSize, ownTwips, screen);
    return {twipsToPixels(shown.width, r.twipsPerPixelX), twipsToPixels(shown.height, r.twipsPerPixelY)};
}

namespace {

PreloadResult preloadOrFail(const PreloadRequest &request)
{
    PreloadResult result;
    result.request = request;
    if (request.kind == 0) {
        // Read once: the bytes, and the size and time the result is current for.
        const FileBytes read = readRegularFile(request.path, MaxPictureFileBytes);
        result.fileSize = read.fileSize;
        result.modified = read.modified;
        if (!read.ok())
            return result;
        const PictureLoad load = loadPictureData(read.data, request.dpi);
        if (!load.ok())
            return result;
        result.ownPicture = load.image;
        result.shownPicture = stretchedCopy(load.image, shownPixelsFor(request, load.image.size()),
                                            rasterOpFromSetting(request.rasterOp));
        result.ok = !result.shownPicture.isNull();
    } else if (request.kind == 2) {
        // The display decodes for its own size: stretched sizes take the
        // size shown, the own size takes the image whole.
        result.jpeg = prepareJpeg(request.path, [&request](const QSize &own) {
            return request.playSize == 0 && !request.fullScreenPlay ? own : shownPixelsFor(request, own);
        });
        result.fileSize = result.jpeg.fileSize;
        result.modified = result.jpeg.modified;
        result.ok = result.jpeg.ok();
    }
    return result;
}

} // namespace

PreloadResult preloadNow(const PreloadRequest &request)
{
    // Out of memory (or any other throw from below) is one more item that
    // cannot be shown; nothing is thrown out of a worker.
    try {
        return preloadOrFail(request);
    } catch (...) {
        PreloadResult failed;
        failed.request = request;
        return failed;
    }
}

Preloader::Preloader(QObject *parent)
    : QObject(parent)
{
}

Preloader::~Preloader()
{
    cancel();
}

void Preloader::start(const QList<PreloadRequest> &requests)
{
    QList<std::shared_ptr<Job>> kept;
    for (const std::shared_ptr<Job> &job : std::as_const(jobs_)) {
        const bool wanted = std::any_of(requests.begin(), requests.end(),
                                        [&job](const PreloadRequest &r) { return r.sameShowingAs(job->request); });
        if (wanted)
            kept << job;
        else
            drop(job);
    }
    jobs_ = kept;
    for (const PreloadRequest &request : requests) {
        const bool running = std::any_of(jobs_.begin(), jobs_.end(), [&request](const std::shared_ptr<Job> &job) {
            return job->request.sameShowingAs(request);
        });
        if (!running)
            launch(request);
    }
}

void Preloader::launch(const PreloadRequest &request)
{
    auto job = std::make_shared<Job>();
    job->request = request;
    jobs_ << job;
    QPointer<Preloader> self(this);
    QThreadPool::globalInstance()->start([self, job] {
        {
            const std::lock_guard lock(job->mutex);
            if (job->cancelled) {
                job->finished = true;
                job->done.notify_all();
                return;
            }
            job->started = true;
        }
        PreloadResult result = preloadNow(job->request);
        {
            const std::lock_guard lock(job->mutex);
            job->result = std::move(result);
            job->finished = true;
        }
        job->done.notify_all();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, job] {
                if (self && self->jobs_.contains(job))
                    emit self->finished();
            },
            Qt::QueuedConnection);
    });
}

void Preloader::drop(const std::shared_ptr<Job> &job)
{
    const std::lock_guard lock(job->mutex);
    job->cancelled = true;
}

void Preloader::cancel()
{
    for (const std::shared_ptr<Job> &job : std::as_const(jobs_))
        drop(job);
    jobs_.clear();
}

bool Preloader::busy() const
{
    return std::any_of(jobs_.begin(), jobs_.end(), [](const std::shared_ptr<Job> &job) {
        const std::lock_guard lock(job->mutex);
        return !job->finished;
    });
}

PreloadResult Preloader::take(const PreloadRequest &request)
{
    const auto found = std::find_if(jobs_.begin(), jobs_.end(), [&request](const std::shared_ptr<Job> &job) {
        return job->request.sameShowingAs(request);
    });
    if (found == jobs_.end())
        return {};
    const std::shared_ptr<Job> job = *found;
    jobs_.erase(found);
    std::unique_lock lock(job->mutex);
    if (!job->started && !job->finished) {
        // Not begun yet: the caller reads the item itself.
        job->cancelled = true;
        return {};
    }
    job->done.wait(lock, [&job] { return job->finished; });
    PreloadResult result = std::move(job->result);
    lock.unlock();
    if (!result.ok || !result.stillCurrent())
        return {};
    return result;
}

} // namespace quorvid
