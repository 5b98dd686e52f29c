// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Start-up marks for the start-up benchmark: with QUORVID_STARTUP_TIMING
// set, each mark takes the monotonic clock and, once the main window is
// shown, all of them go to standard error as
// "quorvid-startup <name> <nanoseconds>" lines. Without it a mark does
// nothing.

#include <QByteArray>
#include <QList>
#include <cstdio>
#include <ctime>
#include <utility>

namespace quorvid::startup {

inline bool enabled()
{
    static const bool on = qEnvironmentVariableIsSet("QUORVID_STARTUP_TIMING");
    return on;
}

inline QList<std::pair<const char *, long long>> &marks()
{
    static QList<std::pair<const char *, long long>> list;
    return list;
}

inline void mark(const char *name)
{
    if (!enabled())
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    marks().append({name, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec});
}

inline void report()
{
    if (!enabled())
        return;
    for (const auto &[name, ns] : marks())
        std::fprintf(stderr, "quorvid-startup %s %lld\n", name, ns);
    std::fflush(stderr);
    marks().clear();
}

} // namespace quorvid::startup
