#pragma once

#include "platform/async/async.h"
#include "platform/system/freed_memory.h"
#include "support/wait.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <functional>

namespace veltaro::test {

// The process's resident size in kB (VmRSS), read once the background work has ended and its
// results are delivered (its threads gone, on a loaded machine too) and the allocator has
// handed its free pages back: what is counted is memory still held.
inline double residentKb()
{
    waitForBackgroundWork();
    settle();
    waitForBackgroundWork();
    returnFreedMemory();
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// What opening a page or an editor again and again may keep: after `memoryWarmUps` openings,
// which make what is made once (fonts, glyphs, style rules, first images), `memoryRounds`
// more may grow the process by at most `memoryAllowedKb`.
inline constexpr int memoryWarmUps = 10;
inline constexpr int memoryRounds = 30;
inline constexpr double memoryAllowedKb = 1024;

// Growth of the resident size, in kB, over `memoryRounds` runs of `step`, after
// `memoryWarmUps` runs: twice the lesser growth of its two halves. What every run keeps grows
// both halves alike; a step made once (a cache or an allocator's arena that a late run fills,
// as on a loaded machine) grows one half only and is not counted.
inline double residentGrowthKb(const std::function<void()>& step)
{
    for (int i = 0; i < memoryWarmUps; ++i)
        step();
    const double start = residentKb();
    for (int i = 0; i < memoryRounds / 2; ++i)
        step();
    const double middle = residentKb();
    for (int i = memoryRounds / 2; i < memoryRounds; ++i)
        step();
    return 2 * std::min(middle - start, residentKb() - middle);
}

} // namespace veltaro::test
