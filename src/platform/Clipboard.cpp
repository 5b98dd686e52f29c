// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace quorvid {

void putImageOnClipboard(const QImage &image)
{
    // The toolkit's X11 clipboard keeps the image and converts it when a
    // client requests a target, so setImage stays cheap for any size.
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

} // namespace quorvid
