/*
 * Checks how archived PDFs are named, stored, replaced and removed. The first tests cover plain
 * functions that turn a document type, site and date into folders, keys and titles; the rest run
 * on an embedded backend. There upsert uploads the PDF and then writes its document_archive row,
 * remove and removeById take both away, and archiveInBackground does the archiving behind the
 * caller's back. Failures are switched on with refuseWhen, and requests are measured by noting
 * their number before a call and looking at what was added after it.
 */
#include <gtest/gtest.h>

#include "models/archive/document_archive_row.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_types.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/kit/revision_counter.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/wait.h"

#include <atomic>

#include <QJsonArray>

namespace veltaro {
namespace {

// Leaves the source field unset, so the entry keeps its default, which the last background test
// reads back as "desktop". The site id may be empty, which is how that test reaches the case where
// nothing is built.
ArchiveEntry tbmEntry(const QString& siteId, const QString& logId)
{
    return {.docType = QStringLiteral("TBM 일지"),
            .siteId = siteId,
            .siteName = "A",
            .sourceDocId = logId,
            .title = "t",
            .workDate = QDate(2025, 6, 3)};
}

// The folder is the name's position counted from zero, so the fifteen names run from 0 to 14.
// Reordering the list, or adding a name in the middle, would change the storage keys of the types
// after it. Matching is exact: one trailing space already sends a type to "etc".
TEST(DocumentArchiveTypes, FifteenNamesWhosePositionIsTheFolder)
{
    ASSERT_EQ(DocumentArchiveService::docTypes().size(), 15);
    struct Case {
        const char* type;
        const char* folder;
    } cases[] = {
        {"작업계획서", "0"},
        {"TBM 일지", "3"},
        {"위험성평가", "4"},
        {"일일안전·순회점검", "6"},
        {"사진대지", "11"},
        {"위험 및 조치확인서", "12"},
        {"근로자 정보 및 보호구 지급대장", "14"},
        {"기타", "etc"},
        {"사진대지 ", "etc"},
        {"", "etc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentArchiveService::folderOf(QString::fromUtf8(c.type)), c.folder) << c.type;
    // The key is built as site, folder, source id: "TBM 일지" has folder 3, so log-9 ends up at
    // site-1/3/log-9.pdf.
    EXPECT_EQ(DocumentArchiveService::storageKey("site-1", QStringLiteral("TBM 일지"), "log-9"), "site-1/3/log-9.pdf");
}

TEST(DocumentArchiveTypes, WorkDateTextAndTitles)
{
    EXPECT_EQ(DocumentArchiveService::ymd(QDate(2025, 3, 7)), "2025-03-07");
    // The year is written without padding while month and day get two digits, so year 987 gives a
    // nine-character date. Code that cuts such a text at fixed positions would go wrong on it.
    EXPECT_EQ(DocumentArchiveService::ymd(QDate(987, 1, 5)), "987-01-05");
    EXPECT_EQ(DocumentArchiveService::docTitle(QDate(2025, 3, 7), QStringLiteral("일일안전·순회점검")),
              QStringLiteral("2025-03-07 일일안전·순회점검"));
    EXPECT_TRUE(DocumentArchiveService::docTitle(QDate(987, 1, 5), "x").startsWith("987-01-05 "));
}

// The member order matters: backend is a reference into sample and site is created through it, so
// sample has to be initialized first.
struct ArchiveFixture : ::testing::Test {
    test::SampleSites sample;
    test::EmbeddedBackend& backend = sample.backend;
    const QString site = sample.addSite(QStringLiteral("A현장")).id;

    // Type, site and source id are fixed, so repeated calls address the same entry and the same
    // object, <site>/11/sheet-1.pdf. The result of upsert is dropped, so a failure shows up in
    // what is stored, not here.
    void archive(const QString& title, const QByteArray& pdf, const QString& source = QStringLiteral("desktop"))
    {
        DocumentArchiveService::upsert({.docType = QStringLiteral("사진대지"),
                                        .siteId = site,
                                        .siteName = QStringLiteral("A현장"),
                                        .sourceDocId = "sheet-1",
                                        .title = title,
                                        .workDate = QDate(2025, 6, 3),
                                        .source = source},
                                       pdf);
    }
    static QJsonArray archiveRows() { return test::tableRows("document_archive"); }
    QStringList documents() const { return backend.objectKeys("documents"); }
    // The requests sent since `from`, leaving out the sign-in's.
    QList<HttpRequest> sentSince(qsizetype from) const { return backend.requests().mid(from); }
};

TEST_F(ArchiveFixture, ArchivingTwiceKeepsOneRowAndOneObject)
{
    // The counter is reached through a static call and may not start at zero, so the test compares
    // with the value found here. Two archive calls must raise it by two.
    const int revisionBefore = DocArchiveRefresh::rev().value();
    const qsizetype start = backend.requests().size();
    archive(QStringLiteral("첫 제목"), "%PDF first");
    // The id is read between the two calls; finding it unchanged later shows that the second one
    // updated the row instead of deleting and inserting it.
    const QString firstId = archiveRows().first().toObject().value("id").toString();
    archive(QStringLiteral("둘째 제목"), "%PDF second", QStringLiteral("auto"));

    const QJsonArray rows = archiveRows();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    EXPECT_EQ(row.value("id").toString(), firstId);
    EXPECT_EQ(row.value("title").toString(), QStringLiteral("둘째 제목"));
    EXPECT_EQ(row.value("source").toString(), "auto");
    EXPECT_EQ(row.value("work_date").toString(), "2025-06-03");
    EXPECT_EQ(row.value("pdf_path").toString(), site + "/11/sheet-1.pdf");
    EXPECT_EQ(row.value("pdf_url").toString(), QString::fromLatin1(EmbeddedProject::kOrigin)
                                                   + "/storage/v1/object/public/documents/" + site + "/11/sheet-1.pdf");
    EXPECT_EQ(documents(), QStringList{site + "/11/sheet-1.pdf"});
    EXPECT_EQ(test::storedObject("documents", site + "/11/sheet-1.pdf"), "%PDF second");
    EXPECT_EQ(DocArchiveRefresh::rev().value(), revisionBefore + 2);

    // The first request after the mark is the upload, so the object is stored before the row that
    // points to it. The x-upsert header lets the second PDF overwrite the first under the same
    // key, and max-age=0 makes caches check again instead of showing the old one.
    const HttpRequest upload = sentSince(start).first();
    EXPECT_TRUE(test::isStorageRequest(upload));
    EXPECT_EQ(upload.header("content-type"), "application/pdf");
    EXPECT_EQ(upload.header("cache-control"), "max-age=0");
    EXPECT_EQ(upload.header("x-upsert"), "true");
}

TEST_F(ArchiveFixture, FailuresNeverReachTheCaller)
{
    backend.refuseWhen(test::isStorageRequest);
    EXPECT_NO_THROW(archive("t", "%PDF"));
    EXPECT_TRUE(archiveRows().isEmpty()) << "a failed upload leaves no row";

    // This replaces the storage refusal, so now the upload goes through and the row write fails.
    // The orphaned object is accepted, because the next archive of the same source writes to the
    // same key.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "document_archive"); });
    EXPECT_NO_THROW(archive("t", "%PDF"));
    EXPECT_EQ(documents().size(), 1) << "a failed row write leaves the object";
    // remove also keeps its failures to itself: the table still refuses requests here, yet nothing
    // is thrown.
    EXPECT_NO_THROW(DocumentArchiveService::remove(QStringLiteral("사진대지"), "sheet-1"));
    backend.refuseWhen({});
    EXPECT_TRUE(DocumentArchiveService::listBySite(site).isEmpty());
}

TEST_F(ArchiveFixture, RemoveDeletesRowsAndObjectsOfOneSource)
{
    archive("t", "%PDF");
    // Same source id, other type: the key differs in its folder (3 instead of 11), so neither the
    // row nor the object may be taken by the removal below.
    DocumentArchiveService::upsert(tbmEntry(site, "sheet-1"), "%PDF tbm");
    // This row is inserted directly because it has no PDF path. Its source id begins with
    // "sheet-1", so a removal that matched by prefix would wrongly take it along.
    test::insertRow("document_archive",
                    {{"doc_type", "사진대지"}, {"source_doc_id", "sheet-1 bare"}, {"pdf_path", QJsonValue()}});

    DocumentArchiveService::remove(QStringLiteral("사진대지"), "sheet-1");

    const QJsonArray left = archiveRows();
    ASSERT_EQ(left.size(), 2) << "the same id under another type stays, and so does another source";
    EXPECT_EQ(left[0].toObject().value("doc_type").toString(), QStringLiteral("TBM 일지"));
    EXPECT_EQ(documents(), QStringList{site + "/3/sheet-1.pdf"});

    // A row without a stored object goes without a storage request.
    const qsizetype beforeBare = backend.requests().size();
    DocumentArchiveService::remove(QStringLiteral("사진대지"), "sheet-1 bare");
    EXPECT_EQ(archiveRows().size(), 1);
    for (const HttpRequest& r : sentSince(beforeBare))
        EXPECT_FALSE(test::isStorageRequest(r)) << r.url.toString().toStdString();

    // Never archived: one delete that answers no row, nothing changes.
    const qsizetype before = backend.requests().size();
    DocumentArchiveService::remove(QStringLiteral("사진대지"), "never");
    EXPECT_EQ(backend.requests().size(), before + 1);
    EXPECT_EQ(archiveRows().size(), 1);
}

TEST_F(ArchiveFixture, RemoveByIdPassesOnlyTheRowFailure)
{
    archive("t", "%PDF");
    const QList<DocumentArchiveRow> rows = DocumentArchiveService::listBySite(site);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().docType, QStringLiteral("사진대지"));

    // The row delete passes and the object delete is refused. The caller sees success, because the
    // entry has left the list and just the file remains.
    backend.refuseWhen(test::isStorageRequest);
    EXPECT_NO_THROW(DocumentArchiveService::removeById(rows.first().id, rows.first().pdfPath));
    backend.refuseWhen({});
    EXPECT_TRUE(archiveRows().isEmpty());

    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "document_archive"); });
    EXPECT_ANY_THROW(DocumentArchiveService::removeById("x", std::nullopt));
    backend.refuseWhen({});

