#pragma once

#include "services/home/home_jobs.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace veltaro {

// From 17:00 on, fills "workers" and "equipment" of today's safety work log of each site
// from the day's TBM attendance, or without a TBM log today carries them over from the
// site's newest log of another day. Once per site and day: a log stamped with
// attendance_auto_at is left alone. Blocking; each site's failure ends only its own turn.
class SafetyWorkLogAutoAttendance final : public AutoAttendanceJob {
public:
    AutoAttendanceOutcome runIfDue(const QStringList& siteIds) override;

    // The stored content (none without a log today) with both lists replaced whole, the
    // site name filled in where it is blank and "흐림" where the weather is missing.
    static QJsonObject mergeAttendance(const std::optional<QJsonObject>& existing, const QJsonArray& workers,
                                       const QJsonArray& equipment, const QString& siteName);
    // {"job", "count"} / {"name", "count"} with the count as decimal text, order kept.
    static QJsonArray companiesJson(const QList<QPair<QString, int>>& byCompany);
    static QJsonArray equipJson(const QList<QPair<QString, int>>& byEquipment);

private:
    // The site's contribution: tbm with its log count, carriedOver, or none when it wrote nothing.
    static AutoAttendanceOutcome fillSite(const QString& siteId, const QDate& today);
};

} // namespace veltaro
