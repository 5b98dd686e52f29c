// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player needs of the desktop screen saver; the platform switch
// stands behind it, tests put a recorder in its place.

namespace quorvid {

class ScreenSaverSwitch;

class ScreenSaverControl {
public:
    virtual ~ScreenSaverControl() = default;
    virtual bool isActive() = 0;
    virtual void switchOff() = 0;
    virtual void switchOn() = 0;
};

// The desktop's saver through the platform switch.
class DesktopScreenSaver : public ScreenSaverControl {
public:
    explicit DesktopScreenSaver(ScreenSaverSwitch &saver) : saver_(saver) {}
    bool isActive() override;
    void switchOff() override;
    void switchOn() override;

private:
    ScreenSaverSwitch &saver_;
};

} // namespace quorvid