    // A refused row delete leaves the entry with its PDF, never an entry whose file is gone.
    archive("u", "%PDF-u");
    const DocumentArchiveRow kept = DocumentArchiveService::listBySite(site).first();
    ASSERT_TRUE(kept.pdfPath.has_value());
    // DELETE alone is refused, so the entry can still be read. The row has to go first: if the
    // object were deleted before it, this refusal would leave an entry pointing at nothing.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "document_archive", "DELETE"); });
    EXPECT_ANY_THROW(DocumentArchiveService::removeById(kept.id, kept.pdfPath));
    backend.refuseWhen({});
    EXPECT_EQ(archiveRows().size(), 1);
    EXPECT_TRUE(backend.objectKeys(DocumentArchiveService::bucket).contains(*kept.pdfPath));
}

TEST_F(ArchiveFixture, BackgroundArchiveNeverFailsItsCaller)
{
    // Atomic because the builders may run on another thread while the test polls the value.
    std::atomic<int> builds{0};
    // With an empty site id the builder must not run at all, which is why the count below ends at
    // 1 and not 2.
    archiveInBackground(
        [&] {
            ++builds;
            return QByteArray("%PDF");
        },
        tbmEntry("", "log-1"));

    // The caller's save has happened; the archive upload fails behind it.
    const QString log = test::insertRow("tbm_logs", {{"site_id", site}});
    const qsizetype start = backend.requests().size();
    backend.refuseWhen(test::isStorageRequest);
    EXPECT_NO_THROW(archiveInBackground(
        [&] {
            ++builds;
            return QByteArray("%PDF");
        },
        tbmEntry(site, log)));
    // Waits for the build and for at least one request, then for the background work to settle.
    // The refusal has to stay until then, or a late upload could succeed. Settling also matters
    // because the builder refers to local variables of this test.
    ASSERT_TRUE(test::waitUntil([&] { return builds == 1 && backend.requests().size() > start; }));
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(builds, 1) << "an empty site id builds nothing";
    backend.refuseWhen({});
    EXPECT_TRUE(archiveRows().isEmpty());
    EXPECT_EQ(test::tableRows("tbm_logs").size(), 1);

    // A builder that throws writes nothing either.
    backend.refuseWhen(test::isStorageRequest);
    // Counted after the earlier work has settled, so a request added from here on could come only
    // from the builder that throws.
    const qsizetype before = backend.requests().size();
    archiveInBackground([]() -> QByteArray { throw std::runtime_error("글꼴 없음"); }, tbmEntry(site, "log-2"));
    ASSERT_TRUE(test::settle());
    backend.refuseWhen({});
    EXPECT_EQ(backend.requests().size(), before) << "nothing sent for the failed build";
    // Archiving again right after the failed build shows that the exception did not stop later
    // background work.
    archiveInBackground([] { return QByteArray("%PDF ok"); }, tbmEntry(site, "log-3"));
    ASSERT_TRUE(test::waitUntil([&] { return archiveRows().size() == 1; }));
    EXPECT_EQ(archiveRows().first().toObject().value("source_doc_id").toString(), "log-3");
    EXPECT_EQ(archiveRows().first().toObject().value("source").toString(), "desktop");
}

} // namespace
} // namespace veltaro
