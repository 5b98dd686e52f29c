// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One row of the table `make bench` prints at its end (tools/run-benchmarks
// collects them from every benchmark's output): a job, Quorvid's figure,
// the peer that did the same work and its figure, their ratio and the
// target for it. A line of its own, tab-separated, beginning "figure".

#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchsupport {

// The middle of `values`; of an even count, the mean of the two middle ones.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// `target` 0: none. A smaller figure is better (seconds, bytes ...).
inline void printFigure(const char *job, double quorvid, const char *unit, const char *peer, double peerFigure,
                        double target = 0)
{
    const double ratio = peerFigure > 0 ? quorvid / peerFigure : 0;
    char targetText[32] = "-";
    if (target > 0)
        std::snprintf(targetText, sizeof targetText, "<= %.2f", target);
    std::printf("figure\t%s\t%.4g %s\t%s\t%.4g %s\t%.2f\t%s\t%s\n", job, quorvid, unit, peer, peerFigure, unit, ratio,
                targetText, target <= 0 || ratio <= target ? "" : "NOT met");
    std::fflush(stdout);
}

} // namespace benchsupport
