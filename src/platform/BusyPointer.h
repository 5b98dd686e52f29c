#pragma once
// The busy (hourglass) pointer over the whole program for as long as the
// object lives, so every way out of a command sets the normal one back.

#include <QApplication>

namespace quorvid {

class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

// True while a busy pointer is up (tests check that commands put it back).
inline bool busyPointerShown()
{
    return QApplication::overrideCursor() != nullptr;
}

} // namespace quorvid
