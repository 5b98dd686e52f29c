// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory for pixels is counted against one budget, a share of physical
// memory, kept here: the shown picture and its stretched copy, the pictures
// read ahead, and the movie component's frame. A picture that would pass
// the budget alone is unreadable; one read ahead that would pass it beside
// what is held is not read ahead.
//
// The account is thread-safe: workers take bytes before they decode and
// give them back, from any thread, when the pixels go.

#include <QtGlobal>

#include <atomic>
#include <memory>

namespace quorvid {

// Bytes a picture of width x height pixels takes at 4 bytes a pixel (every
// picture and frame the program keeps is 32-bit); 0 for an empty size.
qint64 pixelBytes(qint64 width, qint64 height);

// The budget on a machine of `physicalBytes` of memory: a quarter of it.
// An unknown size (0 or less) counts as 4 GiB.
qint64 pixelBudgetFor(qint64 physicalBytes);

// This machine's physical memory in bytes; 0 when it cannot be read.
qint64 physicalMemoryBytes();

// The bytes held against a limit.
class PixelBudget {
public:
    explicit PixelBudget(qint64 limitBytes);
    PixelBudget(const PixelBudget &) = delete;
    PixelBudget &operator=(const PixelBudget &) = delete;

    qint64 limit() const { return limit_; }
    qint64 held() const { return held_.load(); }
    // Whether `bytes` fit the budget with nothing else held.
    bool fitsAlone(qint64 bytes) const { return bytes >= 0 && bytes <= limit_; }
    // Takes `bytes` when they fit beside what is held; otherwise takes
    // nothing and answers false.
    bool tryTake(qint64 bytes);
    // Takes `bytes` whatever is held, when they fit alone (what is about
    // to be shown goes before what is read ahead); false otherwise.
    bool takeAlone(qint64 bytes);
    // Gives back bytes taken.
    void giveBack(qint64 bytes);

private:
    const qint64 limit_;
    std::atomic<qint64> held_{0};
};

// The program's account: pixelBudgetFor(physicalMemoryBytes()). Made on
// first use and never destroyed, so pixels given back while the program
// ends still find it.
const std::shared_ptr<PixelBudget> &programPixelBudget();

// Keeps the allocator from holding on to freed picture memory: blocks of
// pixels come from the system and go back to it when freed, on whatever
// thread they were made or freed. Called once at start-up.
void returnLargeBlocksToTheSystem();

// Gives what the allocator still keeps of freed memory back to the system,
// on a worker of the pool releaseOnWorker() frees on, after what was
// handed to it before.
void giveFreedMemoryBack();

} // namespace quorvid
