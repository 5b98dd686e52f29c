// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The movie room's log: the component's failures and libmpv's own messages.
// Debug output is off unless enabled (QT_LOGGING_RULES="quorvid.movie.debug=true").

#include <QLoggingCategory>

namespace quorvid {

Q_DECLARE_LOGGING_CATEGORY(movieLog)

} // namespace quorvid
