// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PixelBudget.h"

#include <QThreadPool>

#include <malloc.h>
#include <unistd.h>

namespace quorvid {

namespace {

constexpr qint64 BytesPerPixel = 4;
constexpr qint64 BudgetShare = 4; // a quarter of physical memory
constexpr qint64 AssumedPhysicalBytes = qint64(4) << 30;
// Blocks from this size up are mapped from the system one by one and
// unmapped when freed. Below it the allocator's arenas serve them.
constexpr int LargeBlockBytes = 1 << 20;

} // namespace

qint64 pixelBytes(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return width * height * BytesPerPixel;
}

qint64 pixelBudgetFor(qint64 physicalBytes)
{
    return (physicalBytes > 0 ? physicalBytes : AssumedPhysicalBytes) / BudgetShare;
}

qint64 physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

PixelBudget::PixelBudget(qint64 limitBytes)
    : limit_(limitBytes)
{
}

bool PixelBudget::tryTake(qint64 bytes)
{
    if (!fitsAlone(bytes))
        return false;
    qint64 held = held_.load();
    do {
        if (held + bytes > limit_)
            return false;
    } while (!held_.compare_exchange_weak(held, held + bytes));
    return true;
}

bool PixelBudget::takeAlone(qint64 bytes)
{
    if (!fitsAlone(bytes))
        return false;
    held_ += bytes;
    return true;
}

void PixelBudget::giveBack(qint64 bytes)
{
    held_ -= bytes;
}

const std::shared_ptr<PixelBudget> &programPixelBudget()
{
    static const auto *budget = new std::shared_ptr<PixelBudget>(
        std::make_shared<PixelBudget>(pixelBudgetFor(physicalMemoryBytes())));
    return *budget;
}

void returnLargeBlocksToTheSystem()
{
    // A fixed threshold also stops the allocator from raising it after
    // each large block freed, which would let the next pictures into the
    // arenas, where the freed room stays with the process.
    ::mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);
}

void giveFreedMemoryBack()
{
    QThreadPool::globalInstance()->start([] { ::malloc_trim(0); });
}

} // namespace quorvid
