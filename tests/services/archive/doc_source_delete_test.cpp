/*
 * Deletes the documents behind archive entries on an embedded backend and reads the stored rows
 * back. softDelete picks the table from the Korean document type and stamps deleted_at on the
 * source row, while deleteDocument goes on to take the document_archive entry as well. The shared
 * fixture supplies an administrator session and one site that the inserted rows belong to. A
 * predicate given to refuseWhen makes matching requests fail and stays in force until it is
 * replaced, so the order of refusing, acting and clearing decides what each expectation proves.
 */
#include <gtest/gtest.h>

#include "services/archive/archive_entry.h"
#include "services/archive/archive_registry.h"
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/kit/row_writes.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/risk/risk_assessment_service.h"
#include "support/debug_lines.h"
#include "support/embedded_backend.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/thrown_message.h"

#include <QSet>

namespace veltaro {
namespace {

// GoogleTest builds a new fixture object for each test, so the sign-in and the site are made again
// every time. The backend is declared first because the constructor body needs it before anything
// is saved.
struct SourceDelete : ::testing::Test {
    test::EmbeddedBackend backend;
    test::DebugLines lines;
    test::SiteRef site;

    SourceDelete()
    {
        // Signing in comes before saving the site, so the site and the rows that follow are
        // written in the administrator's session.
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = test::saveSite(QStringLiteral("한빛"));
    }

    QJsonObject rowOf(const QString& table, const QString& id) { return test::storedRow(table, id); }
    // Takes the row by value, so adding site_id leaves the caller's object alone; a site_id
    // already in it would be replaced. The returned text is the id the tests pass to softDelete.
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
    EXPECT_EQ(test::messageOf([&] { DocSourceDelete::softDelete(QStringLiteral("사진대지"), missing); }),
              noRowChangedMessage);
    // A failed delete leaves a trace in two places: the exception for the caller, and a debug line
    // that names both the type and the id.
    EXPECT_TRUE(lines.contains(QStringLiteral("DocSourceDelete 실패 [사진대지] id=") + missing));

