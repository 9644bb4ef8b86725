/*
 * Formats a time with an explicit UTC offset, which Qt leaves out for plain local times.
 */
#include "platform/clock/iso_offset.h"

#include <QDateTime>

namespace veltaro {

QString isoWithOffset(const QDateTime& local)
{
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

} // namespace veltaro
