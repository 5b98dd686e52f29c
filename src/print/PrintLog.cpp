// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintLog.h"

namespace quorvid {

Q_LOGGING_CATEGORY(printLog, "quorvid.print", QtWarningMsg)

} // namespace quorvid
