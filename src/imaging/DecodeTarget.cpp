#include "imaging/DecodeTarget.h"

#include <cstdlib>
#include <sys/mman.h>

namespace quorvid {

namespace {

constexpr size_t HugePage = size_t(2) << 20;
// Below this a picture is cheap to fault in, and a huge page would mostly
// be waste.
constexpr size_t HugePagesFrom = 4 * HugePage;

void freePixels(void *memory)
{
    std::free(memory);
}

} // namespace

QImage decodeTarget(const QSize &size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth <= 0 || size.width() > (1 << 20) || size.height() > (1 << 20))
        return QImage(size, format);
    // QImage's own row length: whole 32-bit words.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    if (bytes < HugePagesFrom)
        return QImage(size, format);
    const size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void *memory = std::aligned_alloc(HugePage, rounded);
    if (!memory)
        return QImage(size, format);
    // Only advice: where the system has no huge pages to give, the image
    // is made of ordinary ones.
    (void)madvise(memory, rounded, MADV_HUGEPAGE);
    QImage image(static_cast<uchar *>(memory), size.width(), size.height(), bytesPerLine, format, freePixels, memory);
    if (image.isNull())
        std::free(memory);
    return image;
}

} // namespace quorvid
