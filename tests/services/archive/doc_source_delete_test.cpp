#include <gtest/gtest.h>

#include "services/archive/archive_registry.h"
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/core/photo_sheet_service.h"
#include "services/core/row_writes.h"
#include "services/core/site_service.h"
#include "services/risk/risk_assessment_service.h"
#include "support/debug_lines.h"
#include "support/embedded_backend.h"
#include "support/sample_sites.h"

#include <QSet>

namespace veltaro {
namespace {

QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

struct SourceDelete : ::testing::Test {
    test::EmbeddedBackend backend;
    test::DebugLines lines;
    Site site;

    SourceDelete()
    {
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = SiteService::save({.name = QStringLiteral("한빛")});
    }

    QJsonObject rowOf(const QString& table, const QString& id)
    {
        return Backend::client().from(table).select().eq("id", id).single();
    }
    QString insert(const QString& table, QJsonObject row)
    {
        row.insert("site_id", site.id);
        return test::insertRow(table, row);
    }
};

TEST_F(SourceDelete, PhotoSheetIsMarkedDeletedAndAGoneSheetIsReported)
{
    const PhotoSheet sheet = PhotoSheetService::createSheet({.siteId = site.id, .title = QStringLiteral("점검")});
    DocSourceDelete::softDelete(QStringLiteral("사진대지"), sheet.id);
    EXPECT_FALSE(rowOf("photo_sheets", sheet.id).value("deleted_at").isNull());

    // The update brings no row back: an id that is not there (or hidden by the rules).
    const QString missing = "00000000-0000-4000-8000-000000000000";
    EXPECT_EQ(messageOf([&] { DocSourceDelete::softDelete(QStringLiteral("사진대지"), missing); }), noRowChangedMessage);
    EXPECT_TRUE(lines.contains(QStringLiteral("DocSourceDelete 실패 [사진대지] id=") + missing));

    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "photo_sheets", "PATCH"); });
    const PhotoSheet other = PhotoSheetService::createSheet({.siteId = site.id});
    EXPECT_ANY_THROW(DocSourceDelete::softDelete(QStringLiteral("사진대지"), other.id));
    backend.refuseWhen({});
    EXPECT_TRUE(rowOf("photo_sheets", other.id).value("deleted_at").isNull());
}

TEST_F(SourceDelete, RiskAssessmentDeletesWhicheverTableHoldsTheId)
{
    const QString susi = insert("ra_susi", {{"assessed_at", "2025-03-07"}});
    const QString regular = insert("ra_regular", {{"assessed_at", "2025-03-07"}});

    DocSourceDelete::softDelete(QStringLiteral("위험성평가"), susi);
    EXPECT_FALSE(rowOf("ra_susi", susi).value("deleted_at").isNull());
    EXPECT_TRUE(rowOf("ra_regular", regular).value("deleted_at").isNull()) << "all three deletes run, one changes";

    // One delete failing does not stop the others.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_susi", "PATCH"); });
    DocSourceDelete::softDelete(QStringLiteral("위험성평가"), regular);
    EXPECT_FALSE(rowOf("ra_regular", regular).value("deleted_at").isNull());

    // None changed a row: the first failure is reported.
    EXPECT_FALSE(messageOf([] { DocSourceDelete::softDelete(QStringLiteral("위험성평가"), "00000000-0000-4000-8000-000000000000"); }).isEmpty());
    backend.refuseWhen({});
    EXPECT_EQ(messageOf([] { DocSourceDelete::softDelete(QStringLiteral("위험성평가"), "00000000-0000-4000-8000-000000000000"); }),
              noRowChangedMessage);
}

TEST_F(SourceDelete, RiskDocumentsAreRebuiltWithTheirTitlesAndMeetingsDeleteTheirLog)
{
    const QString susi = insert("ra_susi", {{"assessed_at", "2025-03-07"}});
    const QString regular = insert("ra_regular", {{"assessed_at", "2025-04-01"}});
    const QString meeting = insert("ra_meeting_logs", {{"meet_date", "2025-05-02"}});

    EXPECT_EQ(DocumentArchiveService::backfillAll({}), (BackfillResult{.fail = 0, .ok = 3}));
    const auto archived = [](const QString& source) {
        return Backend::client().from("document_archive").select().eq("source_doc_id", source).single();
    };
    const QList<std::tuple<QString, QString, QString, QString>> expected{
        {susi, QStringLiteral("위험성평가"), QStringLiteral("수시 위험성평가"), "2025-03-07"},
        {regular, QStringLiteral("위험성평가"), QStringLiteral("정기 위험성평가"), "2025-04-01"},
        {meeting, QStringLiteral("위험성평가 회의록"), QStringLiteral("위험성평가 회의록"), "2025-05-02"},
    };
    for (const auto& [source, type, title, date] : expected) {
        const QJsonObject row = archived(source);
        EXPECT_EQ(row.value("doc_type").toString(), type);
        EXPECT_EQ(row.value("title").toString(), title);
        EXPECT_EQ(row.value("work_date").toString(), date);
    }

    DocSourceDelete::softDelete(QStringLiteral("위험성평가 회의록"), meeting);
    EXPECT_FALSE(rowOf("ra_meeting_logs", meeting).value("deleted_at").isNull());
    EXPECT_EQ(messageOf([] {
                  DocSourceDelete::softDelete(QStringLiteral("위험성평가 회의록"), "00000000-0000-4000-8000-000000000000");
              }),
              noRowChangedMessage);
}

TEST_F(SourceDelete, UnknownTypesDeleteNothingAndKnownTypesWithoutAnOwnerAreRefused)
{
    const PhotoSheet sheet = PhotoSheetService::createSheet({.siteId = site.id});
    EXPECT_NO_THROW(DocSourceDelete::softDelete(QStringLiteral("기타"), sheet.id));
    EXPECT_TRUE(lines.contains(QStringLiteral("DocSourceDelete: 알 수 없는 docType=기타")));
    EXPECT_TRUE(rowOf("photo_sheets", sheet.id).value("deleted_at").isNull());

    QSet<QString> registered;
    for (const SourceDeleteBranch& branch : ArchiveRegistry::sourceDeleteBranches()) {
        EXPECT_TRUE(DocumentArchiveService::docTypes().contains(branch.docType)) << branch.docType.toStdString();
        EXPECT_FALSE(registered.contains(branch.docType)) << "one branch per type";
        registered.insert(branch.docType);
    }
    for (const QString& type : DocumentArchiveService::docTypes()) {
        if (registered.contains(type))
            continue;
        EXPECT_TRUE(messageOf([&] { DocSourceDelete::softDelete(type, sheet.id); }).contains(type)) << type.toStdString();
    }
}

} // namespace
} // namespace veltaro
