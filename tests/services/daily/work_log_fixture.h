#pragma once

#include "models/tbm/tbm.h"
#include "services/daily/safety_work_log_service.h"
#include "services/tbm/tbm_service.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace veltaro::test {

// The administrator on a fresh embedded project with one site, the clock ticking from
// 2025-03-07 17:00 (override `startsAt` for another time).
struct WorkLogFixture : ::testing::Test {
    explicit WorkLogFixture(QDateTime startsAt = QDateTime(QDate(2025, 3, 7), QTime(17, 0)))
        : sample(startsAt), site(SampleSites::addSite(QStringLiteral("한빛 신축공사"))), today_(startsAt.date())
    {
    }

    // The clock's day: it ticks from `startsAt` a second at a reading.
    QDate today() const { return today_; }

    SafetyWorkLog addLog(const QDate& day, const QJsonObject& content = {}, const std::optional<QString>& siteId = {})
    {
        return SafetyWorkLogService::create(content, day, siteId.value_or(site.id));
    }

    // A TBM log of the day with (work type, name) attendees.
    QString addTbm(const QDate& day, const QList<QPair<QString, QString>>& attendees = {},
                   const std::optional<QString>& siteId = {})
    {
        TbmLog log;
        log.siteId = siteId.value_or(site.id);
        log.tbmDate = day;
        const QString id = TbmService::createLog(log).id;
        QJsonArray rows;
        for (int i = 0; i < attendees.size(); ++i)
            rows.append(QJsonObject{{"tbm_log_id", id},
                                    {"work_type", attendees[i].first},
                                    {"name", attendees[i].second},
                                    {"sort_order", i}});
        if (!rows.isEmpty())
            test::insertRows(TbmAttendee::table, rows);
        return id;
    }

    // Every stored row of the table, deleted ones too.
    static QList<SafetyWorkLog> storedLogs()
    {
        QList<SafetyWorkLog> logs;
        for (const QJsonValue& row : test::orderedRows(SafetyWorkLog::table, {"created_at"}))
            logs.append(SafetyWorkLog::fromMap(row.toObject()));
        return logs;
    }

    SampleSites sample;
    SiteRef site;

private:
    QDate today_;
};

} // namespace veltaro::test
