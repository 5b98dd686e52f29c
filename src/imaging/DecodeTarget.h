#pragma once
// The image a large picture is decoded into. Photos of many megabytes are
// backed by huge pages where the system offers them (transparent huge
// pages in "madvise" mode): the decoder then faults in a few dozen pages
// instead of thousands, and a turned photo, written column by column, does
// not miss the address cache on every row.

#include <QImage>
#include <QSize>

namespace quorvid {

// An uninitialised image of `size` and `format`, as QImage(size, format)
// gives, whose pixels lie on huge-page boundaries when it is large. Null
// when there is no memory for it.
QImage decodeTarget(const QSize &size, QImage::Format format);

} // namespace quorvid
