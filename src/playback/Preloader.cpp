// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/Preloader.h"

#include "core/RegularFile.h"
#include "core/ReleaseOnWorker.h"
#include "core/Twips.h"
#include "imaging/PictureLoader.h"
#include "imaging/StretchCopy.h"
#include "playback/PlayLayout.h"

#include <QCoreApplication>
#include <QMultiHash>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace quorvid {

bool PreloadRequest::sameShowingAs(const PreloadRequest &o) const
{
    return path == o.path && kind == o.kind && playSize == o.playSize && fullScreenPlay == o.fullScreenPlay &&
           rasterOp == o.rasterOp && twipsPerPixelX == o.twipsPerPixelX && twipsPerPixelY == o.twipsPerPixelY &&
           screenPixels == o.screenPixels && fullScreenPixels == o.fullScreenPixels && decodeFor == o.decodeFor;
}

bool PreloadResult::stillCurrent() const
{
    return fileUnchangedSince(request.path, fileSize, modified);
}

QSize shownPixelsFor(const PreloadRequest &r, QSize own)
{
    if (r.decodeFor.isValid())
        return r.decodeFor;
    const TwipsSize screen{pixelsToTwips(r.screenPixels.width(), r.twipsPerPixelX),
                           pixelsToTwips(r.screenPixels.height(), r.twipsPerPixelY)};
    if (r.fullScreenPlay)
        return r.fullScreenPixels.isValid() ? r.fullScreenPixels : r.screenPixels;
    const TwipsSize ownTwips{pixelsToTwips(own.width(), r.twipsPerPixelX), pixelsToTwips(own.height(), r.twipsPerPixelY)};
    const TwipsSize shown = playSizeFor(r.playSize, ownTwips, screen);
    return {twipsToPixels(shown.width, r.twipsPerPixelX), twipsToPixels(shown.height, r.twipsPerPixelY)};
}

