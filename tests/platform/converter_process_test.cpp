// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ConverterProcess.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace quorvid;

namespace {

// The job the children of this test's converter process run: "loop" never
// ends, "crash" dies, anything else comes back reversed.
QByteArray testJob(const QByteArray &request)
{
    if (request == "loop") {
        // Reading a volatile counts as a side effect, so the compiler may not assume that the loop
        // ends and remove it.
        volatile bool looping = true;
        while (looping) {
        }
    }
    if (request == "crash")
        std::abort();
    // The request is const, so the reversal works on a copy.
    QByteArray reply = request;
    std::reverse(reply.begin(), reply.end());
    return reply;
}

// Works out the expected reply in the test's own process, apart from the job that runs in the
// child.
QByteArray reversed(QByteArray bytes)
{
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

TEST(ConverterProcessTest, RunsTheJobInAChildAndBringsBackItsReply)
{
    struct Case {
        const char *name;
        QByteArray request;
    } cases[] = {
        {"empty", QByteArray()},
        {"short", QByteArray("metafile")},
        {"32 MiB, more than a socket holds", QByteArray(32 << 20, 'x') + "end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ConverterResult result = runInConverter(c.request, 20000);
        ASSERT_EQ(result.outcome, ConverterOutcome::Done);
        // The large request ends in "end", so its reply must begin with "dne"; bytes lost at
        // either end or in the middle make the comparison fail.
        EXPECT_EQ(result.reply, reversed(c.request));
    }
}

TEST(ConverterProcessTest, AJobPastItsBudgetOrOneThatDiesFailsAndTheNextStillRuns)
{
    struct Case {
        const char *request;
        ConverterOutcome outcome;
    } cases[] = {
        {"loop", ConverterOutcome::TimedOut},
        {"crash", ConverterOutcome::Failed},
        {"loop", ConverterOutcome::TimedOut},
    };
    // After each failure a plain request must succeed, which shows that neither a timeout nor a
    // crash leaves the converter unusable. The loop comes again after the crash to check that the
    // budget still holds by then.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        // The small budget is for the failing job only; the request after it gets 20000.
        const ConverterResult result = runInConverter(c.request, 300);
        EXPECT_EQ(result.outcome, c.outcome);
        // A failed run must hand back no partial reply.
        EXPECT_TRUE(result.reply.isEmpty());
        const ConverterResult next = runInConverter("abc", 20000);
        ASSERT_EQ(next.outcome, ConverterOutcome::Done);
        EXPECT_EQ(next.reply, QByteArray("cba"));
    }
}

TEST(ConverterProcessTest, ThreadsConvertAtTheSameTime)
{
    // One of them loops meanwhile: the others are not held up by it.
    std::vector<std::thread> threads;
    // Sized before any thread starts, so no element moves while they run. Each thread writes only
    // its own index, and nothing copies the list meanwhile, so no lock is needed.
    QList<ConverterResult> results(8);
    for (int i = 0; i < int(results.size()); ++i)
        threads.emplace_back([i, &results] {
            // Every index sends different digits, 3 sending "3333", so a reply handed to the wrong
            // caller shows up as a mismatch.
            results[i] = runInConverter(i == 0 ? QByteArray("loop") : QByteArray::number(i * 1111), i == 0 ? 2000 : 20000);
        });
    // All threads must have finished before the results are read, and destroying a thread that is
    // still joinable would end the program.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(results[0].outcome, ConverterOutcome::TimedOut);
    for (int i = 1; i < int(results.size()); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(results[i].outcome, ConverterOutcome::Done);
        EXPECT_EQ(results[i].reply, reversed(QByteArray::number(i * 1111)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Before any thread exists, as the program does.
    if (!startConverterProcess(testJob)) {
        std::fprintf(stderr, "the converter process could not be started\n");
        // Without the converter no test can run, so the program ends with a failing status.
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
