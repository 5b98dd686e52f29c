// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Warmup.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>

namespace quorvid {

void warmUpImageReaders()
{
    QThreadPool::globalInstance()->start([] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage(1, 1, QImage::Format_RGB32).save(&buffer, "PNG");
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        // No format given: the reader asks every plugin whether it can read.
        QImageReader reader(&buffer);
        reader.read();
    });
}

} // namespace quorvid
