// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/MovieLog.h"

namespace quorvid {

Q_LOGGING_CATEGORY(movieLog, "quorvid.movie", QtWarningMsg)

} // namespace quorvid