namespace {

// The own picture serves as the shown one when it is shown as it is.
bool shownAsItIs(QSize own, QSize shown, RasterOp op)
{
    return shown == own && op == RasterOp::SrcCopy;
}

PreloadResult preloadOrFail(const PreloadRequest &request, const Preloader::PixelRequest &askPixels)
{
    PreloadResult result;
    result.request = request;
    const RasterOp op = rasterOpFromSetting(request.rasterOp);
    if (request.kind == MediaKind::PictureItem) {
        // Read once: the bytes, and the size and time the result is current for.
        const FileBytes read = readRegularFile(request.path, MaxPictureFileBytes);
        result.fileSize = read.fileSize;
        result.modified = read.modified;
        if (!read.ok()) {
            result.error = read.error;
            return result;
        }
        const PictureLoad load = loadPictureData(read.data, request.dpi, [&](const QSize &own) {
            const QSize shown = shownPixelsFor(request, own);
            return askPixels(pixelBytes(own.width(), own.height())
                             + (shownAsItIs(own, shown, op) ? 0 : pixelBytes(shown.width(), shown.height())));
        });
        if (!load.ok()) {
            result.error = load.error;
            return result;
        }
        result.ownPicture = load.image;
        const QSize shown = shownPixelsFor(request, load.image.size());
        // The shown picture is RGB32: a picture with alpha is copied over.
        result.shownPicture = shownAsItIs(load.image.size(), shown, op) && load.image.format() == QImage::Format_RGB32
                                  ? load.image
                                  : stretchedCopy(load.image, shown, op);
        result.ok = !result.shownPicture.isNull();
        if (!result.ok)
            result.error = QStringLiteral("no memory for the picture at its shown size");
    } else if (request.kind == MediaKind::JpegItem) {
        // The display decodes for its own size: stretched sizes take the
        // size shown, the own size takes the image whole.
        result.jpeg = prepareJpeg(
            request.path,
            [&request](const QSize &own) {
                return request.playSize == PlayOwnSize && !request.fullScreenPlay && !request.decodeFor.isValid()
                           ? own
                           : shownPixelsFor(request, own);
            },
            [&askPixels](const QSize &decoded) { return askPixels(pixelBytes(decoded.width(), decoded.height())); });
        result.fileSize = result.jpeg.fileSize;
        result.modified = result.jpeg.modified;
        result.ok = result.jpeg.ok();
        result.error = result.jpeg.error;
    }
    return result;
}

// The whole preload work, on the calling thread.
PreloadResult preloadNow(const PreloadRequest &request, const Preloader::PixelRequest &askPixels)
{
    // Out of memory (or any other throw from below) is one more item that
    // cannot be shown; nothing is thrown out of a worker.
    try {
        return preloadOrFail(request, askPixels);
    } catch (const std::exception &thrown) {
        PreloadResult failed;
        failed.request = request;
        failed.error = QString::fromLocal8Bit(thrown.what());
        return failed;
    } catch (...) {
        PreloadResult failed;
        failed.request = request;
        failed.error = QStringLiteral("decode failed");
        return failed;
    }
}

// `image` on the same pixels, which give `bytes` back to `budget` when the
// last copy of it goes.
QImage heldAgainst(QImage image, const std::shared_ptr<PixelBudget> &budget, qint64 bytes)
{
    struct Held {
        QImage image;
        std::shared_ptr<PixelBudget> budget;
        qint64 bytes;
    };
    auto *held = new Held{std::move(image), budget, bytes};
    QImage &pixels = held->image;
    QImage view(
        pixels.bits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.format(),
        [](void *info) {
            auto *going = static_cast<Held *>(info);
            going->budget->giveBack(going->bytes);
            delete going;
        },
        held);
    view.setColorTable(pixels.colorTable());
    view.setDotsPerMeterX(pixels.dotsPerMeterX());
    view.setDotsPerMeterY(pixels.dotsPerMeterY());
    return view;
}

// The result's images, counted against `budget` from now on instead of the
// `asked` bytes its decode took. A failed result holds nothing; so does one
// whose images alone pass the budget after all (it fails).
void countPixels(PreloadResult &result, const std::shared_ptr<PixelBudget> &budget, qint64 asked)
{
    const bool shared = !result.ownPicture.isNull() && result.ownPicture.constBits() == result.shownPicture.constBits();
    if (shared)
        result.shownPicture = QImage();
    QImage *const images[] = {&result.ownPicture, &result.shownPicture, &result.jpeg.image};
    qint64 held = 0;
    for (const QImage *image : images)
        held += image->sizeInBytes();
    if (!result.ok || !budget->fitsAlone(held)) {
        result.ok = false;
        for (QImage *image : images)
            *image = QImage();
        budget->giveBack(asked);
        return;
    }
    if (held > asked)
        budget->takeAlone(held - asked);
    else
        budget->giveBack(asked - held);
    for (QImage *image : images) {
        const qint64 bytes = image->sizeInBytes();
        if (bytes > 0)
            *image = heldAgainst(std::move(*image), budget, bytes);
    }
    if (shared)
        result.shownPicture = result.ownPicture;
}

// How often running decodes are checked against their budget.
constexpr int BudgetCheckMs = 100;

// The failure of an item whose decode ran past `budgetMs`.
PreloadResult pastTimeBudget(const PreloadRequest &request, int budgetMs)
{
    PreloadResult failed;
    failed.request = request;
    failed.error = QStringLiteral("the decode ran past its time budget of %1 ms").arg(budgetMs);
    return failed;
}

std::atomic<int> decodesAtWork{0};

// How long the application object's end waits for decodes still at work
// before the toolkit's own objects go from under them.
constexpr int DecodesAtEndWaitMs = 2 * PictureDecodeBudgetMs;

// The workers of every preloader. Never destroyed, so no preloader ever
// joins a worker: one given up goes on by itself. The program's end does
// not wait for them either (main() ends at once while a decode runs); a
// process that ends its application object with decodes at work (a test
// program) waits for them a bounded time, since a decode cannot run on once
// the toolkit is torn down.
QThreadPool &decodePool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(decodeWorkerCount());
        qAddPostRoutine([] { decodePool().waitForDone(DecodesAtEndWaitMs); });
        return made;
    }();
    return *pool;
}

// A worker held by a decode that was given up is replaced meanwhile.
void addDecodeWorkers(int count)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    decodePool().setMaxThreadCount(decodePool().maxThreadCount() + count);
}

// Bytes a result holds: its pixels and the file bytes it keeps.
qint64 resultBytes(const PreloadResult &result)
{
    return result.ownPicture.sizeInBytes()
           + (result.shownPicture.constBits() == result.ownPicture.constBits() ? 0 : result.shownPicture.sizeInBytes())
           + result.jpeg.image.sizeInBytes() + result.jpeg.data.size();
}

} // namespace

