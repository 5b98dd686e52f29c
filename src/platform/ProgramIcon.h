// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon, a strip of film with a play mark, drawn from the one
// SVG that is also installed for the desktop (desktop/quorvid.svg, built
// into the program as a resource).

#include <QIcon>
#include <QPixmap>

namespace quorvid {

// The icon drawn into a square of `size` pixels.
QPixmap programIconPixmap(int size);
QIcon programIcon();

} // namespace quorvid
