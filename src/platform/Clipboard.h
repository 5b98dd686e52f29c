// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system clipboard as the program uses it: a bitmap put there for
// other programs to paste.

class QImage;

namespace quorvid {

// Puts `image` on the system clipboard (the one Ctrl+V pastes from, not the
// mouse selection), in place of what it held. The image is kept as it is;
// it is encoded in a file format (PNG, BMP ...) only when a program asks
// for that format, so copying a large still costs no encoding.
void putImageOnClipboard(const QImage &image);

} // namespace quorvid
