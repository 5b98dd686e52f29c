// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Values the whole program shares for its lifetime. One instance is made by
// the application object and handed to each window; windows come and go,
// these values stay. Only what several rooms read lives here; what one
// window keeps for itself is its own member, and what one room tells
// another goes as a signal or a call.

#include "core/Twips.h"

#include <QString>
#include <QStringList>

namespace quorvid {

enum class RunMode { Idle = 0, SingleFile = 1, CatalogBuild = 2, ListPlay = 3, CatalogItem = 4 };

constexpr int MaxRegistered = 2000;  // entries the register commands allow
constexpr int PlayQueueSlots = 2002; // path slots of the play queue

struct ProgramState {
    // Twips per screen pixel, set by the application from the screen at
    // start-up.
    float TwipsPerPixelX = 15.0f;
    float TwipsPerPixelY = 15.0f;
    TwipsScale scale() const { return {TwipsPerPixelX, TwipsPerPixelY}; }
    // 1 when the program was started with paths on its command line
    // (the application; the player reads it when it closes).
    int CommandLineMode = 0;

    // What the player shows. The hand-over sets the mode and the queue for
    // View, Catalog and Run, the application for a catalog cell; the player
    // window sets Idle when it closes. The sequencer steps CurrentIndex and
    // CurrentPath, the catalog builder sets CurrentPath to the file it is
    // at; the capture and the cut tool read it.
    RunMode runMode = RunMode::Idle;
    QStringList PlayQueue; // the first empty entry ends the queue
    int CurrentIndex = 0;
    QString CurrentPath;

    // 1 while the player window is loaded (the player window; the catalog
    // window and the application read it).
    int PlayerOpen = 0;
    // 1 when a tool paused playback: set by the player window, cleared by
    // it when the tool resumes, and by the application when the settings
    // dialog closes.
    int PausedForTool = 0;
    // 1 while the settings dialog was opened from the player (the
    // application; the dialog and the player window read it, the player
    // clears it once it has laid its item out again).
    int SettingsFromPlayer = 0;
};

} // namespace quorvid
