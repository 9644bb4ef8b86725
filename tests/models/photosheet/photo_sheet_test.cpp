/*
 * Checks photo sheet records as they are read, written for insert and titled for print, and then
 * the reading of document archive rows. The two kinds differ in what they demand: a sheet throws
 * without an id, whereas an archive row can be read even from an empty object and fills in
 * defaults.
 */
#include <gtest/gtest.h>

#include "models/archive/document_archive_row.h"
#include "models/kit/json_fields.h"
#include "models/photosheet/photo_sheet.h"

#include <QJsonDocument>

namespace veltaro {
namespace {

QJsonObject row(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(PhotoSheetRecord, ReadsRowsTolerantlyButNeedsAnId)
{
    const PhotoSheet sheet = PhotoSheet::fromMap(row(
        R"({"id":"s1","site_id":"a","site_name":"A현장","title":"6월 점검","sheet_date":"2025-06-03","deleted_at":null})"));
    EXPECT_EQ(sheet, (PhotoSheet{"s1", "a", QStringLiteral("A현장"), QStringLiteral("6월 점검"), QDate(2025, 6, 3)}));

    // Text that is no date is forgiven and reads as none, but a number in the same column, as
    // tested below, throws.
    EXPECT_FALSE(PhotoSheet::fromMap(row(R"({"id":"s","sheet_date":"어제"})")).sheetDate);
    EXPECT_EQ(PhotoSheet::fromMap(row(R"({"id":"s","sheet_date":"2025-06-03T00:00:00+09:00"})")).sheetDate,
              QDate(2025, 6, 3));
    EXPECT_THROW(PhotoSheet::fromMap(row(R"({"title":"x"})")), json::RowFormatError);
    EXPECT_THROW(PhotoSheet::fromMap(row(R"({"id":"s","sheet_date":20250603})")), json::RowFormatError);
}

TEST(PhotoSheetRecord, InsertWritesOnlyWhatItHasAndNeverTheId)
{
    PhotoSheet sheet{"ignored", "a", QStringLiteral("A현장"), QStringLiteral("제목"), QDate(2025, 6, 3)};
    EXPECT_EQ(sheet.toInsert(), row(R"({"site_id":"a","site_name":"A현장","title":"제목","sheet_date":"2025-06-03"})"));
    // The names are sent as null when absent, whereas the site id and the date are left out
    // altogether.
    EXPECT_EQ(PhotoSheet{}.toInsert(), row(R"({"site_name":null,"title":null})"));
}

TEST(PhotoSheetRecord, PrintedTitleFallsBackForBlankTitles)
{
    EXPECT_EQ((PhotoSheet{.title = QStringLiteral("  6월 점검 ")}).printedTitle(), QStringLiteral("6월 점검"));
    // The title is trimmed before it is tested for being empty, so blanks alone also give the
    // fallback title.
    EXPECT_EQ((PhotoSheet{.title = QStringLiteral("   ")}).printedTitle(), QStringLiteral("사진대지"));
    EXPECT_EQ(PhotoSheet{}.printedTitle(), QStringLiteral("사진대지"));
}

TEST(DocumentArchiveRowRecord, TextFormsAndTheWorkDateFallback)
{
    const DocumentArchiveRow r = DocumentArchiveRow::fromMap(row(
        R"({"id":"r1","site_id":"a","doc_type":"사진대지","title":"t","work_date":"2025-03-07","source":"desktop",
            "pdf_url":"https://x/a.pdf","pdf_path":"a/11/s.pdf","source_doc_id":42})"));
    EXPECT_EQ(r.workDate, QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
    // The source id arrives as a number here and is kept as text.
    EXPECT_EQ(r.sourceDocId, "42");
    EXPECT_EQ(r.pdfPath, QStringLiteral("a/11/s.pdf"));
    EXPECT_EQ(r.siteName, "");

    // A missing, empty or unreadable work date becomes midnight on 1 January 2000 instead of an
    // error, so that day on a row may mean that no date was known.
    const QDateTime fallback(QDate(2000, 1, 1), QTime(0, 0));
    for (const char* json : {R"({"work_date":""})", R"({"work_date":"not a date"})", R"({})"}) {
        const DocumentArchiveRow odd = DocumentArchiveRow::fromMap(row(json));
        EXPECT_EQ(odd.workDate, fallback) << json;
        EXPECT_FALSE(odd.pdfUrl) << json;
    }
}

} // namespace
} // namespace veltaro
