// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ImagingLog.h"

namespace quorvid {

Q_LOGGING_CATEGORY(imagingLog, "quorvid.imaging", QtWarningMsg)

} // namespace quorvid
