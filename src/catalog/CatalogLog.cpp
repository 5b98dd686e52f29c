// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/CatalogLog.h"

namespace quorvid {

Q_LOGGING_CATEGORY(catalogLog, "quorvid.catalog", QtWarningMsg)

} // namespace quorvid
