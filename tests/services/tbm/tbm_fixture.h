/*
 * Gives the TBM tests a signed-in administrator, one saved site and helpers to fill it. addLog
 * creates a log through TbmService and returns it with its id, which addAttendees then needs to
 * attach its lines.
 */
#pragma once

#include "models/tbm/tbm.h"
#include "services/tbm/tbm_service.h"
#include "support/embedded_backend.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace veltaro::test {

// An administrator signed in on a fresh embedded project with one site.
struct TbmFixture : ::testing::Test {
    EmbeddedBackend backend;
    SiteRef site;

    TbmFixture()
    {
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = saveSite(QStringLiteral("한빛 신축공사"));
    }

    TbmLog addLog(const std::optional<QDate>& date, const QString& workName = {}, bool draft = false,
                  const std::optional<QString>& siteId = std::nullopt)
    {
        TbmLog log;
        // Without a site id the log belongs to the fixture's site; the site name is that site's in
        // either case.
        log.siteId = siteId.value_or(site.id);
        log.siteName = site.name;
        log.tbmDate = date;
        log.workName = workName;
        log.isDraft = draft;
        return TbmService::createLog(log);
    }

    // (work type, name) lines stored straight into tbm_attendees in order.
    static void addAttendees(const QString& logId, const QList<QPair<QString, QString>>& lines)
    {
        // The rows bypass TbmService, so texts with stray spaces or nothing in them are sent just
        // as a test wrote them. The list position becomes the sort order.
        QJsonArray rows;
        for (int i = 0; i < lines.size(); ++i)
            rows.append(QJsonObject{
                {"tbm_log_id", logId}, {"work_type", lines[i].first}, {"name", lines[i].second}, {"sort_order", i}});
        test::insertRows(TbmAttendee::table, rows);
    }
};

} // namespace veltaro::test
