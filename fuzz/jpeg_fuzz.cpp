// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes of any kind into the imaging kit's JPEG reader, at a small shown
// size (a scaled decode) and at the image's own (upright) size; and into
// the EXIF orientation reader as the data of an APP1 segment.

#include "imaging/ExifOrientation.h"
#include "imaging/ImagingKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    if (!quorvid::isExifOrientation(quorvid::exifOrientationOfApp1(data, qsizetype(size))))
        std::abort();
    quorvid::JpegHeader header;
    const bool headerOk = quorvid::readJpegHeader(bytes, &header);
    if (headerOk && !quorvid::isExifOrientation(header.orientation))
        std::abort();
    for (const QSize shown : {QSize(64, 48), QSize()}) {
        QString error;
        QSize own;
        const QImage image = quorvid::decodeJpeg(bytes, shown, &error, &own);
        if (image.isNull() == error.isEmpty())
            std::abort();
        if (!image.isNull()) {
            if (!headerOk || own != header.uprightSize()
                || image.size() != quorvid::jpegDecodeSizeFor(own, shown)
                || !quorvid::pictureSizeAllowed(image.width(), image.height()))
                std::abort();
        }
    }
    return 0;
}
