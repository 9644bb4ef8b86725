#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One row of `error_logs`: a failed action reported for the administrator.
struct ErrorLog {
    QString id;
    std::optional<QString> userName;
    std::optional<QString> context;
    QString message;
    QString severity;
    std::optional<QDateTime> createdAt;

    static ErrorLog fromMap(const QJsonObject& row);
};

// The system monitor's counters.
struct MonitorSummary {
    int totalUsers = 0;
    int activeUsers = 0;
    int inactiveUsers = 0;
    int siteCount = 0;
    int adminCount = 0;
    int siteManagerCount = 0;
    qint64 attachmentBytes = 0;

    bool operator==(const MonitorSummary&) const = default;
};

} // namespace veltaro
