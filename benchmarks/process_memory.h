#pragma once

// This process's memory as the kernel counts it, for the memory benchmarks.
#include <QByteArray>
#include <QFile>

namespace veltaro::bench {

// A field of /proc/self/status in MB: "VmHWM:" (peak), "VmRSS:" (now), "RssAnon:" (anonymous).
inline double statusMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts VmHWM again from the resident size now; false where the kernel refuses.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace veltaro::bench
