#pragma once

#include <QString>

class QDateTime;

namespace veltaro {

// ISO-8601 with milliseconds and the local offset ("2026-03-05T00:30:00.000+09:00"), for
// timestamp columns whose day must not shift when a server in another zone reads them.
QString isoWithOffset(const QDateTime& local);

} // namespace veltaro
