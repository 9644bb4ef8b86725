/*
 * Exercises the approval, attendance and equipment settings of a site and the error-log monitor
 * against an embedded backend. The fixture supplies one site, whose id keys the rows that the
 * settings tests save and read back through the same service. Where the stored shape matters, a
 * test also reads the raw table row, since a round trip alone would hide a wrong column type or a
 * second row. The monitor tests write error messages or create users, then check what the log and
 * the summary report.
 */
#include "platform/backend/backend.h"
#include "services/kit/seal_image.h"
#include "services/monitor/monitor_service.h"
#include "services/sites/site_approval_settings_service.h"
#include "services/sites/site_attendance_defaults_service.h"
#include "services/sites/site_equipment_service.h"
#include "services/sites/site_scope.h"
#include "support/image_bytes.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

using namespace veltaro;

namespace {
// Members initialise in declaration order, and the order matters: sample must exist before backend
// can refer into it and before siteId can be taken from the site it adds. Google Test builds a new
// fixture for each test, so a test starts with no saved settings for its site.
class SiteSettingsServicesTest : public ::testing::Test {
protected:
    // Reads the table directly, bypassing the service under test, so a test can count rows and see
    // the JSON types as stored.
    QJsonArray rows(const char* table, const QString& siteColumnValue)
    {
        return test::rowsWhere(QString::fromLatin1(table), QStringLiteral("site_id"), siteColumnValue);
    }

