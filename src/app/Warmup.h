// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work the first picture would otherwise wait for, done on a worker once the
// main window is on the screen.

namespace quorvid {

// The first picture read without a known format loads every image-format
// plugin of the toolkit, about ten libraries; this loads them on a worker
// so that read finds them loaded.
void warmUpImageReaders();

} // namespace quorvid
