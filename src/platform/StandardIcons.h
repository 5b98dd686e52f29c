// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolkit's standard icons on the program's buttons and lists.
//
// The style's own look-up first searches the desktop's icon theme and then
// reads the toolkit's pictures without naming their format, which makes the
// image reader load every image-format plugin. Doing that for the first
// icon of the main window cost about two thirds of building it. Here the
// same pictures are read as PNG with no format detection, once per process;
// an icon this table does not know comes from the style as before.

#include <QIcon>
#include <QStyle>

namespace quorvid {

QIcon standardIcon(QStyle::StandardPixmap which);

} // namespace quorvid
