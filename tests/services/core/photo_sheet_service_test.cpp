/*
 * Tests PhotoSheetService over an in-memory backend, with the clock fixed because upload time is
 * part of a storage key. A photo is an object in the bucket plus a row that points to it; several
 * rows may share one object, and most tests here deal with keeping the two in step. Rows are
 * seeded straight into the table or made by the service, then checked through the service, the raw
 * tables and the recorded requests. Failures are injected by a predicate over requests.
 */
#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "services/core/photo_sheet_service.h"
#include "support/memory_backend.h"

namespace veltaro {
namespace {

using test::MemoryBackend;

struct PhotoServiceFixture : ::testing::Test {
    test::ScopedMemoryBackend backend;
    // This instant is 14 November 2023, 22:13:20.123 UTC. The storage keys and the deletion stamp
    // checked below come from it.
    PhotoServiceFixture() { Clock::setInstance(std::make_shared<FixedClock>(QDateTime::fromMSecsSinceEpoch(1700000000123))); }
    // The clock instance is global, so the fixed one must not outlast the test.
    ~PhotoServiceFixture() override { Clock::setInstance(nullptr); }

    // Adds a row without storing an object; tests that need one put it themselves. The caption
    // follows from the id, so "p3" gets "|p3" and a copy can be traced to its source.
    void addRow(const QString& id, const QString& ownerType, const QString& ownerId, int sortOrder,
                const QString& path = {})
    {
        // setRows is given the whole list, so the rows already there are read and extended.
        QJsonArray rows = backend->rows("photo_sheet_items");
        rows.append(QJsonObject{{"id", id}, {"owner_type", ownerType}, {"owner_id", ownerId}, {"sort_order", sortOrder},
                                {"file_url", "https://x/" + path}, {"storage_path", path}, {"caption", "|" + id}});
        backend->setRows("photo_sheet_items", rows);
    }
};

TEST_F(PhotoServiceFixture, UploadStoresTheObjectAndItsRow)
{
    const PhotoSheetItem item = PhotoSheetService::upload("tbm", "L", "IMG_01.JPG", "jpeg bytes", 2);
    // Built as owner type, owner id, then milliseconds, underscore and sort order, with the
    // extension in its original case.
    EXPECT_EQ(item.storagePath, QStringLiteral("tbm/L/1700000000123_2.JPG"));
    EXPECT_EQ(item.fileUrl, QStringLiteral("https://memory.veltaro.test/storage/v1/object/public/photo-sheets/tbm/L/1700000000123_2.JPG"));
    EXPECT_EQ(item.caption, QStringLiteral(""));
    EXPECT_EQ(backend->objects("photo-sheets").value("tbm/L/1700000000123_2.JPG"), "jpeg bytes");
    // The object is sent before the row is written, which is why a failing row write below leaves
    // an object behind.
    const HttpRequest upload = backend->requests().first();
    EXPECT_EQ(upload.header("cache-control"), "max-age=3600");
    EXPECT_EQ(upload.header("x-upsert"), "true");
    EXPECT_EQ(backend->rows("photo_sheet_items").first().toObject().value("sort_order").toInt(), 2);

    backend->failWhen([](const HttpRequest& r) { return MemoryBackend::isTable(r, "photo_sheet_items"); });
    EXPECT_ANY_THROW(PhotoSheetService::upload("tbm", "M", "a.png", "png", 0));
    EXPECT_TRUE(backend->objects("photo-sheets").contains("tbm/M/1700000000123_0.png")) << "the object stays without a row";
}

TEST_F(PhotoServiceFixture, ListIsOneOwnersRowsBySortOrder)
{
    // Added out of order to show the sorting. The two foreign rows have order 0 and would come
    // first if either filter let them through.
    addRow("b", "tbm", "L", 5);
    addRow("a", "tbm", "L", 1);
    addRow("other-type", "meeting", "L", 0);
    addRow("other-owner", "tbm", "M", 0);
    QStringList ids;
    for (const PhotoSheetItem& item : PhotoSheetService::list("tbm", "L"))
        ids << item.id;
    EXPECT_EQ(ids, (QStringList{"a", "b"}));
    EXPECT_TRUE(PhotoSheetService::list("tbm", "none").isEmpty());
}

TEST_F(PhotoServiceFixture, CopiesShareObjectsAndDeletingOneKeepsTheObjectForTheOthers)
{
    // Orders 9, 3 and 7 have gaps and aren't sorted. The copies follow the source order and are
    // numbered afresh: p3 gets 0, p7 gets 1, p9 gets 2.
    addRow("p9", "work_plan", "plan-a", 9, "work_plan/plan-a/9.jpg");
    addRow("p3", "work_plan", "plan-a", 3, "work_plan/plan-a/3.jpg");
    addRow("p7", "work_plan", "plan-a", 7, "work_plan/plan-a/7.jpg");
    backend->putObject("photo-sheets", "work_plan/plan-a/3.jpg", "3");
    backend->putObject("photo-sheets", "work_plan/plan-a/7.jpg", "7");

    PhotoSheetService::copyItems("plan-a", "plan-b");
    const QList<PhotoSheetItem> copies = PhotoSheetService::list("work_plan", "plan-b");
    ASSERT_EQ(copies.size(), 3);
    QList<int> orders;
    // Reads the raw rows in table order, so 0, 1, 2 also shows that the copies were written in
    // source order.
    for (const QJsonValue& row : backend->rows("photo_sheet_items"))
        if (row.toObject().value("owner_id") == "plan-b")
            orders << row.toObject().value("sort_order").toInt();
    EXPECT_EQ(orders, (QList<int>{0, 1, 2}));
    // The copy keeps pointing at the source plan's path; no second object is made.
    EXPECT_EQ(copies[0].storagePath, QStringLiteral("work_plan/plan-a/3.jpg"));
    EXPECT_EQ(copies[0].caption, QStringLiteral("|p3"));

    // The source plan's row goes; the copy still shows the photo.
    PhotoSheetService::deleteItem(PhotoSheetService::list("work_plan", "plan-a").first());
    EXPECT_TRUE(backend->objects("photo-sheets").contains("work_plan/plan-a/3.jpg"));
    // The last row using it takes the object along.
    PhotoSheetService::deleteItem(copies[0]);
    EXPECT_FALSE(backend->objects("photo-sheets").contains("work_plan/plan-a/3.jpg"));
    EXPECT_EQ(PhotoSheetService::list("work_plan", "plan-b").size(), 2);

    // With nothing to copy, reading the source must be the only request, with no empty insert
    // after it.
    const qsizetype before = backend->requests().size();
    PhotoSheetService::copyItems("no-photos", "plan-c");
    EXPECT_EQ(backend->requests().size(), before + 1) << "only the read";
}

TEST_F(PhotoServiceFixture, DeleteIgnoresStorageFailuresButNotRowFailures)
{
    addRow("p", "tbm", "L", 0, "tbm/L/p.jpg");
    backend->putObject("photo-sheets", "tbm/L/p.jpg", "p");
    // Storage is refused while the table still works, so the row can go although its object can't.
    backend->failWhen([](const HttpRequest& r) { return MemoryBackend::isStorage(r); });
    EXPECT_NO_THROW(PhotoSheetService::deleteItem(PhotoSheetService::list("tbm", "L").first()));
    EXPECT_TRUE(backend->rows("photo_sheet_items").isEmpty());

    addRow("q", "tbm", "L", 0);
    // Listing is a GET and still works; only the delete fails. Storage errors are ignored, as
    // shown above, so the exception comes from the row.
    backend->failWhen([](const HttpRequest& r) { return r.method == "DELETE"; });
    EXPECT_ANY_THROW(PhotoSheetService::deleteItem(PhotoSheetService::list("tbm", "L").first()));
}

TEST_F(PhotoServiceFixture, SheetsAreListedNewestFirstUntilSoftDeleted)
{
    PhotoSheet first{.siteId = "a", .siteName = QStringLiteral("A현장"), .title = QStringLiteral("첫"), .sheetDate = QDate(2025, 6, 1)};
    const PhotoSheet created = PhotoSheetService::createSheet(first);
    EXPECT_FALSE(created.id.isEmpty());
    PhotoSheetService::createSheet({.siteId = "a", .title = QStringLiteral("둘"), .sheetDate = QDate(2025, 6, 3)});
    PhotoSheetService::createSheet({.siteId = "b", .title = QStringLiteral("다른 현장"), .sheetDate = QDate(2025, 6, 9)});

    QStringList titles;
    for (const PhotoSheet& s : PhotoSheetService::listSheets(QStringLiteral("a")))
        titles << *s.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("둘"), QStringLiteral("첫")}));
    EXPECT_EQ(PhotoSheetService::listSheets().size(), 3);

    PhotoSheetService::updateSheet(created.id, {{"title", "고친 제목"}});
    PhotoSheetService::softDeleteSheet(created.id);
    EXPECT_EQ(PhotoSheetService::listSheets(QStringLiteral("a")).size(), 1);
    // The list hides the deleted sheet, so its row is looked up in the raw table, where a soft
    // delete leaves it with a stamp.
    for (const QJsonValue& row : backend->rows("photo_sheets")) {
        if (row.toObject().value("id") == created.id) {
            // Cut short after the first digit of the day, because the fixed instant falls on the
            // 14th or the 15th depending on the time zone.
            EXPECT_TRUE(row.toObject().value("deleted_at").toString().startsWith("2023-11-1"));
        }
    }
}

} // namespace
} // namespace veltaro
