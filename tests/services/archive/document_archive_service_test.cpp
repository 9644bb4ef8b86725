#include <gtest/gtest.h>

#include "services/archive/archive_background.h"
#include "services/archive/document_archive_service.h"
#include "support/memory_backend.h"
#include "support/wait.h"

#include <atomic>

namespace veltaro {
namespace {

using test::MemoryBackend;

ArchiveEntry tbmEntry(const QString& siteId, const QString& logId)
{
    return {.docType = QStringLiteral("TBM 일지"), .siteId = siteId, .siteName = "A", .sourceDocId = logId,
            .title = "t", .workDate = QDate(2025, 6, 3)};
}

TEST(DocumentArchiveTypes, FifteenNamesWhosePositionIsTheFolder)
{
    ASSERT_EQ(DocumentArchiveService::docTypes().size(), 15);
    struct Case {
        const char* type;
        const char* folder;
    } cases[] = {
        {"작업계획서", "0"}, {"TBM 일지", "3"}, {"위험성평가", "4"}, {"일일안전·순회점검", "6"},
        {"사진대지", "11"}, {"위험 및 조치확인서", "12"}, {"근로자 정보 및 보호구 지급대장", "14"},
        {"기타", "etc"}, {"사진대지 ", "etc"}, {"", "etc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentArchiveService::folderOf(QString::fromUtf8(c.type)), c.folder) << c.type;
    EXPECT_EQ(DocumentArchiveService::storageKey("site-1", QStringLiteral("TBM 일지"), "log-9"), "site-1/3/log-9.pdf");
}

TEST(DocumentArchiveTypes, WorkDateTextAndTitles)
{
    EXPECT_EQ(DocumentArchiveService::ymd(QDate(2025, 3, 7)), "2025-03-07");
    EXPECT_EQ(DocumentArchiveService::ymd(QDate(987, 1, 5)), "987-01-05");
    EXPECT_EQ(DocumentArchiveService::docTitle(QDate(2025, 3, 7), QStringLiteral("일일안전·순회점검")),
              QStringLiteral("2025-03-07 일일안전·순회점검"));
    EXPECT_TRUE(DocumentArchiveService::docTitle(QDate(987, 1, 5), "x").startsWith("987-01-05 "));
}

struct ArchiveFixture : ::testing::Test {
    test::ScopedMemoryBackend backend;

    void archive(const QString& title, const QByteArray& pdf, const QString& source = QStringLiteral("desktop"))
    {
        DocumentArchiveService::upsert({.docType = QStringLiteral("사진대지"), .siteId = "site-1",
                                        .siteName = QStringLiteral("A현장"), .sourceDocId = "sheet-1", .title = title,
                                        .workDate = QDate(2025, 6, 3), .source = source},
                                       pdf);
    }
};

TEST_F(ArchiveFixture, ArchivingTwiceKeepsOneRowAndOneObject)
{
    const int revisionBefore = DocArchiveRefresh::rev().value();
    archive(QStringLiteral("첫 제목"), "%PDF first");
    const QString firstId = backend->rows("document_archive").first().toObject().value("id").toString();
    archive(QStringLiteral("둘째 제목"), "%PDF second", QStringLiteral("auto"));

    const QJsonArray rows = backend->rows("document_archive");
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    EXPECT_EQ(row.value("id").toString(), firstId);
    EXPECT_EQ(row.value("title").toString(), QStringLiteral("둘째 제목"));
    EXPECT_EQ(row.value("source").toString(), "auto");
    EXPECT_EQ(row.value("work_date").toString(), "2025-06-03");
    EXPECT_EQ(row.value("pdf_path").toString(), "site-1/11/sheet-1.pdf");
    EXPECT_EQ(row.value("pdf_url").toString(),
              "https://memory.veltaro.test/storage/v1/object/public/documents/site-1/11/sheet-1.pdf");
    const auto objects = backend->objects("documents");
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects.value("site-1/11/sheet-1.pdf"), "%PDF second");
    EXPECT_EQ(DocArchiveRefresh::rev().value(), revisionBefore + 2);

    const HttpRequest upload = backend->requests().first();
    EXPECT_EQ(upload.header("content-type"), "application/pdf");
    EXPECT_EQ(upload.header("cache-control"), "max-age=0");
    EXPECT_EQ(upload.header("x-upsert"), "true");
}

TEST_F(ArchiveFixture, FailuresNeverReachTheCaller)
{
    backend->failWhen([](const HttpRequest& r) { return MemoryBackend::isStorage(r); });
    EXPECT_NO_THROW(archive("t", "%PDF"));
    EXPECT_TRUE(backend->rows("document_archive").isEmpty()) << "a failed upload leaves no row";

    backend->failWhen([](const HttpRequest& r) { return MemoryBackend::isTable(r, "document_archive"); });
    EXPECT_NO_THROW(archive("t", "%PDF"));
    EXPECT_EQ(backend->objects("documents").size(), 1) << "a failed row write leaves the object";
    EXPECT_NO_THROW(DocumentArchiveService::remove(QStringLiteral("사진대지"), "sheet-1"));
    EXPECT_TRUE(DocumentArchiveService::listBySite("site-1").isEmpty());
}

TEST_F(ArchiveFixture, RemoveDeletesRowsAndObjectsOfOneSource)
{
    archive("t", "%PDF");
    DocumentArchiveService::upsert(tbmEntry("site-1", "sheet-1"), "%PDF tbm");
    backend->setRows("document_archive", QJsonArray(backend->rows("document_archive"))
                                             << QJsonObject{{"id", "bare"}, {"doc_type", "사진대지"},
                                                            {"source_doc_id", "sheet-1"}, {"pdf_path", QJsonValue()}});

    DocumentArchiveService::remove(QStringLiteral("사진대지"), "sheet-1");

    const QJsonArray left = backend->rows("document_archive");
    ASSERT_EQ(left.size(), 1) << "the same id under another type stays";
    EXPECT_EQ(left.first().toObject().value("doc_type").toString(), QStringLiteral("TBM 일지"));
    EXPECT_EQ(backend->objects("documents").keys(), QStringList{"site-1/3/sheet-1.pdf"});

    // Never archived: two queries, nothing changes.
    const qsizetype before = backend->requests().size();
    DocumentArchiveService::remove(QStringLiteral("사진대지"), "never");
    EXPECT_EQ(backend->requests().size(), before + 2);
}

TEST_F(ArchiveFixture, RemoveByIdPassesOnlyTheRowFailure)
{
    archive("t", "%PDF");
    const QList<DocumentArchiveRow> rows = DocumentArchiveService::listBySite("site-1");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().docType, QStringLiteral("사진대지"));

    backend->failWhen([](const HttpRequest& r) { return MemoryBackend::isStorage(r); });
    EXPECT_NO_THROW(DocumentArchiveService::removeById(rows.first().id, rows.first().pdfPath));
    EXPECT_TRUE(backend->rows("document_archive").isEmpty());

    backend->failWhen([](const HttpRequest& r) { return MemoryBackend::isTable(r, "document_archive"); });
    EXPECT_ANY_THROW(DocumentArchiveService::removeById("x", std::nullopt));
}

TEST_F(ArchiveFixture, BackgroundArchiveNeverFailsItsCaller)
{
    std::atomic<int> builds{0};
    archiveInBackground([&] { ++builds; return QByteArray("%PDF"); }, tbmEntry("", "log-1"));

    // The caller's save has happened; the archive upload fails behind it.
    backend->setRows("tbm_logs", {QJsonObject{{"id", "log-1"}}});
    backend->failWhen([](const HttpRequest& r) { return MemoryBackend::isStorage(r); });
    EXPECT_NO_THROW(archiveInBackground([&] { ++builds; return QByteArray("%PDF"); }, tbmEntry("site-1", "log-1")));
    ASSERT_TRUE(test::waitUntil([&] { return builds == 1 && !backend->requests().isEmpty(); }));
    EXPECT_EQ(builds, 1) << "an empty site id builds nothing";
    EXPECT_TRUE(backend->rows("document_archive").isEmpty());
    EXPECT_EQ(backend->rows("tbm_logs").size(), 1);

    // A builder that throws writes nothing either.
    const qsizetype before = backend->requests().size();
    archiveInBackground([]() -> QByteArray { throw std::runtime_error("글꼴 없음"); }, tbmEntry("site-1", "log-2"));
    backend->failWhen({});
    archiveInBackground([] { return QByteArray("%PDF ok"); }, tbmEntry("site-1", "log-3"));
    ASSERT_TRUE(test::waitUntil([&] { return backend->rows("document_archive").size() == 1; }));
    EXPECT_EQ(backend->rows("document_archive").first().toObject().value("source_doc_id").toString(), "log-3");
    EXPECT_EQ(backend->rows("document_archive").first().toObject().value("source").toString(), "desktop");
    EXPECT_EQ(backend->requests().size(), before + 2);
}

} // namespace
} // namespace veltaro
