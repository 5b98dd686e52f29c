// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's settings (QUORVID.CSF) and the main window's layout
// (QUORVID.INI), both kept in the program's own folder.

#include "imaging/RasterOpCodes.h"

#include <QIODevice>
#include <QString>
#include <cstdint>

namespace quorvid {

struct Settings {
    int PlaySize = 0;                          // 0 own size .. 5 maximum
    std::int32_t CaptureRasterOp = RasterOpSrcCopy;
    int CutRange = 0;                          // 0 whole picture, 1 selected range
    int AutoStart = 1;
    double CutZoom = 100;                      // percent
    int EditFlip = 0;                          // 0 none, 1 vertical, 2 horizontal, 3 both
    int PrintRange = 0;
    double PrintZoom = 100;                    // percent
    int ListFontSize = 12;                     // points
    int ImageSeconds = 5;
    std::int16_t CatalogDrawWait = 3000;       // milliseconds
    int StopScreenSaver = 0;
    int ShowDisplayPanel = 1;
    std::int16_t ShowControlPanel = 1;
    int ShowPositionControls = 1;
    int ShowSelectionControls = 0;
    int ShowTracker = 1;
    int PlayCount = 1;                         // 1 once, 0 without end
    int CatalogGrabSecond = 0;
    int QuietErrors = 0;
    int FullScreenPlay = 0;
    int IncludeDat = 0;
    int ImageSaveFormat = 0;                   // 0 BMP, 1 JPEG, 2 grey JPEG
    std::int16_t JpegQuality = 100;

    bool operator==(const Settings &) const = default;
};

inline const Settings DefaultSettings{};

inline const QString SettingsFileName = QStringLiteral("QUORVID.CSF");
inline const QString LayoutFileName = QStringLiteral("QUORVID.INI");

// The 24 lines of QUORVID.CSF for `settings`, without line ends.
QStringList settingsFileLines(const Settings &settings);

// The settings in `folder`'s QUORVID.CSF, or DefaultSettings when the file
// is missing, shorter than 24 lines or holds a line that is not a number.
// Numbers outside a field's range are brought into it (see README).
Settings ReadSettingsFile(const QString &folder);
// The same from the bytes of such a file, open on `device`.
Settings readSettings(QIODevice &device);

// Replaces `folder`'s QUORVID.CSF. False when it could not be written; the
// old file is then left whole, and the failure is logged with its cause.
bool WriteSettingsFile(const QString &folder, const Settings &settings);

struct WindowLayout {
    float Left = 0;   // twips
    float Top = 0;
    float Width = 0;  // outer size, twips
    float Height = 0;
    std::int16_t FilterIndex = 0;
    std::int16_t WindowState = 0; // 0 normal, 1 minimized, 2 maximized
    QString UserPattern;

    bool operator==(const WindowLayout &) const = default;
};

struct LayoutReadResult {
    enum Outcome { Missing, ReadFailure, Complete };
    Outcome outcome = Missing;
    WindowLayout layout; // meaningful when Complete
};

QStringList layoutFileLines(const WindowLayout &layout);
// A file that is there but cannot be used is logged with why (so is a
// failed write).
LayoutReadResult ReadLayoutFile(const QString &folder);
// The same from the bytes of such a file (never Missing).
LayoutReadResult readLayout(QIODevice &device);
bool WriteLayoutFile(const QString &folder, const WindowLayout &layout);

// Whether `name` is that of a temporary file a write of QUORVID.INI or
// QUORVID.CSF makes beside it (core/SafeWrite.h): the file's name, a ".",
// then exactly six letters or digits (ASCII).
bool isSettingsTemporaryName(const QString &name);

// A temporary file modified longer ago than this is stale: its write was
// killed, as a write under way keeps writing it.
constexpr int StaleTemporarySeconds = 60;

// Removes from `folder` (the program's folder, at start-up) the stale
// temporary files of QUORVID.INI and QUORVID.CSF: regular files with
// isSettingsTemporaryName() names last modified more than
// StaleTemporarySeconds ago. Younger ones (a write of another running copy
// of the program), folders, links and every other name are left alone.
void removeStaleSettingsTemporaries(const QString &folder);

} // namespace quorvid