    test::SampleSites sample;
    test::EmbeddedBackend& backend = sample.backend;
    QString siteId = sample.addSite("현장 A").id;
};

// The QFile closes and flushes when it goes out of scope, so the bytes are on disk before the
// caller opens the returned path.
QString writeFile(test::TempDir& dir, const char* name, const QByteArray& bytes)
{
    QFile file(dir.file(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}
} // namespace

TEST_F(SiteSettingsServicesTest, ApprovalSettingsUpsertOnSiteIdKeepsOneRowAndTheLastWins)
{
    EXPECT_FALSE(SiteApprovalSettingsService::get(siteId).has_value());
    test::TempDir dir;
    const QByteArray png = test::imageBytes(QSize(8, 4), Qt::red, QImage::Format_ARGB32);
    const QString seal = SealImage::encodeFile(writeFile(dir, "seal.png", png));
    // The seal is plain base64 of the file: decoding it must give the same PNG bytes, which rules
    // out a re-encode or a resize on the way.
    EXPECT_EQ(QByteArray::fromBase64(seal.toLatin1()), png); // the picked bytes, unchanged

    SiteApprovalSettings first{siteId,      QStringLiteral("김안전"), seal, seal, QStringLiteral("이대리"), seal,
                               std::nullopt};
    SiteApprovalSettingsService::save(first);
    // get answers an optional, so a missing row makes this comparison fail instead of
    // dereferencing nothing.
    EXPECT_EQ(SiteApprovalSettingsService::get(siteId), first);

    // The second record differs from the first in a removed seal and an emptied name. The save has
    // to write both as cleared; skipping unset members would leave the first seal in the row.
    SiteApprovalSettings second = first;
    second.safetySeal.reset();
    second.managerName = QString();
    SiteApprovalSettingsService::save(second);
    EXPECT_EQ(SiteApprovalSettingsService::get(siteId), second);
    const QJsonArray stored = rows("site_approval_settings", siteId);
    ASSERT_EQ(stored.size(), 1);
    // The removed seal is checked in the raw row as JSON null, and updated_at is filled although
    // the test never supplies it.
    EXPECT_TRUE(stored.first().toObject().value(QStringLiteral("safety_seal")).isNull());
    EXPECT_FALSE(stored.first().toObject().value(QStringLiteral("updated_at")).toString().isEmpty());
}

// The settings take their seals as every slot does (SealImage), under the one limit.
TEST_F(SiteSettingsServicesTest, ImageFilesThatAreNotImagesOrTooLargeAreRefused)
{
    test::TempDir dir;
    // The first file has a .png name but text inside, so the content decides and not the
    // extension. The second is one byte over maxBytes and is no image either, so its expected
    // message also requires the size to be reported ahead of the format.
    const QList<std::pair<QString, QString>> cases = {
        {writeFile(dir, "note.png", "this is text, not a picture"), QStringLiteral("이미지 파일이 아닙니다")},
        {writeFile(dir, "big.png", QByteArray(SealImage::maxBytes + 1, 'x')), QStringLiteral("2MB 이하")},
        {dir.file("missing.png"), QStringLiteral("파일을 읽을 수 없습니다")},
    };
    for (const auto& [path, expected] : cases) {
        try {
            SealImage::encodeFile(path);
            // Reached only when encodeFile returns normally. ADD_FAILURE records the failure and
            // lets the loop go on to the remaining cases.
            ADD_FAILURE() << "accepted " << path.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(expected)) << e.what();
        }
    }
}

TEST_F(SiteSettingsServicesTest, AttendanceDefaultsRoundTripAndOverwrite)
{
    EXPECT_FALSE(SiteAttendanceDefaultsService::get(siteId).has_value());
    // Counts are text, not numbers: an entry such as 3명 carries its unit and has to survive as
    // typed, and a row with an empty company name is kept too.
    SiteAttendanceDefaults defaults{
        siteId,
        QStringLiteral("5"),
        {{QStringLiteral("가나건설"), QStringLiteral("3명")}, {QString(), QStringLiteral("2")}},
        {{QStringLiteral("굴착기"), QStringLiteral("1")}}};
    SiteAttendanceDefaultsService::save(defaults);
    EXPECT_EQ(SiteAttendanceDefaultsService::get(siteId), defaults);
    // The nested count is inspected in the stored JSON because a conversion to a number and back
    // could pass unnoticed for a value like 2.
    const QJsonObject row = rows("site_attendance_defaults", siteId).first().toObject();
    EXPECT_TRUE(
        row.value(QStringLiteral("companies")).toArray().first().toObject().value(QStringLiteral("count")).isString());

    // Emptied values must overwrite the earlier ones. A save that ignored an empty list would
    // still return the two companies here.
    defaults.companies.clear();
    defaults.staffCount = QString();
    SiteAttendanceDefaultsService::save(defaults);
    EXPECT_EQ(SiteAttendanceDefaultsService::get(siteId), defaults);
    EXPECT_EQ(rows("site_attendance_defaults", siteId).size(), 1);
}

TEST_F(SiteSettingsServicesTest, EquipmentCreateUpdateListAndRemove)
{
    const QStringList fields = {QStringLiteral("장비명(모델명)"), QStringLiteral("제조사")};
    const QString first = SiteEquipmentService::create(
        siteId, QStringLiteral("excavator"), QStringLiteral("굴착기"), QStringLiteral("1호"), fields,
        {{fields[0], QStringLiteral("DX140")}, {fields[1], QStringLiteral("두산")}});
    ASSERT_FALSE(first.isEmpty());
    // update takes no type, so excavator stays, while the name and the field list are replaced as
    // a whole: the model field disappears because it is not in the new list.
    SiteEquipmentService::update(first, QString(), {fields[1]}, {{fields[1], QStringLiteral("현대")}});
    QList<SiteEquipment> listed = SiteEquipmentService::listBySite(siteId);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].equipType, QStringLiteral("excavator"));
    EXPECT_EQ(listed[0].name, QString());
    EXPECT_EQ(listed[0].fields, QStringList{fields[1]});
    // With an empty name, displayName falls back to the equipment label given at creation.
    EXPECT_EQ(listed[0].displayName(), QStringLiteral("굴착기"));

    // Unlike update, this call also replaces the type and its label, together with fields that
    // suit the new type.
    SiteEquipmentService::updateWithType(first, QStringLiteral("mobile_crane"), QStringLiteral("이동식크레인"),
                                         QStringLiteral("크레인"), {QStringLiteral("붐 길이(m)")},
                                         {{QStringLiteral("붐 길이(m)"), QStringLiteral("40")}});
    listed = SiteEquipmentService::listBySite(siteId);
    EXPECT_EQ(listed[0].equipType, QStringLiteral("mobile_crane"));
    EXPECT_EQ(listed[0].equipLabel, QStringLiteral("이동식크레인"));
    EXPECT_EQ(listed[0].values.value(QStringLiteral("붐 길이(m)")), QStringLiteral("40"));

    SiteEquipmentService::remove(first);
    EXPECT_TRUE(SiteEquipmentService::listBySite(siteId).isEmpty());
}

