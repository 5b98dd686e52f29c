// SPDX-License-Identifier: GPL-3.0-or-later
// The memory budget for pixels: its arithmetic and its account.

#include "core/PixelBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace quorvid;

namespace {

// Checks the pixel memory budget: its size from the physical memory, the bytes a picture needs,
// and the account of what is held. In the account, tryTake grants only what fits beside the sum
// held, takeAlone measures a request against the whole budget, and giveBack lowers the sum again.
constexpr qint64 GiB = qint64(1) << 30;

TEST(PixelBudget, IsAQuarterOfPhysicalMemory)
{
    struct Case {
        qint64 physical;
        qint64 budget;
    } cases[] = {
        {8 * GiB, 2 * GiB},
        {24 * GiB, 6 * GiB},
        {512 * GiB, 128 * GiB},
        {4 * GiB + 3, GiB}, // rounded down
        {0, GiB},           // unknown: 4 GiB assumed
        {-1, GiB},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pixelBudgetFor(c.physical), c.budget) << c.physical;
}

TEST(PixelBudget, PicturesTakeFourBytesAPixel)
{
    // The largest row comes to 4,294,705,156 bytes, more than a signed 32-bit number holds, so the
    // product must be made in 64 bits. A side of zero or less needs no bytes.
    struct Case {
        qint64 width, height, bytes;
    } cases[] = {
        {8000, 8000, 256'000'000},
        {32767, 32767, qint64(32767) * 32767 * 4}, // past 32 bits
        {1, 1, 4},
        {0, 100, 0},
        {100, -1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pixelBytes(c.width, c.height), c.bytes) << c.width << " x " << c.height;
}

TEST(PixelBudget, ReadAheadTakesOnlyWhatFitsBesideWhatIsHeld)
{
    PixelBudget budget(100);
    EXPECT_TRUE(budget.tryTake(60));
    // 60 + 41 is one over 100. A refusal leaves the account alone, so the 40 that do fit can still
    // be taken.
    EXPECT_FALSE(budget.tryTake(41));
    EXPECT_EQ(budget.held(), 60);
    EXPECT_TRUE(budget.tryTake(40));
    EXPECT_EQ(budget.held(), 100);
    budget.giveBack(100);
    EXPECT_EQ(budget.held(), 0);
    EXPECT_FALSE(budget.tryTake(101));
    EXPECT_FALSE(budget.tryTake(-1));
    EXPECT_EQ(budget.held(), 0);
}

TEST(PixelBudget, WhatIsShownPassesBesideWhatIsHeldButNotAlone)
{
    PixelBudget budget(100);
    ASSERT_TRUE(budget.tryTake(80));
    // The 80 already held do not count here: 100 is not above the budget, so the sum may rise to
    // 180. After that tryTake refuses even 1.
    EXPECT_TRUE(budget.takeAlone(100));
    EXPECT_EQ(budget.held(), 180);
    EXPECT_FALSE(budget.takeAlone(101));
    EXPECT_FALSE(budget.tryTake(1));
    EXPECT_EQ(budget.held(), 180);
}

TEST(PixelBudget, WorkersTakingAtOnceNeverPassIt)
{
    // The four threads ask 80,000 times for 1,000 units. Exactly 1,000 grants come out only if
    // checking the sum and raising it are one step; otherwise two threads could both take the last
    // unit.
    PixelBudget budget(1000);
    std::vector<std::thread> workers;
    std::atomic<int> granted{0};
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
                granted += budget.tryTake(1);
        });
    }
    // The totals are read after all threads have ended, so no grant is still on its way.
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(granted.load(), 1000);
    EXPECT_EQ(budget.held(), 1000);
}

} // namespace
