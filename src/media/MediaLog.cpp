// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/MediaLog.h"

namespace quorvid {

Q_LOGGING_CATEGORY(mediaLog, "quorvid.media", QtWarningMsg)

} // namespace quorvid
