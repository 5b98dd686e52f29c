// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The movie component's play state, as its PlayStateChanged event tells it.
// A header of its own, so that code that only follows the state (the
// sequencer) needs nothing of the component's widget.

namespace quorvid {

enum MoviePlayState : int { MovieStopped = 0, MoviePaused = 1, MovieRunning = 2 };

} // namespace quorvid
