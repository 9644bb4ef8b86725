/*
 * Checks risk assessment meetings together with their two kinds of child rows, the discussed rows
 * and the attendees. Reading forgives a bad date or a missing text but throws without an id or,
 * for a child, without its meeting_id. Writing takes two paths: toInsert for the meeting itself,
 * and the childColumns of each child's row description for its children.
 */
#include <gtest/gtest.h>

#include "models/kit/child_row.h"
#include "models/kit/json_fields.h"
#include "models/risk/ra_meeting.h"

namespace veltaro {
namespace {

TEST(RaMeetingRecords, ReadStoredRowsTolerantly)
{
    const RaMeetingLog log = RaMeetingLog::fromMap({{"id", "m1"},
                                                    {"site_id", QJsonValue()},
                                                    {"meet_date", "어제"},
                                                    {"work_type", "철근"},
                                                    {"pdf_url", "https://x/m1.pdf"}});
    EXPECT_FALSE(log.siteId);
    EXPECT_FALSE(log.meetDate) << "a meet_date that is not a date reads as a meeting without a date";
    EXPECT_EQ(log.workType, QStringLiteral("철근"));
    EXPECT_FALSE(log.writer);
    EXPECT_EQ(log.pdfUrl, "https://x/m1.pdf");
    EXPECT_EQ(RaMeetingLog::fromMap({{"id", "m"}, {"meet_date", "2025-03-07"}}).meetDate, QDate(2025, 3, 7));

    // JSON numbers are doubles, so 2.0 has to come out as the int 2; without the column the order
    // is 0.
    EXPECT_EQ(RaMeetingRow::fromMap({{"id", "r"}, {"meeting_id", "m"}, {"sort_order", 2.0}}).sortOrder, 2);
    EXPECT_EQ(RaMeetingAttendee::fromMap({{"id", "a"}, {"meeting_id", "m"}}).sortOrder, 0);
    EXPECT_THROW(RaMeetingLog::fromMap({{"meet_date", "2025-03-07"}}), json::RowFormatError);
    EXPECT_THROW(RaMeetingRow::fromMap({{"id", "r"}}), json::RowFormatError);
    // A null parent key is refused just like an absent one.
    EXPECT_THROW(RaMeetingAttendee::fromMap({{"id", "a"}, {"meeting_id", QJsonValue()}}), json::RowFormatError);
}

TEST(RaMeetingRecords, InsertSendsSiteAndDateOnlyWhenSetAndNeverTheIdOrPdfUrl)
{
    // The id and the PDF URL are filled in on purpose, so that their absence from the insert
    // proves they are held back and not merely empty.
    RaMeetingLog log{
        .id = "kept-out", .siteName = std::nullopt, .place = QStringLiteral("안전관리사무실"), .pdfUrl = "https://x"};
    QJsonObject row = log.toInsert();
    EXPECT_FALSE(row.contains("id"));
    EXPECT_FALSE(row.contains("site_id"));
    EXPECT_FALSE(row.contains("meet_date"));
    EXPECT_FALSE(row.contains("pdf_url"));
    EXPECT_TRUE(row.value("site_name").isNull()) << "site_name is always sent, null allowed";
    EXPECT_EQ(row.value("place").toString(), QStringLiteral("안전관리사무실"));
    // The count catches any further column that slips into the insert, which the checks by name
    // would miss.
    EXPECT_EQ(row.keys().size(), 8);

    log.siteId = "s1";
    log.meetDate = QDate(2025, 3, 7);
    row = log.toInsert();
    EXPECT_EQ(row.value("site_id").toString(), "s1");
    EXPECT_EQ(row.value("meet_date").toString(), "2025-03-07");
}

TEST(RaMeetingRecords, ChildColumnsCarryNullsAndNothingTheReplaceFillsIn)
{
    // The id, the meeting id and the order 7 are all set, yet none of them may appear among the
    // child columns.
    const QJsonObject attendee = RaMeetingAttendee::rows().childColumns(
        RaMeetingAttendee{.id = "a", .meetingId = "m", .name = QStringLiteral("홍길동"), .sortOrder = 7});
    EXPECT_EQ(attendee.keys(), (QStringList{"name", "signature", "work_type"}));
    EXPECT_TRUE(attendee.value("signature").isNull());
    // Even a row with nothing filled in gives all four columns, so the set of keys does not depend
    // on the content.
    EXPECT_EQ(RaMeetingRow::rows().childColumns(RaMeetingRow{}).keys(),
              (QStringList{"division", "hazard", "measure", "owner"}));
}

} // namespace
} // namespace veltaro
