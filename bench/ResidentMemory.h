#pragma once
// The resident memory of this process (VmRSS from /proc/self/status), for
// the memory benchmarks; 0 when it cannot be read.

#include <QByteArray>
#include <QFile>

namespace benchsupport {

inline double residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

inline double residentMiB()
{
    return residentKiB() / 1024.0;
}

} // namespace benchsupport
