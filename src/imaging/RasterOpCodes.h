// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The raster operation codes the settings keep (CaptureRasterOp), for the
// stretching copy and the settings files alike.

namespace quorvid {

constexpr int RasterOpSrcCopy = 13369376;   // display colours
constexpr int RasterOpNotSrcCopy = 3342344; // inverted colours

} // namespace quorvid
