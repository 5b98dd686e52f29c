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

#include "core/Twips.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <Qt>

#include <utility>

class QWidget;

namespace quorvid {

// A tool window of the program (the cut clipboard, catalog and print
// windows): a caption and a close box, no minimise or maximise button, not
// in the task bar.
inline constexpr Qt::WindowFlags ToolWindowFlags =
    Qt::Window | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;

// X11 keeps window places and sizes in 16 bits.
inline constexpr int MaxWindowCoordinate = 32767;

// A window size as the window system takes it: each side at least one
// pixel and at most MaxWindowCoordinate.
QSize windowSizeInLimits(QSize pixels);

// The client size in pixels of a window whose outer size `outer` counts a
// frame of `frame` twips round its client area: the outer size less the
// frame, rounded to the nearest pixel, within the window size limits.
QSize fixedClientPixels(TwipsSize outer, TwipsSize frame, TwipsScale scale);

// Whether the window system puts the program's windows where it asks and
// draws their frames (X11); false under Wayland.
bool windowSystemPlacesWindows();

// The frame the program counts round a top-level window's client area, in
// pixels: what the window system reports (none under a bare X server, none
// before the window is shown), none under Wayland.
QMargins countedFrameMargins(const QWidget *window);

// Child widgets: place in the parent's client area.
void setTwipsGeometry(QWidget *widget, const TwipsRect &rect, TwipsScale scale);
TwipsRect twipsGeometry(const QWidget *widget, TwipsScale scale);

// Places child widgets at twips of one scale: place(widget, rect).
class TwipsPlacer {
public:
    explicit TwipsPlacer(TwipsScale scale)
        : scale_(scale)
    {
    }
    void operator()(QWidget *widget, const TwipsRect &rect) const { setTwipsGeometry(widget, rect, scale_); }

private:
    TwipsScale scale_;
};

// A new widget (or any object) with an object name, from T's constructor
// arguments.
template <typename T, typename... Args>
T *named(const char *name, Args &&...args)
{
    T *object = new T(std::forward<Args>(args)...);
    object->setObjectName(QLatin1String(name));
    return object;
}

// Top-level windows: the outer rectangle (frame included).
TwipsRect outerTwipsGeometry(const QWidget *window, TwipsScale scale);
void setOuterTwipsGeometry(QWidget *window, const TwipsRect &rect, TwipsScale scale);
void setOuterTwipsSize(QWidget *window, double width, double height, TwipsScale scale);
void moveOuterTwips(QWidget *window, double left, double top, TwipsScale scale);

// The size of a top-level window of fixed size (the user cannot drag it)
// whose outer size counts a frame of `frame` twips round its client area,
// whatever frame the window system draws.
class FixedOuterSize {
public:
    FixedOuterSize(QWidget *window, TwipsSize frame, TwipsScale scale)
        : window_(window)
        , frame_(frame)
        , scale_(scale)
    {
    }
    // The client area is the outer size less the frame (fixedClientPixels).
    // A window covering the screen (coverScreen) leaves it.
    void set(double width, double height) const;
    // The client area, and the client area with the frame.
    TwipsSize inner() const;
    TwipsSize outer() const;

private:
    QWidget *window_;
    TwipsSize frame_;
    TwipsScale scale_;
};

// Covers the screen with a window of fixed client size `client` (pixels):
// at the screen's top-left corner where the window system places windows,
// in the compositor's full-screen state (which draws no frame) under
// Wayland.
void coverScreen(QWidget *window, QSize client);

} // namespace quorvid
