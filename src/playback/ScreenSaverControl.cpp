// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/ScreenSaverControl.h"

#include "platform/ScreenSaver.h"

namespace quorvid {

// Each call passes straight to the platform switch, held by reference, so that switch must outlive
// this object.
bool DesktopScreenSaver::isActive()
{
    return saver_.isActive();
}

void DesktopScreenSaver::switchOff()
{
    saver_.switchOff();
}

void DesktopScreenSaver::switchOn()
{
    saver_.switchOn();
}

} // namespace quorvid