bool decodesRunning()
{
    return decodesAtWork.load() > 0;
}

int decodeWorkerCount()
{
    return std::max(2, QThread::idealThreadCount());
}

qint64 readAheadBytes(qint64 pixelBudgetLimit)
{
    return std::min(ReadAheadBytesPerWorker * decodeWorkerCount(), pixelBudgetLimit / ReadAheadShareOfBudget);
}

Preloader::Preloader(int decodeBudgetMs, Decoder decoder, std::shared_ptr<PixelBudget> pixelBudget,
                     ReadAheadBounds bounds)
    : link_(std::make_shared<Link>())
    , budgetMs_(decodeBudgetMs)
{
    link_->owner = this;
    link_->decoder = decoder ? std::move(decoder) : Decoder(preloadNow);
    link_->pixelBudget = std::move(pixelBudget);
    link_->atOnce = bounds.atOnce > 0 ? bounds.atOnce : decodeWorkerCount();
    link_->limitBytes = bounds.bytes >= 0 ? bounds.bytes : readAheadBytes(link_->pixelBudget->limit());
    budgetTimer_.setInterval(BudgetCheckMs);
    connect(&budgetTimer_, &QTimer::timeout, this, &Preloader::checkBudgets);
}

Preloader::~Preloader()
{
    cancel();
    // A worker still at work posts to nobody from now on.
    const std::lock_guard lock(link_->mutex);
    link_->owner = nullptr;
}

std::shared_ptr<Preloader::Job> Preloader::launch(const PreloadRequest &request, bool readAhead)
{
    auto job = std::make_shared<Job>();
    job->request = request;
    job->readAhead = readAhead;
    if (readAhead) {
        {
            const std::lock_guard lock(link_->mutex);
            link_->waiting.push_back(job);
            job->waiting = true;
        }
        pump(link_);
    } else {
        submit(link_, job, false);
    }
    if (!budgetTimer_.isActive())
        budgetTimer_.start();
    return job;
}

void Preloader::submit(const std::shared_ptr<Link> &link, const std::shared_ptr<Job> &job, bool readAhead)
{
    // The item to show goes before every read-ahead that waits.
    decodePool().start([link, job] { runJob(link, job); }, readAhead ? 0 : 1);
}

void Preloader::pump(const std::shared_ptr<Link> &link)
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            const std::lock_guard lock(link->mutex);
            if (link->waiting.empty() || link->refused || link->heldBytes >= link->limitBytes
                || link->atWork >= link->atOnce)
                return;
            job = std::move(link->waiting.front());
            link->waiting.pop_front();
            job->waiting = false;
            ++link->atWork;
        }
        {
            const std::lock_guard lock(job->mutex);
            job->atWork = true;
        }
        submit(link, job, true);
    }
}

void Preloader::leaveWork(Link &link, Job &job)
{
    // With the job's mutex held: the job's mutex goes before the link's.
    if (!std::exchange(job.atWork, false))
        return;
    const std::lock_guard lock(link.mutex);
    --link.atWork;
}

void Preloader::releaseHeld(Link &link, Job &job)
{
    if (job.heldBytes == 0)
        return;
    const std::lock_guard lock(link.mutex);
    link.heldBytes -= std::exchange(job.heldBytes, 0);
    link.refused = false;
}

