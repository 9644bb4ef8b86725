#pragma once

#include "platform/system/freed_memory.h"

#include <QByteArray>
#include <QFile>

namespace veltaro::test {

// The process's resident size in kB (VmRSS), read after the allocator has handed its free
// pages back: what is counted is memory still held.
inline double residentKb()
{
    returnFreedMemory();
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    return 0;
}

} // namespace veltaro::test
