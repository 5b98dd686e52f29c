// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Placing widgets and windows in twips. A window's outer rectangle holds
// its frame and title bar (none under a bare X server); its inner one is
// the client area.
//
// Under Wayland the compositor places every window, and the toolkit draws
// the frame round the client area itself, of its own size: there the
// program counts no frame, a window's outer rectangle is its client area,
// and the windows are laid out from their client sizes alone.

#include <QMargins>
#include <QRect>
#include <QSize>
#include <Qt>

class QWidget;

namespace quorvid {

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// A tool window of the program (the cut clipboard, catalog and print
// windows): a caption and a close box, no minimise or maximise button, not
// in the task bar.
inline constexpr Qt::WindowFlags ToolWindowFlags =
    Qt::Window | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;

struct TwipsPoint {
    double left = 0;
    double top = 0;
    bool operator==(const TwipsPoint &) const = default;
};

// Whether the window system puts the program's windows where it asks and
// draws their frames (X11); false under Wayland.
bool windowSystemPlacesWindows();

// The frame the program counts round a top-level window's client area, in
// pixels: what the window system reports (none under a bare X server, none
// before the window is shown), none under Wayland.
QMargins countedFrameMargins(const QWidget *window);

QRect twipsToPixelRect(const TwipsRect &rect, float twipsPerPixelX, float twipsPerPixelY);

// Child widgets: place in the parent's client area.
void setTwipsGeometry(QWidget *widget, const TwipsRect &rect, float twipsPerPixelX, float twipsPerPixelY);
TwipsRect twipsGeometry(const QWidget *widget, float twipsPerPixelX, float twipsPerPixelY);

// Top-level windows: the outer rectangle (frame included).
TwipsRect outerTwipsGeometry(const QWidget *window, float twipsPerPixelX, float twipsPerPixelY);
void setOuterTwipsGeometry(QWidget *window, const TwipsRect &rect, float twipsPerPixelX, float twipsPerPixelY);
void setOuterTwipsSize(QWidget *window, double width, double height, float twipsPerPixelX, float twipsPerPixelY);
void moveOuterTwips(QWidget *window, double left, double top, float twipsPerPixelX, float twipsPerPixelY);
// A window of fixed size whose outer size counts a frame of `frameWidth` x
// `frameHeight` twips round its client area, whatever frame the window
// system draws: the client area is the outer size less that frame, at
// least one pixel. A window covering the screen (coverScreen) leaves it.
void setFixedOuterTwips(QWidget *window, double width, double height, double frameWidth, double frameHeight,
                        float twipsPerPixelX, float twipsPerPixelY);
// Covers the screen with a window of fixed client size `client` (pixels):
// at the screen's top-left corner where the window system places windows,
// in the compositor's full-screen state (which draws no frame) under
// Wayland.
void coverScreen(QWidget *window, QSize client);
// Width of the client area in twips.
double innerTwipsWidth(const QWidget *window, float twipsPerPixelX);

} // namespace quorvid
