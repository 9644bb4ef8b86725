#pragma once

#include "platform/system/freed_memory.h"

#include <QByteArray>
#include <QFile>

#include <functional>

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

// Growth of the resident size, in kB, over `rounds` runs of `step`, after `warmUps` runs that
// make what is made once (fonts, glyphs, style rules, first images).
inline double residentGrowthKb(int warmUps, int rounds, const std::function<void()>& step)
{
    for (int i = 0; i < warmUps; ++i)
        step();
    const double before = residentKb();
    for (int i = 0; i < rounds; ++i)
        step();
    return residentKb() - before;
}

} // namespace veltaro::test
