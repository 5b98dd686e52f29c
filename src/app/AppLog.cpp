// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppLog.h"

namespace quorvid {

Q_LOGGING_CATEGORY(appLog, "quorvid.app", QtWarningMsg)

} // namespace quorvid