TEST_F(SiteSettingsServicesTest, ErrorLogCutsLongMessagesAndRecordsTheSignedInName)
{
    // The message limit is 500 UTF-16 units: the 501-unit message loses its final b and the
    // 500-unit one is untouched, so both rows end up equal.
    const QString five = QString(500, QLatin1Char('a'));
    MonitorService::writeErrorLog(QStringLiteral("현장 삭제"), five + QStringLiteral("b"));
    MonitorService::writeErrorLog(QStringLiteral("현장 삭제"), five);
    const QList<ErrorLog> logs = MonitorService::recentErrors();
    ASSERT_EQ(logs.size(), 2);
    for (const ErrorLog& log : logs) {
        EXPECT_EQ(log.message, five);
        // The caller passes no user name or severity; the service fills them in, the name from the
        // signed-in user.
        EXPECT_EQ(log.userName, QStringLiteral("관리자"));
        EXPECT_EQ(log.severity, QStringLiteral("error"));
        EXPECT_TRUE(log.createdAt.has_value());
    }
    EXPECT_EQ(MonitorService::errorCount7d(), 2);

    // A surrogate pair straddling the cut is dropped whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 499 letters plus the two units of the emoji make 501. Cutting at 500 would keep half of the
    // pair, so the result is 499 letters; with 498 letters the pair ends exactly at 500 and stays.
    const QString straddling = QString(499, QLatin1Char('a')) + emoji;
    EXPECT_EQ(MonitorService::cutMessage(straddling), QString(499, QLatin1Char('a')));
    EXPECT_EQ(MonitorService::cutMessage(QString(498, QLatin1Char('a')) + emoji),
              QString(498, QLatin1Char('a')) + emoji);
}

TEST_F(SiteSettingsServicesTest, LogErrorIsFireAndForgetAndClearAllEmptiesTheLog)
{
    MonitorService::logError(QStringLiteral("저장"), QStringLiteral("실패한 이유"));
    // logError may return before the row is stored, so the test polls instead of reading at once.
    ASSERT_TRUE(test::waitUntil([] { return MonitorService::recentErrors().size() == 1; }));
    MonitorService::clearAll();
    EXPECT_TRUE(MonitorService::recentErrors().isEmpty());
    EXPECT_EQ(MonitorService::errorCount7d(), 0);

    // Without a backend the report is lost silently.
    Backend::initialize(nullptr);
    EXPECT_NO_THROW(MonitorService::logError(QStringLiteral("저장"), QStringLiteral("x")));
    EXPECT_EQ(MonitorService::errorCount7d(), 0);
    // Backend::initialize replaced shared state, so the connection is put back before the fixture
    // is torn down.
    backend.reconnect();
}

TEST_F(SiteSettingsServicesTest, SummaryCountsUsersAndSitesAndSurvivesAMissingTable)
{
    backend.createUser("m@site", "현장", "site_manager", siteId);
    backend.createUser("w@site", "근로자", "worker", siteId);
    const MonitorSummary summary = MonitorService::loadSummary();
    // Two users are created here; the third is the administrator already present in the sample,
    // which is also why adminCount is 1.
    EXPECT_EQ(summary.totalUsers, 3);
    EXPECT_EQ(summary.activeUsers + summary.inactiveUsers, 3);
    EXPECT_EQ(summary.adminCount, 1);
    EXPECT_EQ(summary.siteManagerCount, 1);
    EXPECT_EQ(summary.siteCount, 1);
    EXPECT_EQ(summary.attachmentBytes, 0); // the attachments table is not there yet: its query fails alone
}
