// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/DecodeBuffers.h"

#include "core/PixelBudget.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

namespace quorvid {

namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype CapacityStep = qsizetype(2) << 20;
// Idle buffers together: at most this share of the pixel budget.
constexpr qint64 IdleBudgetShare = 8;

struct Buffer {
    void *memory = nullptr;
    qsizetype capacity = 0;
    Clock::time_point idleSince;
};

struct Pool {
    std::mutex mutex;
    std::vector<Buffer> idle;
    qsizetype capacity = 0; // asked for last
    int inUse = 0;
    bool trimDue = false;   // a trim is on the application's timer
};

// Never destroyed: an image may go back after static objects have gone.
Pool &pool()
{
    static auto *made = new Pool;
    return *made;
}

qint64 idleBytesOf(const std::vector<Buffer> &buffers)
{
    qint64 bytes = 0;
    for (const Buffer &buffer : buffers)
        bytes += buffer.capacity;
    return bytes;
}

void freeBuffers(const std::vector<Buffer> &buffers)
{
    for (const Buffer &buffer : buffers)
        std::free(buffer.memory);
}

// Unmapping tens of megabytes stalls a thread for milliseconds: the
// trim, which runs on the application's thread, and a decode that finds
// the buffers of another size free them on a worker.
void freeOnWorker(std::vector<Buffer> buffers)
{
    if (!buffers.empty())
        QThreadPool::globalInstance()->start([buffers] { freeBuffers(buffers); });
}

void trimIdle();

// With the pool's mutex held.
void scheduleTrim(Pool &p, Clock::duration after)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || p.trimDue)
        return;
    p.trimDue = true;
    const int ms = int(std::chrono::ceil<std::chrono::milliseconds>(after).count());
    // Posted: the buffer may come back on a thread without an event loop.
    QMetaObject::invokeMethod(
        app, [app, ms] { QTimer::singleShot(ms, app, trimIdle); }, Qt::QueuedConnection);
}

void trimIdle()
{
    Pool &p = pool();
    std::vector<Buffer> expired;
    {
        const std::lock_guard lock(p.mutex);
        p.trimDue = false;
        const Clock::time_point now = Clock::now();
        const auto kept = std::stable_partition(p.idle.begin(), p.idle.end(), [now](const Buffer &buffer) {
            return now - buffer.idleSince < std::chrono::milliseconds(IdleBufferMs);
        });
        expired.assign(kept, p.idle.end());
        p.idle.erase(kept, p.idle.end());
        if (!p.idle.empty()) {
            const auto oldest = std::min_element(p.idle.begin(), p.idle.end(), [](const Buffer &a, const Buffer &b) {
                return a.idleSince < b.idleSince;
            });
            scheduleTrim(p, oldest->idleSince + std::chrono::milliseconds(IdleBufferMs) - now);
        }
    }
    freeOnWorker(std::move(expired));
}

// What an image on a pooled buffer hands back when its last copy goes.
struct Lease {
    void *memory;
    qsizetype capacity;
};

Lease *lease(qsizetype bytes)
{
    const qsizetype capacity = (bytes + CapacityStep - 1) / CapacityStep * CapacityStep;
    Pool &p = pool();
    std::vector<Buffer> stale;
    void *memory = nullptr;
    {
        const std::lock_guard lock(p.mutex);
        if (capacity != p.capacity) {
            stale.swap(p.idle);
            p.capacity = capacity;
        }
        if (!p.idle.empty()) {
            // The one back last: the likeliest still in the cache.
            memory = p.idle.back().memory;
            p.idle.pop_back();
        }
        ++p.inUse;
    }
    freeOnWorker(std::move(stale));
    if (!memory)
        memory = std::malloc(size_t(capacity));
    if (!memory) {
        const std::lock_guard lock(p.mutex);
        --p.inUse;
        return nullptr;
    }
    return new Lease{memory, capacity};
}

void giveBack(void *info)
{
    auto *going = static_cast<Lease *>(info);
    Pool &p = pool();
    bool kept = false;
    {
        const std::lock_guard lock(p.mutex);
        --p.inUse;
        kept = going->capacity == p.capacity && int(p.idle.size()) < MostIdleBuffers
               && idleBytesOf(p.idle) + going->capacity <= programPixelBudget()->limit() / IdleBudgetShare;
        if (kept) {
            p.idle.push_back({going->memory, going->capacity, Clock::now()});
            scheduleTrim(p, std::chrono::milliseconds(IdleBufferMs));
        }
    }
    if (!kept)
        std::free(going->memory);
    delete going;
}

} // namespace

QImage decodeBufferImage(const QSize &size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth <= 0)
        return QImage(size, format);
    // QImage's own row length: whole 32-bit words.
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    const qint64 bytes = bytesPerLine * size.height();
    if (bytes < PooledFromBytes || bytes > std::numeric_limits<qsizetype>::max() / 2)
        return QImage(size, format);
    Lease *taken = lease(qsizetype(bytes));
    if (!taken)
        return {};
    QImage image(static_cast<uchar *>(taken->memory), size.width(), size.height(), qsizetype(bytesPerLine), format,
                 giveBack, taken);
    // A null image does not call its cleanup.
    if (image.isNull())
        giveBack(taken);
    return image;
}

void releaseIdleDecodeBuffers()
{
    Pool &p = pool();
    std::vector<Buffer> idle;
    {
        const std::lock_guard lock(p.mutex);
        idle.swap(p.idle);
    }
    freeBuffers(idle);
}

DecodeBufferCounts decodeBufferCounts()
{
    Pool &p = pool();
    const std::lock_guard lock(p.mutex);
    return {p.inUse, int(p.idle.size()), idleBytesOf(p.idle)};
}

} // namespace quorvid
