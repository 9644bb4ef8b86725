/*
 * Fills the attendance lists of a day's safety work logs from TBM headcounts or an earlier log,
 * then archives the result. runIfDue checks the hour and calls fillSite for one site after
 * another; fillSite reads today's log, picks the source, merges it through mergeAttendance and
 * writes it with SafetyWorkLogService::saveAttendanceAuto. The stamp set by that write makes later
 * runs skip the site, so the class itself keeps no state between runs.
 */
#include "services/daily/safety_work_log_auto_attendance.h"

#include "platform/clock/clock.h"
#include "services/daily/safety_work_log_pdf.h"
#include "services/daily/safety_work_log_service.h"
#include "services/sites/site_names.h"
#include "services/tbm/tbm_attendance_service.h"

namespace veltaro {

namespace {
namespace C = WorkLogContent;
constexpr int kFromHour = 17;
const QString kCount = QStringLiteral("count");

// The pair ("A", 12) with nameKey "job" becomes {"job": "A", "count": "12"}, the same shape
// carriedRows produces.
QJsonArray pairsJson(const QList<QPair<QString, int>>& pairs, const QString& nameKey)
{
    QJsonArray rows;
    for (const auto& [name, count] : pairs)
        rows.append(QJsonObject{{nameKey, name}, {kCount, QString::number(count)}});
    return rows;
}

// The stored rows of a list key as {nameKey, "count"} texts; throws when they are not objects.
QJsonArray carriedRows(const QJsonObject& content, const QString& key, const QString& nameKey)
{
    // Rows are rebuilt from two keys, so anything else an earlier row held is not carried into
    // today's log.
    QJsonArray rows;
    for (const QJsonObject& entry : C::objects(content, key))
        rows.append(QJsonObject{{nameKey, C::text(entry, nameKey)}, {kCount, C::text(entry, kCount)}});
    return rows;
}

// The filled log goes to the archive as it now prints.
void archiveFilled(const QString& siteId, const QDate& day, const QString& siteName)
{
    // Reads the row back because saveAttendanceAuto returns nothing, and a newly inserted log has
    // an id only the backend answer knows.
    if (const std::optional<SafetyWorkLog> log = SafetyWorkLogService::getByDate(siteId, day))
        SafetyWorkLogPdf::archive(*log, siteName);
}

// A failed name lookup must not cost the site its attendance: the blank name makes mergeAttendance
// leave the stored one as it is.
QString siteNameOf(const QString& siteId)
{
    try {
        return siteNameById(siteId);
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace

QJsonObject SafetyWorkLogAutoAttendance::mergeAttendance(const std::optional<QJsonObject>& existing,
                                                         const QJsonArray& workers, const QJsonArray& equipment,
                                                         const QString& siteName)
{
    // Starts from the stored content because the write replaces the whole column; keys not set
    // here would otherwise be lost.
    QJsonObject merged = existing.value_or(QJsonObject());
    merged.insert(C::workers, workers);
    merged.insert(C::equipment, equipment);
    if (C::text(merged, C::siteName).isEmpty() && !siteName.isEmpty())
        merged.insert(C::siteName, siteName);
    // A missing key and a JSON null both take the default, while an empty string counts as present
    // and stays.
    const QJsonValue weather = merged.value(C::weather);
    if (weather.isUndefined() || weather.isNull())
        merged.insert(C::weather, C::defaultWeather);
    return merged;
}

QJsonArray SafetyWorkLogAutoAttendance::companiesJson(const QList<QPair<QString, int>>& byCompany)
{
    return pairsJson(byCompany, QStringLiteral("job"));
}

QJsonArray SafetyWorkLogAutoAttendance::equipJson(const QList<QPair<QString, int>>& byEquipment)
{
    return pairsJson(byEquipment, QStringLiteral("name"));
}

AutoAttendanceOutcome SafetyWorkLogAutoAttendance::fillSite(const QString& siteId, const QDate& today)
{
    const std::optional<SafetyWorkLog> todays = SafetyWorkLogService::getByDate(siteId, today);
    // Only the stamp stops the fill. A log saved by hand without it still has both lists replaced.
    if (todays && todays->attendanceAutoAt)
        return {};
    const TbmAttendanceResult attendance = TbmAttendanceService::aggregate(siteId, today);
    const QString siteName = siteNameOf(siteId);
    const std::optional<QJsonObject> content = todays ? std::optional(todays->content) : std::nullopt;
    const std::optional<QString> id = todays ? std::optional(todays->id) : std::nullopt;

    // The number of logs decides, not the lists: TBM logs without any rows still write empty lists
    // and nothing is carried over.
    if (attendance.logCount >= 1) {
        SafetyWorkLogService::saveAttendanceAuto(
            mergeAttendance(content, companiesJson(attendance.byCompany), equipJson(attendance.byEquipment), siteName),
            id, today, siteId);
        archiveFilled(siteId, today, siteName);
        return {AutoAttendanceMode::tbm, attendance.logCount};
    }
    // The list comes newest first and the body returns at the first log not dated today, so at
    // most one earlier log is copied.
    for (const SafetyWorkLog& earlier : SafetyWorkLogService::getAll(siteId)) {
        if (earlier.logDate == today)
            continue;
        const QJsonArray workers = carriedRows(earlier.content, C::workers, QStringLiteral("job"));
        const QJsonArray equipment = carriedRows(earlier.content, C::equipment, QStringLiteral("name"));
        SafetyWorkLogService::saveAttendanceAuto(mergeAttendance(content, workers, equipment, siteName), id, today,
                                                 siteId);
        archiveFilled(siteId, today, siteName);
        return {AutoAttendanceMode::carriedOver, 0};
    }
    // Nothing was written or stamped, so a later run on the same day tries this site again.
    return {};
}

AutoAttendanceOutcome SafetyWorkLogAutoAttendance::runIfDue(const QStringList& siteIds)
{
    // One clock reading gives both the hour and the date, so the two cannot fall on different
    // sides of midnight.
    const QDateTime now = Clock::instance().now();
    if (now.time().hour() < kFromHour)
        return {};
    bool carriedOver = false;
    AutoAttendanceOutcome fromTbm{AutoAttendanceMode::none, 0};
    for (const QString& siteId : siteIds) {
        try {
            const AutoAttendanceOutcome site = fillSite(siteId, now.date());
            if (site.mode == AutoAttendanceMode::tbm)
                fromTbm = {AutoAttendanceMode::tbm, fromTbm.count + site.count};
            carriedOver = carriedOver || site.mode == AutoAttendanceMode::carriedOver;
        } catch (const std::exception&) {
            // A site's failure ends only its own turn, silently; the next run tries again.
        }
    }
    // TBM outranks carrying over in the summary: sites answering tbm 2, carriedOver and tbm 1 give
    // {tbm, 3}.
    if (fromTbm.mode == AutoAttendanceMode::tbm)
        return fromTbm;
    return {carriedOver ? AutoAttendanceMode::carriedOver : AutoAttendanceMode::none, 0};
}

} // namespace veltaro
