// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes of any kind into the picture loader: it must fail with a reason or
// give a picture within the size limits, and never crash, hang or take the
// memory a header claims.

#include "imaging/PictureLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    const quorvid::PictureLoad load = quorvid::loadPictureData(bytes);
    if (load.ok() != load.error.isEmpty())
        std::abort(); // a picture with an error, or a failure without one
    if (load.ok()
        && !quorvid::pictureSizeAllowed(load.image.width(), load.image.height()))
        std::abort();
    return 0;
}
