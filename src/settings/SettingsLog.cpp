// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsLog.h"

namespace quorvid {

Q_LOGGING_CATEGORY(settingsLog, "quorvid.settings", QtWarningMsg)

} // namespace quorvid
