// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie/MovieLog.h"

namespace quorvid {

Q_LOGGING_CATEGORY(lcMovie, "quorvid.movie", QtWarningMsg)

} // namespace quorvid
