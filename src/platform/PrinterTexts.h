// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the printer set-up shows.

#include <QString>

namespace quorvid::printertexts {

inline const QString SetupTitle = QStringLiteral("プリンタの設定");
inline const QString SetupOk = QStringLiteral("OK");

} // namespace quorvid::printertexts
