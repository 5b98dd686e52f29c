// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one helper process: conversions that a damaged file can
// send into a loop (the metafile converters) run there, where they can be
// stopped, never in a thread of the program.
//
// startConverterProcess forks a small process at start-up, before any
// thread exists. Each conversion then runs in a fresh child of that
// process: it gets the request's bytes, runs the job and sends back the
// reply's bytes. A child that has not answered within its budget is killed;
// the next conversion gets a new child, so one loop never holds up the
// next file. The helper ends with the program (its end of the connection
// closes), and so do its children.
//
// runInConverter may be called from any thread, several at once.

#include <QByteArray>

namespace quorvid {

// The work a child does: the request's bytes in, the reply's bytes out.
// It runs in the child only, single-threaded, and may loop or crash.
using ConverterJob = QByteArray (*)(const QByteArray &request);

// Forks the helper process that runs `job`. Call first in main(), before
// any thread exists: a fork later could copy a lock another thread holds.
// False when it could not be started (then converterProcessRunning()
// stays false). Only the first call starts anything.
bool startConverterProcess(ConverterJob job);
bool converterProcessRunning();

enum class ConverterOutcome {
    Done,       // `reply` holds what the job returned
    TimedOut,   // no answer within the budget: the child was killed
    Failed,     // the child died or the helper is gone
    NotRunning, // startConverterProcess was never called (or failed)
};

struct ConverterResult {
    ConverterOutcome outcome = ConverterOutcome::NotRunning;
    QByteArray reply;
};

// Requests and replies are at most this many bytes.
inline constexpr qint64 MaxConverterMessageBytes = qint64(1) << 30;

// Runs the job on `request` in a fresh child of the helper and waits for
// its reply at most `budgetMs` milliseconds (from the call on).
ConverterResult runInConverter(const QByteArray &request, int budgetMs);

} // namespace quorvid
