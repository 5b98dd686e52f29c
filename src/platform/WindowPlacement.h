#pragma once
// Placing widgets and windows in twips. A window's outer rectangle holds
// its frame and title bar (none under a bare X server); its inner one is
// the client area.

#include <QRect>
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
// least one pixel.
void setFixedOuterTwips(QWidget *window, double width, double height, double frameWidth, double frameHeight,
                        float twipsPerPixelX, float twipsPerPixelY);
// Width of the client area in twips.
double innerTwipsWidth(const QWidget *window, float twipsPerPixelX);

} // namespace quorvid
