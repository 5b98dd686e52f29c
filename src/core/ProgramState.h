// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Values the whole program shares for its lifetime. One instance is made by
// the application object and handed to each window; windows come and go,
// these values stay.

#include "core/Twips.h"

#include <QString>
#include <QStringList>

namespace quorvid {

enum class RunMode { Idle = 0, SingleFile = 1, CatalogBuild = 2, ListPlay = 3, CatalogItem = 4 };

constexpr int MaxRegistered = 2000;  // entries the register commands allow
constexpr int PlayQueueSlots = 2002; // path slots of the play queue

struct ProgramState {
    // Twips per screen pixel, read from the screen at start-up.
    float TwipsPerPixelX = 15.0f;
    float TwipsPerPixelY = 15.0f;
    TwipsScale scale() const { return {TwipsPerPixelX, TwipsPerPixelY}; }
    // 1 when the program was started with paths on its command line.
    int CommandLineMode = 0;

    RunMode runMode = RunMode::Idle;
    QStringList PlayQueue; // the first empty entry ends the queue
    int CurrentIndex = 0;
    QString CurrentPath;

    int PlayerOpen = 0;
    int PausedForTool = 0;
    int CatalogInterrupt = 0;
    int PlaySizeRefused = 0;
    int ScreenSaverSuspended = 0;
    int SettingsFromPlayer = 0;
    int ScrollSetUpDone = 0;
    int FullScreenView = 0;

    // The cut clipboard: cuts made (the next cut's index), the row of the
    // last cell, the cut its commands act on.
    int CutCount = 0;
    int CutRowCount = 0;
    int SelectedCut = 0;
    // What the print window prints: 1 the player's still, 2 the selected cut.
    int PrintSource = 0;
};

} // namespace quorvid
