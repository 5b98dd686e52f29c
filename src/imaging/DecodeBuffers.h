// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory large decodes are written into, used again from photo to
// photo. A 12-megapixel photo decoded into new memory costs the system
// some twelve thousand page faults while the decoder writes it, and as
// many pages to unmap when it goes: about a third of its decode. The
// photos of a folder are mostly of one size, so the buffer of one that is
// no longer shown is kept for the next.
//
// An image of PooledFromBytes or more is made on a buffer whose capacity
// is its bytes rounded up to 2 MiB: an idle buffer of that capacity when
// there is one, a new one otherwise. It is an ordinary QImage; when its
// last copy goes, on whatever thread, the buffer comes back and is kept
// idle, unless
//  - MostIdleBuffers are idle already, or keeping it would take the idle
//    ones past an eighth of the pixel budget (core/PixelBudget);
//  - its capacity is not the one asked for last: an image of another size
//    frees every idle buffer, so a folder of mixed sizes keeps nothing
//    that no longer fits;
// it is then freed. Where an application runs an event loop, an idle
// buffer is freed, on a worker, IdleBufferMs after it came back: a player
// closed or left on one photo gives its memory back within that time.
// releaseIdleDecodeBuffers() frees them at once.
//
// The pixel budget: a buffer in use is a picture like any other, counted by
// whoever holds it at its image's bytes (its capacity is at most 2 MiB
// more). Idle buffers are not counted there: they are bounded by the rules
// above instead, so they never stand in the way of a picture to be read,
// and every decode that takes one asks the budget for its bytes again.
//
// Thread-safe: images are made and dropped on any thread.

#include <QImage>
#include <QSize>
#include <QtGlobal>

namespace quorvid {

// Below this an image is made as QImage makes it: a small decode costs
// few page faults, and a thumbnail's size must not free the buffers of
// the photos shown whole.
inline constexpr qsizetype PooledFromBytes = qsizetype(4) << 20;
// As many as the player lets go of at a jump: the picture shown and the
// two it reads ahead at most. The read-aheads after it take theirs again,
// and one is left for the next jump, so a photo jumped to that was not
// read ahead is decoded into memory already mapped too. Between steps the
// player then keeps the memory of one photo more than it shows and reads
// ahead: what it holds anyway at a jump, while the new photo is decoded.
inline constexpr int MostIdleBuffers = 3;
inline constexpr int IdleBufferMs = 10'000;

// An uninitialised image of `size` and `format`, with the row length
// QImage(size, format) gives it, on a kept buffer when it is large. Null
// when there is no memory for it.
QImage decodeBufferImage(const QSize &size, QImage::Format format);

// Frees every idle buffer now (the images in use keep theirs).
void releaseIdleDecodeBuffers();

struct DecodeBufferCounts {
    int inUse = 0;         // buffers under an image that has not gone
    int idle = 0;
    qint64 idleBytes = 0;  // their capacities
};
DecodeBufferCounts decodeBufferCounts();

} // namespace quorvid
