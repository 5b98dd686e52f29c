// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Freeing a decoded photo (tens of megabytes) returns its pages to the
// system, which stalls the user-interface thread for milliseconds. Large
// buffers that are done with are therefore let go on a worker: the value is
// moved into a task whose end drops it. Implicitly shared values (QImage,
// QByteArray) count their references atomically, so the memory goes
// wherever the last reference is dropped.

#include <QThreadPool>
#include <type_traits>
#include <utility>

namespace quorvid {

template <typename T>
void releaseOnWorker(T &&value)
{
    using Value = std::decay_t<T>;
    QThreadPool::globalInstance()->start([held = Value(std::forward<T>(value))]() mutable { held = Value(); });
}

} // namespace quorvid
