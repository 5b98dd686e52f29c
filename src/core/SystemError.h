// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's text for an error number (errno), as messages and logs
// give it.

#include <QString>
#include <cstring>

namespace quorvid {

inline QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace quorvid
