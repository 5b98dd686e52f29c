// Bytes of any kind into the imaging kit's JPEG reader, at a small shown
// size (a scaled decode) and at the image's own size.

#include "imaging/ImagingKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    quorvid::JpegHeader header;
    const bool headerOk = quorvid::readJpegHeader(bytes, &header);
    for (const QSize shown : {QSize(64, 48), QSize()}) {
        QString error;
        QSize own;
        const QImage image = quorvid::decodeJpeg(bytes, shown, &error, &own);
        if (image.isNull() == error.isEmpty())
            std::abort();
        if (!image.isNull()) {
            if (!headerOk || own != QSize(header.width, header.height)
                || image.size() != quorvid::jpegDecodeSizeFor(own, shown)
                || !quorvid::pictureSizeAllowed(image.width(), image.height()))
                std::abort();
        }
    }
    return 0;
}
