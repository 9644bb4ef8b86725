/*
 * Converts one JSON row into an ErrorLog, passing "error" as the fallback severity.
 */
#include "models/monitor/error_log.h"

#include "models/kit/json_fields.h"

namespace veltaro {

ErrorLog ErrorLog::fromMap(const QJsonObject& row)
{
    ErrorLog log;
    log.id = json::text(row, "id");
    log.userName = json::optText(row, "user_name");
    log.context = json::optText(row, "context");
    log.message = json::text(row, "message");
    log.severity = json::text(row, "severity", QStringLiteral("error"));
    if (const std::optional<QString> created = json::optText(row, "created_at")) {
        const QDateTime at = QDateTime::fromString(*created, Qt::ISODateWithMs);
        // A created_at that does not parse leaves createdAt empty, so readers never get an invalid
        // QDateTime.
        if (at.isValid())
            log.createdAt = at;
    }
    return log;
}

} // namespace veltaro
