/*
 * Follows photo sheets and their photos from creation to deletion on an embedded backend. One test
 * archives the same sheet twice and then removes sheet and entry; the other uploads photos, copies
 * them to a second owner and deletes them one at a time. Paths read before a delete are kept in
 * local variables, so the tests can ask for an object after its row has gone.
 */
#include <gtest/gtest.h>

#include "models/archive/document_archive_row.h"
#include "models/photosheet/photo_sheet_item.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

namespace veltaro {
namespace {

// The same contract against the embedded project, whose tables come from the migrations.
struct PhotoArchiveEmbedded : ::testing::Test {
    test::SampleSites sample;
    // Created through sample, which therefore has to be declared above it.
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));
};

TEST_F(PhotoArchiveEmbedded, ArchivingTwiceLeavesOneRowAndOneObjectAndRemoveTakesBoth)
{
    const PhotoSheet sheet = PhotoSheetService::createSheet({.siteId = site.id,
                                                             .siteName = site.name,
                                                             .title = QStringLiteral("6월 점검"),
                                                             .sheetDate = QDate(2025, 6, 3)});
    // Just the bytes change between the two rounds. Type and source id stay the same, so the
    // second round replaces the row and the object. Dereferencing sheetDate relies on the date
    // given to createSheet above.
    for (const QByteArray& pdf : {QByteArray("%PDF first"), QByteArray("%PDF second")})
        DocumentArchiveService::upsert({.docType = QStringLiteral("사진대지"),
                                        .siteId = site.id,
                                        .siteName = site.name,
                                        .sourceDocId = sheet.id,
                                        .title = sheet.printedTitle(),
                                        .workDate = *sheet.sheetDate},
                                       pdf);

    const QList<DocumentArchiveRow> rows = DocumentArchiveService::listBySite(site.id);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().pdfPath, site.id + "/11/" + sheet.id + ".pdf");
    EXPECT_EQ(rows.first().workDate.date(), QDate(2025, 6, 3));
    EXPECT_EQ(test::downloadObject("documents", *rows.first().pdfPath), "%PDF second");

    // The sheet and its archive entry are removed by separate calls here; the soft delete is not
    // expected to take the entry along.
    PhotoSheetService::softDeleteSheet(sheet.id);
    DocumentArchiveService::remove(QStringLiteral("사진대지"), sheet.id);
    EXPECT_TRUE(DocumentArchiveService::listBySite(site.id).isEmpty());
    EXPECT_ANY_THROW(test::downloadObject("documents", *rows.first().pdfPath));
    EXPECT_TRUE(PhotoSheetService::listSheets(site.id).isEmpty());
}

TEST_F(PhotoArchiveEmbedded, PhotosUploadListCopyAndDelete)
{
    const PhotoSheetItem first = PhotoSheetService::upload("work_plan", "plan-a", "a.jpg", "jpeg", 0);
    PhotoSheetService::upload("work_plan", "plan-a", "b.png", "png", 1);
    // The caption is set before copying, so the copy must carry the new text and not the state at
    // upload.
    PhotoSheetService::updateCaption(first.id, "2024-06-03|굴착기 작업");
    PhotoSheetService::copyItems("plan-a", "plan-b");
    const QList<PhotoSheetItem> copies = PhotoSheetService::list("work_plan", "plan-b");
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies.first().caption, QStringLiteral("2024-06-03|굴착기 작업"));

    PhotoSheetService::deleteItem(first);
    // Copying duplicates the stored photo as well as the row. If both rows shared one object,
    // deleting the original would break the copy.
    EXPECT_EQ(test::downloadObject("photo-sheets", *copies.first().storagePath), "jpeg") << "the copy keeps its photo";
    PhotoSheetService::deleteItem(copies.first());
    EXPECT_ANY_THROW(test::downloadObject("photo-sheets", *copies.first().storagePath));
}

} // namespace
} // namespace veltaro
