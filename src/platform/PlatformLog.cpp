// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PlatformLog.h"

namespace quorvid {

Q_LOGGING_CATEGORY(platformLog, "quorvid.platform", QtWarningMsg)

} // namespace quorvid
