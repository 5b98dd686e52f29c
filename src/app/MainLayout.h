// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arithmetic of the main window: the layout rule run on every resize, the
// places in the list header strips, the about panel's title animation and
// the command line's pieces.

#include "platform/WindowPlacement.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace quorvid {

constexpr double MainMinWidth = 8730;  // outer, twips
constexpr double MainMinHeight = 5595;

struct MainLayoutResult {
    enum Action { Nothing, Enlarge, Place };
    Action action = Nothing;
    // Enlarge: the outer size to set; the resize it causes runs the rule again.
    double outerWidth = 0;
    double outerHeight = 0;
    // Place: control places in twips, each moved to a whole pixel.
    double registerTop = 0;   // SSCommand10 and SSCommand11
    double combo1Top = 0;
    double text1Top = 0;
    double dir1Height = 0;
    double middleLeft = 0;    // File1 and List1
    double middleTop = 0;
    double middleWidth = 0;
    double middleHeight = 0;
    double list2Left = 0;
    double list2Top = 0;
    double list2Width = 0;
    double list2Height = 0;
    double picture1Left = 0;
    double picture1Width = 0;
    double deleteTop = 0;     // SSCommand12 and SSCommand13
    double deleteLeft = 0;    // SSCommand12
    double deleteAllLeft = 0; // SSCommand13
    double aboutLeft = 0;     // SSCommand1
    double aboutTop = 0;
};

// Sizes of controls the rule places others by (twips); the built sizes
// unless their texts need more.
struct MainControlSizes {
    double registerHeight = 495; // SSCommand10
    double combo1Height = 360;   // the height the file-type box's font needs, at least 360
    double picture2Width = 2775; // the middle pane's header strip, as wide as its texts need
    double picture1Width = 3255; // the registered list's header strip, likewise
};

// W, H: outer size; SW: inner width; all twips.
MainLayoutResult mainWindowLayout(double W, double H, double SW, bool minimized, TwipsScale scale,
                                  const MainControlSizes &sizes = {});

// The window system may refuse the minimum size (a tiling window manager, a
// small screen). The rule asks for it at most MaxEnlargeTries times while
// the window keeps one size, then lays the controls out as at the minimum
// in the size it was given. `refused` and `tries` carry the count from one
// run of the rule to the next; true when the rule asks once more.
constexpr int MaxEnlargeTries = 3;
struct EnlargeTries {
    double width = -1, height = -1; // the outer size the last request was made at
    int tries = 0;
};
bool askToEnlargeAgain(EnlargeTries &tries, double outerWidth, double outerHeight);

// The gap the window keeps between neighbouring controls.
constexpr double ControlGap = 105;

// A list's header strip: the title, the right-aligned counter and the unit
// after it ("検索リスト：", " 12", "ﾌｧｲﾙ"). Places in twips inside the strip,
// as the strip is built.
struct HeaderStrip {
    double titleRight = 0; // where the title's text ends
    double counterLeft = 0;
    double counterWidth = 0;
    double unitLeft = 0;
    double unitWidth = 0; // of the unit's text
    double stripWidth = 0;
};

struct HeaderPlaces {
    double counterLeft = 0;
    double counterWidth = 0;
    double unitLeft = 0;
    double stripWidth = 0;
};

// Where the counter, the unit and the strip's end go for a counter text
// `counterTextWidth` wide. While the text fits into the counter's built
// place without reaching back over the title, every place stays as built.
// A longer text starts where the title ends and ends where it needs; the
// unit moves right by as much as the counter then ends beyond its built
// place, and the strip widens when the unit would leave it.
HeaderPlaces headerPlaces(const HeaderStrip &strip, double counterTextWidth);

// The about panel's angle counter after one tick: +5, back to 0 above 360.
std::int16_t nextAboutAngle(std::int16_t angle);

// Where the red title goes for an angle (taken as radians): on a circle of
// radius 50 twips around 1750, 360.
TwipsPoint aboutTitlePlace(std::int16_t angle);

// Pieces of an argument text: split at each blank, two blanks in a row
// giving an empty piece; quotes are ordinary characters.
QStringList splitArgumentText(const QString &text);

// Pieces of separately handed arguments: each argument one piece (an empty
// one an empty piece), leading empty arguments dropped as the blanks before
// a text would be.
QStringList argumentPieces(const QStringList &arguments);

// Pieces as the files they name: a relative piece is taken in
// `startFolder`, the folder the program was started from (start-up moves
// to the program's own folder before the pieces are played). Absolute
// pieces and empty ones stay as they are.
QStringList piecesInStartFolder(const QStringList &pieces, const QString &startFolder);

} // namespace quorvid
