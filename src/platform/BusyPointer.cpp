// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/BusyPointer.h"

#include <QApplication>

namespace quorvid {

// Treats the toolkit's stack of override cursors as a single on or off state: at most one wait
// cursor is pushed, and returning to normal empties the stack.
void showBusyPointer()
{
    if (!QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void showNormalPointer()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool busyPointerShown()
{
    return QApplication::overrideCursor() != nullptr;
}

} // namespace quorvid
