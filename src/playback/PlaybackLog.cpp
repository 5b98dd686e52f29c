// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlaybackLog.h"

namespace quorvid {

Q_LOGGING_CATEGORY(playbackLog, "quorvid.playback", QtWarningMsg)

} // namespace quorvid
