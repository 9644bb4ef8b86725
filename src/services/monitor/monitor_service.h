#pragma once

#include "models/monitor/error_log.h"

#include <QList>
#include <QString>

namespace veltaro {

// The error log (`error_logs`) and the system monitor's counters.
class MonitorService {
public:
    static constexpr int maxMessageLength = 500;

    // Fire-and-forget: the report is written in the background and every failure is
    // swallowed, so it never disturbs the action that failed.
    static void logError(const QString& context, const QString& message);
    // The insert logError runs; throws on failure (for tests and for callers that wait).
    static void writeErrorLog(const QString& context, const QString& message);
    // At most 500 UTF-16 units, never ending in half of a surrogate pair.
    static QString cutMessage(const QString& message);

    // The 20 newest; errors reach the caller.
    static QList<ErrorLog> recentErrors();
    // Reports of the last seven days; 0 on any error.
    static int errorCount7d();
    // Each of its three queries gives zeros on its own failure; never throws.
    static MonitorSummary loadSummary();
    // Deletes every report; errors reach the caller.
    static void clearAll();
};

} // namespace veltaro
