// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the catalog benchmarks share: a whole catalog build run in this
// process (a player window in CatalogBuild, its sequencer starting the
// builder, the catalog window it fills), the resident memory, the wall
// time of an outside program, alone or over many files on all the cores
// this process may use, and pictures made smaller by averaging boxes (to
// compare two thumbnails).

#include "BenchFigure.h"
#include "catalog/CatalogWindow.h"
#include "core/ProgramState.h"
#include "playback/PlayerWindow.h"
#include "settings/Settings.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

#include "ResidentMemory.h"

namespace catalogbench {

struct CatalogRun {
    quorvid::ProgramState state;
    quorvid::Settings settings;
    QPointer<quorvid::PlayerWindow> player;
    QPointer<quorvid::CatalogWindow> catalog;
    // Runs when the builder is about to start, the player window shown
    // and the catalog window made (shown, empty) when `catalogFirst`.
    std::function<void()> atStart;
    bool catalogFirst = false;
    // Seconds from BuildCatalog to the builder's end.
    double buildSeconds = 0;
    QStringList failed;
};

// One build over `paths`, as the main window's catalog command starts it,
// waiting in the event loop (which sleeps until an event comes). False when
// it did not end within `timeoutMs`.
bool runCatalogBuild(CatalogRun &run, const QStringList &paths, int timeoutMs);

using benchsupport::residentKiB;

// Wall seconds `program args` took; negative when it failed to start or
// ended with a status other than 0 (its output is then printed).
double runProgramSeconds(const QString &program, const QStringList &args, int timeoutMs = 600000);

// The cores this process may run on (what `nproc` prints).
int availableCores();

// Wall seconds of `xargs -P $(nproc) -n perCall program args...` over
// `files`: `program args` with `perCall` files appended each time, as many
// at once as there are cores to run on; negative on a failure.
double runParallelSeconds(const QString &program, const QStringList &args, const QStringList &files, int perCall,
                          int timeoutMs = 600000);

// Files for each call when `files` are shared evenly among the cores.
int evenShare(int files);

// True when `ours` is at most `target` times `theirs`.
bool targetMet(double ours, double theirs, double target);

// `image` averaged over boxes down to `size` (each output pixel is the
// mean of the source pixels its box covers).
QImage boxFiltered(const QImage &image, QSize size);
// Sum of squared channel differences of two pictures of the same size.
double squaredDifference(const QImage &a, const QImage &b);

using benchsupport::median;

// Reads every file once, so that the first build and the peers after it all
// find them in the page cache.
void readOnce(const QStringList &paths);

// "PASS" or "MISS".
const char *verdict(bool met);

} // namespace catalogbench
