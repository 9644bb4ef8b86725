/*
 * Gives tests one project with a site, plus builders for the rows they need. addLog stores through
 * HeatIndexService, round builds an unsaved measurement in memory, and addSelfCheck writes
 * straight to the table, so tests choose how much of the service they exercise. The check counter
 * starts again with each test, since GoogleTest builds a new fixture every time.
 */
#pragma once

#include "models/heat/heat_index.h"
#include "services/heat/heat_index_service.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <QDateTime>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace veltaro::test {

// The administrator on a fresh embedded project with one site, the clock at 1 July 2025.
struct HeatFixture : ::testing::Test {
    int checks = 0;
    SampleSites sample{QDateTime(QDate(2025, 7, 1), QTime(9, 0))};
    // Members initialise in declaration order, so the sample project exists before its site is
    // added.
    SiteRef site = SampleSites::addSite(QStringLiteral("한빛 신축공사"));

    HeatIndexLog addLog(const QDate& date, const QString& measurer = {}, const std::optional<QString>& siteId = {})
    {
        HeatIndexLog log;
        log.siteId = siteId.value_or(site.id);
        log.logDate = date;
        if (!measurer.isEmpty())
            log.measurer = measurer;
        return HeatIndexService::createLog(log);
    }

    static HeatIndexMeasurement round(const QString& place, std::optional<double> t = {}, std::optional<double> rh = {},
                                      std::optional<QString> level = {})
    {
        HeatIndexMeasurement m;
        m.location = place;
        m.temperature = t;
        m.humidity = rh;
        if (t && rh)
            m.feelsLike = HeatIndexService::feelsLike(*t, *rh);
        // An explicit level wins; otherwise it follows from feelsLike, and stays empty when
        // temperature or humidity is missing.
        m.level = level ? level : (m.feelsLike ? std::optional(HeatLevel::of(*m.feelsLike)) : std::nullopt);
        return m;
    }

    // A self-check as the worker app writes it.
    QString addSelfCheck(const QString& date, const QJsonObject& extra = {})
    {
        // Written a minute apart, so the day's list has an order to keep.
        QJsonObject row{
            {"site_id", site.id},
            {"template_key", "heat_illness"},
            {"category", "온열질환"},
            {"title", "자가점검표"},
            {"check_date", date},
            {"created_at", QStringLiteral("2025-07-01T08:%1:00+09:00").arg(checks++, 2, 10, QLatin1Char('0'))}};
        // Extra keys go in last so that they replace the defaults above, such as the title.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            row.insert(it.key(), it.value());
        return insertRow(QStringLiteral("checklist_records"), row);
    }
};

} // namespace veltaro::test
