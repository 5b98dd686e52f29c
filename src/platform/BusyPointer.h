// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's mouse pointer: the busy (hourglass) shape over every window
// of the program, or the normal arrow. It is one state, not a count: setting
// the busy pointer twice and the normal one once leaves the normal one.
// Nothing else in the program sets or restores an override cursor.

namespace quorvid {

void showBusyPointer();
void showNormalPointer();
// True while the busy pointer is up.
bool busyPointerShown();

// The busy pointer for as long as a command runs, the normal one at every
// way out of it.
class BusyPointer {
public:
    BusyPointer() { showBusyPointer(); }
    ~BusyPointer() { showNormalPointer(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

} // namespace quorvid
