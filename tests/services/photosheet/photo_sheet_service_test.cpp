/*
 * Checks the photo sheet service by calling it and then reading the object store and the tables
 * behind it. An upload writes an object, then a row, with a reduced copy beside the object for
 * printing; listing, copying and deleting work from the rows. The clock is pinned, so object keys
 * and deletion stamps can be written out in full. Failures come from refuseWhen, which turns away
 * matching requests until it is given an empty condition.
 */
#include <gtest/gtest.h>

#include "models/photosheet/photo_sheet_item.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_types.h"
#include "platform/image/scaled_image.h"
#include "services/kit/row_writes.h"
#include "services/photosheet/photo_sheet_service.h"
#include "support/camera_images.h"
#include "support/pinned_clock.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <QJsonArray>

namespace veltaro {
namespace {

using test::storedObject;

struct PhotoServiceFixture : ::testing::Test {
    test::SampleSites sample;
    // Has to follow sample, since members are built in order of declaration and this one binds to
    // a part of it.
    test::EmbeddedBackend& backend = sample.backend;
    // The instant goes straight into the object keys: sort order 2 gives 1700000000123_2 as the
    // file name.
    PhotoServiceFixture() { test::pinClock(QDateTime::fromMSecsSinceEpoch(1700000000123)); }
    // GoogleTest destroys the fixture even after a failed ASSERT, so the pinned time can't leak
    // into the next test.
    ~PhotoServiceFixture() override { test::unpinClock(); }

    // A photo row named by its caption ("|name"); answers its id.
    static QString addRow(const QString& name, const QString& ownerType, const QString& ownerId, int sortOrder,
                          const QString& path = {})
    {
        // Goes round the service, so just a row comes into being. A test that needs the object as
        // well has to call putObject with the same path.
        return test::insertRow("photo_sheet_items", {{"owner_type", ownerType},
                                                     {"owner_id", ownerId},
                                                     {"sort_order", sortOrder},
                                                     {"file_url", "https://x/" + path},
                                                     {"storage_path", path},
                                                     {"caption", "|" + name}});
    }

