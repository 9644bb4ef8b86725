/*
 * Checks the switches that turn automatic logs on for a site, one per document type, against an
 * embedded backend. Each test sets a switch through the service, then reads it back singly,
 * through the list of enabled switches or from the table itself. The clock is pinned late in the
 * evening so that the stored time of a switch can be checked for its zone.
 */
#include "services/sites/site_auto_log_service.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_scope.h"
#include "support/embedded_backend.h"
#include "support/pinned_clock.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

using namespace veltaro;

namespace {
class SiteAutoLogServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SiteScope::resetForTesting();
        test::pinClock(switchedAt);
        backend.signInAsNewUser("admin@hq", "관리자", "admin");
        SiteSaveArgs args;
        args.name = "현장";
        site = test::SampleSites::addSite(args).id;
    }
    void TearDown() override
    {
        test::unpinClock();
        SiteScope::resetForTesting();
    }

    // Late evening east of UTC: a time stored without its zone would read as the next day.
    const QDateTime switchedAt{QDate(2026, 3, 5), QTime(23, 30), Qt::OffsetFromUTC, 9 * 3600};
    test::EmbeddedBackend backend;
    QString site;
};

const QString workLog = SiteAutoLogService::safetyWorkLogType;
const QString dailyCheck = SiteAutoLogService::dailyCheckType;
} // namespace

TEST_F(SiteAutoLogServiceTest, DocumentTypesAreTheArchiveNames)
{
    // Comparing raw UTF-8 bytes catches a change of the stored type name that looks the same on
    // screen.
    EXPECT_EQ(workLog.toUtf8(), QByteArray("\xEC\x95\x88\xEC\xA0\x84\xEC\x97\x85\xEB\xAC\xB4\xEC\x9D\xBC\xEC\xA7\x80"));
    EXPECT_TRUE(dailyCheck.contains(QChar(0x00B7))) << "the middle dot, not a look-alike";
    EXPECT_EQ(dailyCheck, QString::fromUtf8("일일안전") + QChar(0x00B7) + QString::fromUtf8("순회점검"));
}

// A switch that was not set yet reads as off, so get needs no row. Turning one on and off again
// works on a single row, and listEnabled leaves that row out while it is off.
TEST_F(SiteAutoLogServiceTest, SwitchRoundTrip)
{
    EXPECT_FALSE(SiteAutoLogService::get(site, workLog));
    EXPECT_FALSE(SiteAutoLogService::get(site, dailyCheck));
    EXPECT_TRUE(SiteAutoLogService::listEnabled().isEmpty());

    SiteAutoLogService::setEnabled(site, workLog, true);
    EXPECT_TRUE(SiteAutoLogService::get(site, workLog));
    EXPECT_FALSE(SiteAutoLogService::get(site, dailyCheck)) << "the other switch of the site is untouched";
    const QList<QJsonObject> enabled = SiteAutoLogService::listEnabled();
    ASSERT_EQ(enabled.size(), 1);
    EXPECT_EQ(enabled[0].value("site_id").toString(), site);
    EXPECT_EQ(enabled[0].value("doc_type").toString(), workLog);
    EXPECT_TRUE(enabled[0].contains("updated_at"));

    SiteAutoLogService::setEnabled(site, workLog, false);
    EXPECT_FALSE(SiteAutoLogService::get(site, workLog));
    EXPECT_TRUE(SiteAutoLogService::listEnabled().isEmpty());
    // The table is read directly because neither get nor listEnabled can tell a switched-off row
    // from none.
    const QJsonArray rows = test::rowsWhere("site_auto_log", "site_id", site);
    ASSERT_EQ(rows.size(), 1) << "switching off keeps the one row";
    EXPECT_FALSE(rows[0].toObject().value("enabled").toBool());
}

// 23:30 at +09:00 is 14:30 UTC. Stored without its offset and read as UTC, it would be 08:30 on 6
// March at +09:00, so both the instant and the local date would be wrong.
TEST_F(SiteAutoLogServiceTest, UpdatedAtKeepsTheInstantOfTheSwitch)
{
    SiteAutoLogService::setEnabled(site, dailyCheck, true);

    const QList<QJsonObject> enabled = SiteAutoLogService::listEnabled();
    ASSERT_EQ(enabled.size(), 1);
    const QDateTime stored = QDateTime::fromString(enabled[0].value("updated_at").toString(), Qt::ISODateWithMs);
    ASSERT_TRUE(stored.isValid());
    EXPECT_EQ(stored.toMSecsSinceEpoch(), switchedAt.toMSecsSinceEpoch());
    // Converted first, because the date has to be judged at +09:00 whatever offset the stored text
    // carries.
    EXPECT_EQ(stored.toOffsetFromUtc(9 * 3600).date(), QDate(2026, 3, 5));
}
