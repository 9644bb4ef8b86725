#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace veltaro {

// One row of `work_plan_logs`. Everything that depends on the plan's kind lives in `sections`.
struct WorkPlanLog {
    QString id;
    QString siteId;
    std::optional<QString> siteName;
    QString planType;
    std::optional<QString> typeCategory;
    std::optional<QString> typeLabel;
    std::optional<QDateTime> writeDate;
    std::optional<QDateTime> consultDate;
    std::optional<QString> workName;
    std::optional<QString> workPeriod;
    std::optional<QString> workPlace;
    std::optional<QString> workCompany;
    QJsonObject sections;

    // Tolerant: absent values read as empty or absent; a number in a text column reads as its digits.
    static WorkPlanLog fromMap(const QJsonObject& row);
    // The insert body (also the editor's full update): no id, created_at or deleted_at.
    QJsonObject toInsert() const;
};

// Local date-time without a zone, with milliseconds (and microseconds when not zero).
QString localIsoDateTime(const QDateTime& value);
// Any ISO-8601 date or date-time as local time; a bare date is local midnight.
std::optional<QDateTime> parseLocalDateTime(const QString& text);

} // namespace veltaro

Q_DECLARE_METATYPE(veltaro::WorkPlanLog)