    // Filters by owner id alone, unlike the service's list, which also matches the owner type.
    static QJsonArray rowsOf(const QString& ownerId)
    {
        return test::orderedRows("photo_sheet_items", {"sort_order"}, {{"owner_id", ownerId}});
    }
};

TEST_F(PhotoServiceFixture, UploadStoresTheObjectAndItsRow)
{
    const PhotoSheetItem item = PhotoSheetService::upload("tbm", "L", "IMG_01.JPG", "jpeg bytes", 2);
    // The key is owner type, owner id, then milliseconds, underscore and sort order. The extension
    // keeps its capitals.
    EXPECT_EQ(item.storagePath, QStringLiteral("tbm/L/1700000000123_2.JPG"));
    EXPECT_EQ(item.fileUrl, QString::fromLatin1(EmbeddedProject::kOrigin)
                                + QStringLiteral("/storage/v1/object/public/photo-sheets/tbm/L/1700000000123_2.JPG"));
    // The caption is set but empty; an optional without a value would fail this comparison.
    EXPECT_EQ(item.caption, QStringLiteral(""));
    EXPECT_EQ(storedObject("photo-sheets", "tbm/L/1700000000123_2.JPG"), "jpeg bytes");
    // The headers show only in the recorded traffic, so the object's POST is looked up by method
    // and end of path.
    std::optional<HttpRequest> upload;
    for (const HttpRequest& r : backend.requests())
        if (r.method == "POST" && r.url.path().endsWith("/photo-sheets/tbm/L/1700000000123_2.JPG"))
            upload = r;
    // An ASSERT, because the next lines dereference the optional.
    ASSERT_TRUE(upload.has_value());
    EXPECT_EQ(upload->header("cache-control"), "max-age=3600");
    EXPECT_EQ(upload->header("x-upsert"), "true");
    ASSERT_EQ(rowsOf("L").size(), 1);
    EXPECT_EQ(rowsOf("L").first().toObject().value("sort_order").toInt(), 2);

    // Refuses the table and lets storage through, so the upload fails halfway.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "photo_sheet_items"); });
    EXPECT_ANY_THROW(PhotoSheetService::upload("tbm", "M", "a.png", "png", 0));
    backend.refuseWhen({});
    // Shows the order of work: the object is written before the row, and a failed insert doesn't
    // take it back.
    EXPECT_TRUE(storedObject("photo-sheets", "tbm/M/1700000000123_0.png").has_value())
        << "the object stays without a row";
    EXPECT_TRUE(rowsOf("M").isEmpty());
}

// Printing decodes the copy, a tenth of a camera file; the copy lives and goes with its photo.
TEST_F(PhotoServiceFixture, APhotoIsStoredWithItsPrintCopyWhichGoesWithIt)
{
    const QByteArray camera = test::sidewaysJpeg({3000, 4000});
    const PhotoSheetItem item = PhotoSheetService::upload("tbm", "L", "IMG_01.jpg", camera, 0);
    const QString copyKey = QStringLiteral("tbm/L/1700000000123_0.jpg.print.jpg");
    const std::optional<QByteArray> copy = storedObject("photo-sheets", copyKey);
    ASSERT_TRUE(copy.has_value());
    // Half of 3000 by 4000 in each direction.
    EXPECT_EQ(encodedImageSize(*copy), QSize(1500, 2000)) << "upright at print size";
    EXPECT_EQ(storedObject("photo-sheets", *item.storagePath), camera) << "the original is kept as taken";
    EXPECT_EQ(PhotoSheetService::printCopyUrl(item), test::publicUrl("photo-sheets", copyKey));

    const QByteArray small = test::markedJpeg({800, 600});
    // With the clock standing still, the sort order alone keeps the keys of these uploads apart:
    // _0, _1 and _2.
    const PhotoSheetItem smallItem = PhotoSheetService::upload("tbm", "L", "small.jpg", small, 1);
    // A picture already below print size still gets a copy, byte for byte the same, so a reader
    // finds one under the usual key.
    EXPECT_EQ(storedObject("photo-sheets", photoPrintCopyKey(*smallItem.storagePath)), small);
    // Bytes that are no picture get no copy, and a photo of another store none to look for.
    const PhotoSheetItem text = PhotoSheetService::upload("tbm", "L", "note.jpg", "not a picture", 2);
    // The content decides, as the name ends in .jpg here too.
    EXPECT_FALSE(storedObject("photo-sheets", photoPrintCopyKey(*text.storagePath)).has_value());
    PhotoSheetItem elsewhere = item;
    // The storage path stays the same and just the bucket in the URL changes, so the answer must
    // come from the URL.
    elsewhere.fileUrl = test::publicUrl("cost-photos", *item.storagePath);
    EXPECT_FALSE(PhotoSheetService::printCopyUrl(elsewhere).has_value());

    // A failed copy leaves the photo stored and listed.
    backend.refuseWhen([](const HttpRequest& r) { return r.url.path().endsWith(".print.jpg"); });
    // The camera picture is used again because it is one that gets a copy; the refused path is
    // then really tried.
    EXPECT_NO_THROW(PhotoSheetService::upload("tbm", "M", "IMG_02.jpg", camera, 0));
    backend.refuseWhen({});
    EXPECT_EQ(PhotoSheetService::list("tbm", "M").size(), 1);

    PhotoSheetService::deleteItem(item);
    EXPECT_FALSE(storedObject("photo-sheets", *item.storagePath).has_value());
    EXPECT_FALSE(storedObject("photo-sheets", copyKey).has_value());
}

TEST_F(PhotoServiceFixture, ListIsOneOwnersRowsBySortOrder)
{
    addRow("b", "tbm", "L", 5);
    addRow("a", "tbm", "L", 1);
    // Order 0 would put this row and the next at the front if either filter, type or owner, were
    // missing.
    addRow("other-type", "meeting", "L", 0);
    addRow("other-owner", "tbm", "M", 0);
    QStringList names;
    for (const PhotoSheetItem& item : PhotoSheetService::list("tbm", "L"))
        names << item.caption.value_or(QString());
    EXPECT_EQ(names, (QStringList{"|a", "|b"}));
    EXPECT_TRUE(PhotoSheetService::list("tbm", "none").isEmpty());
}

TEST_F(PhotoServiceFixture, CopiesShareObjectsAndDeletingOneKeepsTheObjectForTheOthers)
{
    // Inserted as 9, 3, 7, so that neither insertion order nor the old numbers can pass for the
    // expected result.
    addRow("p9", "work_plan", "plan-a", 9, "work_plan/plan-a/9.jpg");
    addRow("p3", "work_plan", "plan-a", 3, "work_plan/plan-a/3.jpg");
    addRow("p7", "work_plan", "plan-a", 7, "work_plan/plan-a/7.jpg");
    test::putObject("photo-sheets", "work_plan/plan-a/3.jpg", "3");
    test::putObject("photo-sheets", "work_plan/plan-a/7.jpg", "7");

    PhotoSheetService::copyItems("plan-a", "plan-b");
    const QList<PhotoSheetItem> copies = PhotoSheetService::list("work_plan", "plan-b");
    ASSERT_EQ(copies.size(), 3);
    QList<int> orders;
    for (const QJsonValue& row : rowsOf("plan-b"))
        orders << row.toObject().value("sort_order").toInt();
    // Copies are renumbered without gaps in the source's order: 3 becomes 0, 7 becomes 1 and 9
    // becomes 2.
    EXPECT_EQ(orders, (QList<int>{0, 1, 2}));
    // The copied row still points into plan-a's folder. No second object is made, so a delete has
    // to look for other rows with the same path.
    EXPECT_EQ(copies[0].storagePath, QStringLiteral("work_plan/plan-a/3.jpg"));
    EXPECT_EQ(copies[0].caption, QStringLiteral("|p3"));

    // The source plan's row goes; the copy still shows the photo.
    PhotoSheetService::deleteItem(PhotoSheetService::list("work_plan", "plan-a").first());
    EXPECT_TRUE(storedObject("photo-sheets", "work_plan/plan-a/3.jpg").has_value());
    // The last row using it takes the object along.
    PhotoSheetService::deleteItem(copies[0]);
    EXPECT_FALSE(storedObject("photo-sheets", "work_plan/plan-a/3.jpg").has_value());
    EXPECT_EQ(PhotoSheetService::list("work_plan", "plan-b").size(), 2);

    // An empty source costs one request, the read; no empty insert follows.
    const qsizetype before = backend.requests().size();
    PhotoSheetService::copyItems("no-photos", "plan-c");
    EXPECT_EQ(backend.requests().size(), before + 1) << "only the read";
}

TEST_F(PhotoServiceFixture, DeleteIgnoresStorageFailuresButNotRowFailures)
{
    addRow("p", "tbm", "L", 0, "tbm/L/p.jpg");
    test::putObject("photo-sheets", "tbm/L/p.jpg", "p");
    // Listing is a table request and still works; just the removal of the object is turned away.
    backend.refuseWhen(test::isStorageRequest);
    EXPECT_NO_THROW(PhotoSheetService::deleteItem(PhotoSheetService::list("tbm", "L").first()));
    backend.refuseWhen({});
    EXPECT_TRUE(rowsOf("L").isEmpty());
    EXPECT_TRUE(storedObject("photo-sheets", "tbm/L/p.jpg").has_value()) << "the refused removal left the object";

    addRow("q", "tbm", "L", 0);
    // Now the row's own DELETE is refused, and that error must reach the caller with the row still
    // in place.
    backend.refuseWhen([](const HttpRequest& r) { return r.method == "DELETE"; });
    EXPECT_ANY_THROW(PhotoSheetService::deleteItem(PhotoSheetService::list("tbm", "L").first()));
    backend.refuseWhen({});
    EXPECT_EQ(rowsOf("L").size(), 1);

    // A delete that reaches no row (gone, or hidden by the rules) is no deletion: it says so and
    // leaves the file, which the row may still show elsewhere.
    PhotoSheetItem gone = PhotoSheetService::list("tbm", "L").first();
    gone.id = QStringLiteral("00000000-0000-4000-8000-000000000000");
    // Points at the object left over from the refused removal above, so this step depends on the
    // first part of the test.
    gone.storagePath = QStringLiteral("tbm/L/p.jpg");
    // The row is deleted first and the object is touched after that succeeds; the other order
    // would lose the file here.
    EXPECT_THROW(PhotoSheetService::deleteItem(gone), NoRowChangedError);
    EXPECT_TRUE(storedObject("photo-sheets", "tbm/L/p.jpg").has_value());
}

TEST_F(PhotoServiceFixture, SheetsAreListedNewestFirstUntilSoftDeleted)
{
    const test::SiteRef a = sample.addSite(QStringLiteral("A현장"));
    const test::SiteRef b = sample.addSite(QStringLiteral("B현장"));
    PhotoSheet first{.siteId = a.id, .siteName = a.name, .title = QStringLiteral("첫"), .sheetDate = QDate(2025, 6, 1)};
    const PhotoSheet created = PhotoSheetService::createSheet(first);
    EXPECT_FALSE(created.id.isEmpty());
    PhotoSheetService::createSheet({.siteId = a.id, .title = QStringLiteral("둘"), .sheetDate = QDate(2025, 6, 3)});
    PhotoSheetService::createSheet(
        {.siteId = b.id, .title = QStringLiteral("다른 현장"), .sheetDate = QDate(2025, 6, 9)});

    QStringList titles;
    // Each sheet made here has a title, which the dereference relies on.
    for (const PhotoSheet& s : PhotoSheetService::listSheets(a.id))
        titles << *s.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("둘"), QStringLiteral("첫")}));
    // Without a site id the list spans all sites: two sheets of the first and one of the second.
    EXPECT_EQ(PhotoSheetService::listSheets().size(), 3);

    PhotoSheetService::updateSheet(created.id, {{"title", "고친 제목"}});
    PhotoSheetService::softDeleteSheet(created.id);
    EXPECT_EQ(PhotoSheetService::listSheets(a.id).size(), 1);
    // Read from the table, since the list no longer shows the sheet while its row remains.
    const QJsonObject row = test::storedRow("photo_sheets", created.id);
    EXPECT_EQ(row.value("title").toString(), QStringLiteral("고친 제목"));
    EXPECT_TRUE(QDateTime::fromString(row.value("deleted_at").toString(), Qt::ISODateWithMs).isValid());
    // Compared in whole seconds: 1700000000123 divided by 1000 is 1700000000, so lost milliseconds
    // don't matter.
    EXPECT_EQ(QDateTime::fromString(row.value("deleted_at").toString(), Qt::ISODateWithMs).toMSecsSinceEpoch() / 1000,
              1700000000)
        << "stamped with the clock's time";
}

} // namespace
} // namespace veltaro