    // The predicate matches a PATCH on photo_sheets and nothing else, so creating the second sheet
    // still succeeds and the refusal hits the delete's own update.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "photo_sheets", "PATCH"); });
    const PhotoSheet other = PhotoSheetService::createSheet({.siteId = site.id});
    EXPECT_ANY_THROW(DocSourceDelete::softDelete(QStringLiteral("사진대지"), other.id));
    backend.refuseWhen({});
    // isNull holds for a stored JSON null, not for a missing key, so this also needs the column to
    // be present in the row.
    EXPECT_TRUE(rowOf("photo_sheets", other.id).value("deleted_at").isNull());
}

TEST_F(SourceDelete, RiskAssessmentDeletesWhicheverTableHoldsTheId)
{
    const QString susi = insert("ra_susi", {{"assessed_at", "2025-03-07"}});
    const QString regular = insert("ra_regular", {{"assessed_at", "2025-03-07"}});

    DocSourceDelete::softDelete(QStringLiteral("위험성평가"), susi);
    EXPECT_FALSE(rowOf("ra_susi", susi).value("deleted_at").isNull());
    EXPECT_TRUE(rowOf("ra_regular", regular).value("deleted_at").isNull()) << "only the holding table changes";
    // An id lives in one table: once a delete changed a row, the other tables are not asked.
    int patches = 0;
    // This predicate refuses nothing, since it always returns false; it is used to count PATCH
    // requests. It holds a reference to the local counter, so it must be replaced before the test
    // body ends, which the next refuseWhen does.
    backend.refuseWhen([&patches](const HttpRequest& r) {
        patches += test::methodOf(r) == "PATCH" ? 1 : 0;
        return false;
    });
    const QString second = insert("ra_susi", {{"assessed_at", "2025-03-08"}});
    DocSourceDelete::softDelete(QStringLiteral("위험성평가"), second);
    // The insert above is not a PATCH, so the delete alone is counted. A total of 1 also pins
    // ra_susi as the first table tried, because a PATCH sent to another table beforehand would be
    // counted too.
    EXPECT_EQ(patches, 1);

    // One delete failing does not stop the others.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_susi", "PATCH"); });
    // The id sits in ra_regular while ra_susi refuses its update. The call must swallow that
    // failure, go on to the next table and return normally, since an escaping exception would fail
    // the test.
    DocSourceDelete::softDelete(QStringLiteral("위험성평가"), regular);
    EXPECT_FALSE(rowOf("ra_regular", regular).value("deleted_at").isNull());

    // None changed a row: the first failure is reported.
    EXPECT_FALSE(test::messageOf([] {
                     DocSourceDelete::softDelete(QStringLiteral("위험성평가"), "00000000-0000-4000-8000-000000000000");
                 }).isEmpty());
    backend.refuseWhen({});
    EXPECT_EQ(test::messageOf([] {
                  DocSourceDelete::softDelete(QStringLiteral("위험성평가"), "00000000-0000-4000-8000-000000000000");
              }),
              noRowChangedMessage);
}

TEST_F(SourceDelete, RiskDocumentsAreRebuiltWithTheirTitlesAndMeetingsDeleteTheirLog)
{
    const QString susi = insert("ra_susi", {{"assessed_at", "2025-03-07"}});
    const QString regular = insert("ra_regular", {{"assessed_at", "2025-04-01"}});
    const QString meeting = insert("ra_meeting_logs", {{"meet_date", "2025-05-02"}});

    // Three source rows were inserted, so three entries are built and none fails.
    EXPECT_EQ(DocumentArchiveService::backfillAll({}), (BackfillResult{.fail = 0, .ok = 3}));
    const auto archived = [](const QString& source) {
        return test::rowWhere("document_archive", "source_doc_id", source);
    };
    // Two entries share one document type, so the title is what tells the two kinds of assessment
    // apart. The work date comes from assessed_at for those two and from meet_date for the
    // meeting, which gives 2025-05-02.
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
    EXPECT_EQ(test::messageOf([] {
                  DocSourceDelete::softDelete(QStringLiteral("위험성평가 회의록"),
                                              "00000000-0000-4000-8000-000000000000");
              }),
              noRowChangedMessage);
}

// A list's delete is one call: the source, then its archive entry, which stays while the
// source does.
TEST_F(SourceDelete, AListDeleteTakesTheSourceAndItsEntryOrNeither)
{
    const PhotoSheet sheet = PhotoSheetService::createSheet({.siteId = site.id, .title = QStringLiteral("점검")});
    const auto archive = [&](const QString& id) {
        return DocumentArchiveService::upsert({.docType = QStringLiteral("사진대지"),
                                               .siteId = site.id,
                                               .sourceDocId = id,
                                               .title = QStringLiteral("점검"),
                                               .workDate = QDate(2025, 3, 7)},
                                              QByteArray("%PDF-1.4\n"));
    };
    const auto entries = [](const QString& id) {
        return test::rowsWhere("document_archive", "source_doc_id", id).size();
    };
    ASSERT_TRUE(archive(sheet.id));

    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "photo_sheets", "PATCH"); });
    // The source is deleted first, so its refusal ends the call before the entry is touched. In
    // the opposite order the entry would be lost while the sheet lived on.
    EXPECT_ANY_THROW(DocSourceDelete::deleteDocument(QStringLiteral("사진대지"), sheet.id));
    backend.refuseWhen({});
    EXPECT_TRUE(rowOf("photo_sheets", sheet.id).value("deleted_at").isNull());
    EXPECT_EQ(entries(sheet.id), 1) << "the entry stays while its source does";

    DocSourceDelete::deleteDocument(QStringLiteral("사진대지"), sheet.id);
    EXPECT_FALSE(rowOf("photo_sheets", sheet.id).value("deleted_at").isNull());
    EXPECT_EQ(entries(sheet.id), 0);

    // A type no branch deletes removes nothing.
    const PhotoSheet other = PhotoSheetService::createSheet({.siteId = site.id});
    ASSERT_TRUE(archive(other.id));
    // deleteDocument must throw for a type without a branch, although softDelete merely logs it.
    // Otherwise the entry would go while its source stayed.
    EXPECT_FALSE(test::messageOf([&] { DocSourceDelete::deleteDocument(QStringLiteral("기타"), other.id); }).isEmpty());
    EXPECT_EQ(entries(other.id), 1);
}

TEST_F(SourceDelete, UnknownTypesDeleteNothingAndKnownTypesWithoutAnOwnerAreRefused)
{
    const PhotoSheet sheet = PhotoSheetService::createSheet({.siteId = site.id});
    // An unknown type is no error for softDelete: it writes a debug line and returns, even though
    // the id given belongs to a real sheet.
    EXPECT_NO_THROW(DocSourceDelete::softDelete(QStringLiteral("기타"), sheet.id));
    EXPECT_TRUE(lines.contains(QStringLiteral("DocSourceDelete: 알 수 없는 docType=기타")));
    EXPECT_TRUE(rowOf("photo_sheets", sheet.id).value("deleted_at").isNull());

    QSet<QString> registered;
    // The registry has to agree with the list of document types: a branch may not name a type
    // outside that list, nor may two branches name the same one.
    for (const SourceDeleteBranch& branch : ArchiveRegistry::sourceDeleteBranches()) {
        EXPECT_TRUE(DocumentArchiveService::docTypes().contains(branch.docType)) << branch.docType.toStdString();
        EXPECT_FALSE(registered.contains(branch.docType)) << "one branch per type";
        registered.insert(branch.docType);
    }
    for (const QString& type : DocumentArchiveService::docTypes()) {
        if (registered.contains(type))
            continue;
        // A listed type that has no branch is refused with an exception naming the type, so a type
        // added to the list without a delete branch cannot pass silently.
        EXPECT_TRUE(test::messageOf([&] { DocSourceDelete::softDelete(type, sheet.id); }).contains(type))
            << type.toStdString();
    }
}

} // namespace
} // namespace veltaro
