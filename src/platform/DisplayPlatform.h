// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The display the program starts on, decided before the toolkit starts.
//
// - The user's QT_QPA_PLATFORM is kept as it is.
// - With both a Wayland and an X display (a Wayland session with XWayland)
//   the program runs on X11: it places its windows itself, and Wayland lets
//   no client place a window.
// - With a Wayland display alone it runs on Wayland.
// - With neither (a Wayland display whose socket is not there counts as
//   none), it cannot start: one line on standard error says so and
//   the program ends with ExitNoDisplay. So it does when the toolkit cannot
//   connect to the display it was given.

#include <QByteArray>
#include <string>

namespace quorvid {

inline constexpr int ExitNoDisplay = 2;

struct DisplayEnvironment {
    QByteArray platform;       // QT_QPA_PLATFORM
    QByteArray x11Display;     // DISPLAY
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    // Its socket ($XDG_RUNTIME_DIR/$WAYLAND_DISPLAY, or the path itself
    // when absolute) is there.
    bool waylandSocketFound = false;
};

struct DisplayDecision {
    // The platform to set as QT_QPA_PLATFORM; empty: the user's setting.
    QByteArray platform;
    // No display at all: the program does not start.
    bool none = false;
};

DisplayDecision decideDisplay(const DisplayEnvironment &env);

// The line (with its newline) said on standard error when the program
// cannot start on the display of `env`.
std::string noDisplayLine(const DisplayEnvironment &env);

DisplayEnvironment displayEnvironment();

// Watches the toolkit's start: made just before the application object,
// finished() just after it. When the toolkit ends the program meanwhile
// because it cannot connect to a display, says noDisplayLine() instead of
// the toolkit's own messages and ends the program with ExitNoDisplay. The
// toolkit's other messages from its start are passed on by finished().
class ToolkitStart {
public:
    explicit ToolkitStart(const DisplayEnvironment &env);
    ~ToolkitStart();
    ToolkitStart(const ToolkitStart &) = delete;
    ToolkitStart &operator=(const ToolkitStart &) = delete;
    void finished();
};

} // namespace quorvid
