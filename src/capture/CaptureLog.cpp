// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/CaptureLog.h"

namespace quorvid {

Q_LOGGING_CATEGORY(captureLog, "quorvid.capture", QtWarningMsg)

} // namespace quorvid