void Preloader::runJob(const std::shared_ptr<Link> &link, const std::shared_ptr<Job> &job)
{
    bool readAhead = false;
    bool dropped = false;
    {
        const std::lock_guard lock(job->mutex);
        dropped = job->cancelled;
        if (dropped) {
            job->finished = true;
            leaveWork(*link, *job);
        } else {
            job->started = true;
            job->startedAt = std::chrono::steady_clock::now();
            readAhead = job->readAhead;
        }
    }
    if (dropped) {
        pump(link);
        return;
    }
    ++decodesAtWork;
    const std::shared_ptr<PixelBudget> &pixelBudget = link->pixelBudget;
    // The item to show may pass the budget beside what is held, a
    // read-ahead may not.
    qint64 asked = 0;
    bool refused = false;
    const PixelRequest askPixels = [&pixelBudget, &asked, &refused, readAhead](qint64 bytes) {
        const bool granted = readAhead ? pixelBudget->tryTake(bytes) : pixelBudget->takeAlone(bytes);
        if (granted)
            asked += bytes;
        else
            refused = true;
        return granted;
    };
    PreloadResult result = link->decoder(job->request, askPixels);
    // A thumbnail is made from the decode alone.
    if (job->request.decodeFor.isValid())
        result.jpeg.data = QByteArray();
    countPixels(result, pixelBudget, asked);
    const qint64 bytes = resultBytes(result);
    {
        const std::lock_guard lock(job->mutex);
        // Dropped meanwhile: the result goes here, on the worker.
        if (!job->cancelled) {
            job->result = std::move(result);
            if (readAhead && !job->taken) {
                job->heldBytes = bytes;
                const std::lock_guard linkLock(link->mutex);
                link->heldBytes += bytes;
                link->refused = link->refused || refused;
            }
        }
        job->finished = true;
        if (job->overBudget)
            addDecodeWorkers(-1);
        leaveWork(*link, *job);
    }
    {
        // The posted call goes with the preloader if it goes first.
        const std::lock_guard lock(link->mutex);
        if (Preloader *owner = link->owner)
            QMetaObject::invokeMethod(owner, [owner, job] { owner->jobFinished(job); }, Qt::QueuedConnection);
    }
    --decodesAtWork;
    if (readAhead)
        pump(link);
}

bool Preloader::giveUpIfOverBudget(const std::shared_ptr<Job> &job, std::chrono::steady_clock::time_point now) const
{
    {
        const std::lock_guard lock(job->mutex);
        if (!job->started || job->finished || job->overBudget
            || now - job->startedAt < std::chrono::milliseconds(budgetMs_))
            return false;
        job->overBudget = true;
        job->cancelled = true;
        addDecodeWorkers(1);
        // Its worker is replaced, and so is its place in the read-ahead.
        leaveWork(*link_, *job);
    }
    pump(link_);
    return true;
}

void Preloader::checkBudgets()
{
    const auto now = std::chrono::steady_clock::now();
    // A read-ahead given up stays in the list as a failure, so stepping to
    // its item does not decode it again.
    for (const std::shared_ptr<Job> &job : std::as_const(jobs_))
        giveUpIfOverBudget(job, now);
    if (taken_ && giveUpIfOverBudget(taken_, now)) {
        const std::shared_ptr<Job> job = taken_;
        taken_.reset();
        const std::function<void(PreloadResult)> done = std::move(takenDone_);
        takenDone_ = nullptr;
        if (done)
            done(pastTimeBudget(job->request, budgetMs_));
    }
    const auto unfinished = [](const std::shared_ptr<Job> &job) {
        const std::lock_guard lock(job->mutex);
        return !job->finished && !job->cancelled;
    };
    // Also while a read-ahead waits: a worker may start it.
    if (!(taken_ && unfinished(taken_)) && std::none_of(jobs_.begin(), jobs_.end(), unfinished))
        budgetTimer_.stop();
}

void Preloader::start(const QList<PreloadRequest> &requests)
{
    // Found by path first: a catalog asks for thousands of items.
    QMultiHash<QString, const PreloadRequest *> asked;
    for (const PreloadRequest &request : requests)
        asked.insert(request.path, &request);
    const auto isAsked = [&asked](const PreloadRequest &r) {
        for (auto it = asked.constFind(r.path); it != asked.cend() && it.key() == r.path; ++it) {
            if ((*it)->sameShowingAs(r))
                return true;
        }
        return false;
    };
    QMultiHash<QString, const PreloadRequest *> have;
    const QList<std::shared_ptr<Job>> jobs = jobs_;
    for (const std::shared_ptr<Job> &job : jobs) {
        if (isAsked(job->request))
            have.insert(job->request.path, &job->request);
        else
            drop(job);
    }
    if (taken_)
        have.insert(taken_->request.path, &taken_->request);
    {
        // Something may have been given back since the last refusal.
        const std::lock_guard lock(link_->mutex);
        link_->refused = false;
    }
    for (const PreloadRequest &request : requests) {
        bool running = false;
        for (auto it = have.constFind(request.path); it != have.cend() && it.key() == request.path && !running; ++it)
            running = (*it)->sameShowingAs(request);
        if (running)
            continue;
        const std::shared_ptr<Job> job = launch(request, true);
        job->listed = true;
        jobs_ << job;
        have.insert(job->request.path, &job->request);
    }
    pump(link_);
}

