// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The resident memory of this process (VmRSS from /proc/self/status), or of
// another, for the memory benchmarks; 0 when it cannot be read.

#include <QByteArray>
#include <QFile>

namespace benchsupport {

// A field of /proc/<pid>/status in KiB ("VmRSS", "VmHWM"), of this process
// when `pid` is 0; 0 when it cannot be read.
inline double statusKiB(const char *field, qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

inline double residentKiB()
{
    return statusKiB("VmRSS");
}

inline double residentMiB()
{
    return residentKiB() / 1024.0;
}

} // namespace benchsupport
