// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the keyboard reaches and assistive technology is told of the
// program's windows, beyond what the toolkit does by itself.

#include <QRect>
#include <QString>

class QWidget;

namespace quorvid {

// `window`, one of the program's own top-level windows, reports the role
// of a window (a frame to a screen reader); the toolkit calls a plain
// widget a "client". Called by each window as it is made, before anything
// asks for its accessible interface.
void reportAsWindow(QWidget *window);

// A screen reader names a combo box by the label that names it, not by
// its accessible name (it reads the chosen entry there). A label that
// is never shown, naming `control` as its buddy, gives it that name.
void nameForScreenReaders(QWidget *control, const QString &name);

// Takes the controls of `panel` (its own, not theirs) that lie in
// `covered` out of the Tab order while something lies over them, or puts
// them back as they were. `covered` is in the coordinates of the panel's
// parent; an empty one means every control of the panel. A control taken
// out that has the focus passes it on.
void setTabReach(QWidget *panel, bool reachable, const QRect &covered = {});

} // namespace quorvid