void Preloader::take(const PreloadRequest &request, std::function<void(PreloadResult)> done)
{
    cancelTake();
    takenDone_ = std::move(done);
    const auto found = std::find_if(jobs_.begin(), jobs_.end(), [&request](const std::shared_ptr<Job> &job) {
        return job->request.sameShowingAs(request);
    });
    if (found == jobs_.end()) {
        taken_ = launch(request, false);
        return;
    }
    const std::shared_ptr<Job> job = *found;
    unlist(job);
    {
        const std::lock_guard lock(job->mutex);
        if (!job->started && !job->finished) {
            // Still waiting behind other read-ahead: decode it now instead.
            job->cancelled = true;
            leaveWork(*link_, *job);
            taken_ = launch(request, false);
        } else {
            job->taken = true;
            releaseHeld(*link_, *job);
            taken_ = job;
            if (job->finished || job->overBudget)
                QMetaObject::invokeMethod(this, [this, job] { jobFinished(job); }, Qt::QueuedConnection);
        }
    }
    {
        // Its place in the read-ahead is free, and the pixels of what was
        // shown before may have been given back since the last refusal.
        const std::lock_guard lock(link_->mutex);
        link_->refused = false;
    }
    pump(link_);
}

void Preloader::jobFinished(const std::shared_ptr<Job> &job)
{
    if (job != taken_)
        return;
    PreloadResult result;
    bool overBudget = false;
    {
        const std::lock_guard lock(job->mutex);
        result = std::move(job->result);
        overBudget = job->overBudget;
    }
    if (overBudget) {
        // Its decode ran too long: the item cannot be shown.
        result = pastTimeBudget(job->request, budgetMs_);
    } else if (job->readAhead && (!result.ok || !result.stillCurrent())) {
        // Read ahead of a change to the file, or failed: read it now.
        taken_ = launch(job->request, false);
        return;
    }
    taken_.reset();
    const std::function<void(PreloadResult)> done = std::move(takenDone_);
    takenDone_ = nullptr;
    if (done)
        done(std::move(result));
}

void Preloader::unlist(const std::shared_ptr<Job> &job)
{
    if (!std::exchange(job->listed, false))
        return;
    jobs_.removeOne(job);
    const std::lock_guard lock(link_->mutex);
    if (!std::exchange(job->waiting, false))
        return;
    const auto waiting = std::find(link_->waiting.begin(), link_->waiting.end(), job);
    if (waiting != link_->waiting.end())
        link_->waiting.erase(waiting);
}

void Preloader::drop(const std::shared_ptr<Job> &job)
{
    unlist(job);
    forget(*link_, *job);
}

void Preloader::forget(Link &link, Job &job)
{
    const std::lock_guard lock(job.mutex);
    job.cancelled = true;
    // Its place in the read-ahead is free at once, whether it still waits
    // for a worker (it never gets one) or its decode runs on.
    leaveWork(link, job);
    releaseHeld(link, job);
    if (job.finished)
        releaseOnWorker(std::exchange(job.result, PreloadResult()));
}

void Preloader::cancelTake()
{
    if (taken_)
        drop(taken_);
    taken_.reset();
    takenDone_ = nullptr;
}

void Preloader::cancel()
{
    cancelTake();
    {
        const std::lock_guard lock(link_->mutex);
        for (const std::shared_ptr<Job> &job : link_->waiting)
            job->waiting = false;
        link_->waiting.clear();
        link_->refused = false;
    }
    for (const std::shared_ptr<Job> &job : std::as_const(jobs_)) {
        job->listed = false;
        forget(*link_, *job);
    }
    jobs_.clear();
}

bool Preloader::busy() const
{
    if (taken_) {
        const std::lock_guard lock(taken_->mutex);
        if (!taken_->finished && !taken_->cancelled)
            return true;
    }
    // A read-ahead counts from the moment it is handed to a worker.
    const std::lock_guard lock(link_->mutex);
    return link_->atWork > 0 || (!link_->waiting.empty() && !link_->refused && link_->heldBytes < link_->limitBytes);
}

} // namespace quorvid
