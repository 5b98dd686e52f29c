// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The log of the catalog builder and the catalog window: quorvid.catalog. Failures are
// written with their cause at warning level; debug traces are off unless
// QT_LOGGING_RULES turns them on.

#include <QLoggingCategory>

namespace quorvid {

Q_DECLARE_LOGGING_CATEGORY(catalogLog)

} // namespace quorvid
