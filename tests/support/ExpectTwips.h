// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A rectangle in twips compared side by side, for the rule tests (GoogleTest).

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Each side of a rectangle in twips (left, top, width, height) as
// EXPECT_DOUBLE_EQ compares it, or within `tolerance` when one is given.
template <typename TwipsRect>
void expectRect(const TwipsRect &got, const TwipsRect &want, const std::string &what, double tolerance = 0)
{
    const double gotSides[] = {got.left, got.top, got.width, got.height};
    const double wantSides[] = {want.left, want.top, want.width, want.height};
    const char *names[] = {"left", "top", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        if (tolerance > 0)
            EXPECT_NEAR(gotSides[i], wantSides[i], tolerance) << what << ", " << names[i];
        else
            EXPECT_DOUBLE_EQ(gotSides[i], wantSides[i]) << what << ", " << names[i];
    }
}

} // namespace testsupport
