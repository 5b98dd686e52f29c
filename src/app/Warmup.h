#pragma once
// Work the first window would otherwise wait for, done on a worker while
// the splash window is built.

namespace quorvid {

// The first image read (the main window's standard icons) loads every
// image-format plugin of the toolkit, about ten libraries; this loads them
// on a worker so that read finds them loaded.
void warmUpImageReaders();

} // namespace quorvid
