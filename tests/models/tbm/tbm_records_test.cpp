/*
 * Checks how TBM logs and their child rows are read and turned into insert rows. Rows given as
 * JSON literals go through obj() and fromMap(), then fields or toInsert() keys are compared.
 * Reading is lenient about the draft mark and about date text, and strict about ids and the kind
 * of most other values. Insert rows leave out some unset columns and send null for others, and the
 * tests fix which is which.
 */
#include "models/kit/json_fields.h"
#include "models/tbm/tbm.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace veltaro;

namespace {
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
} // namespace

TEST(TbmLogTest, DraftMarkAndDateReadLeniently)
{
    struct Case {
        const char* row;
        bool draft;
        std::optional<QDate> date;
    };
    // Only a real JSON true marks a draft; the text "true" and the number 1 read as false.
    // Impossible dates such as 2025-13-40 leave the log undated, and an unreadable deleted_at text
    // does not fail the row.
    const Case cases[] = {
        {R"({"id":"a","is_draft":null,"tbm_date":"2025-03-05"})", false, QDate(2025, 3, 5)},
        {R"({"id":"a"})", false, std::nullopt},
        {R"({"id":"a","is_draft":"true","tbm_date":"abc"})", false, std::nullopt},
        {R"({"id":"a","is_draft":1,"tbm_date":"2025-13-40"})", false, std::nullopt},
        {R"({"id":"a","is_draft":true,"tbm_date":"2025-03-05T09:30:00"})", true, QDate(2025, 3, 5)},
        {R"({"id":"a","is_draft":false,"tbm_date":null,"deleted_at":"not a time"})", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const TbmLog log = TbmLog::fromMap(obj(c.row));
        EXPECT_EQ(log.isDraft, c.draft) << c.row;
        EXPECT_EQ(log.tbmDate, c.date) << c.row;
    }
}

TEST(TbmLogTest, RowsOfTheWrongShapeAreRefused)
{
    // The kind matters more than the content: deleted_at may hold odd text, as tested above, but
    // the number 1 is refused.
    for (const char* row : {R"({"id":7})", R"({})", R"({"id":"a","work_name":3})", R"({"id":"a","tbm_date":20250305})",
                            R"({"id":"a","deleted_at":1})", R"({"id":"a","folder_id":false})"})
        EXPECT_THROW(TbmLog::fromMap(obj(row)), json::RowFormatError) << row;
    // These rows lack the log id, lack the own id, or give the sort order as text; pairs and
    // attendees must refuse them alike.
    for (const char* row :
         {R"({"id":"p"})", R"({"tbm_log_id":"l"})", R"({"id":"p","tbm_log_id":"l","sort_order":"2"})"}) {
        EXPECT_THROW(TbmPair::fromMap(obj(row)), json::RowFormatError) << row;
        EXPECT_THROW(TbmAttendee::fromMap(obj(row)), json::RowFormatError) << row;
    }
}

TEST(TbmLogTest, InsertFormCarriesSiteAndDateOnlyWhenSetAndNeverIdOrPdfAddress)
{
    // The row holds an id and a PDF address, so their absence from the insert row below cannot
    // come from empty fields.
    TbmLog log =
        TbmLog::fromMap(obj(R"({"id":"a","pdf_url":"https://tablet/x.pdf","work_name":"타설","is_draft":true})"));
    QJsonObject row = log.toInsert();
    EXPECT_FALSE(row.contains("site_id"));
    EXPECT_FALSE(row.contains("tbm_date"));
    EXPECT_FALSE(row.contains("id"));
    EXPECT_FALSE(row.contains("pdf_url"));
    EXPECT_TRUE(row.value("notice").isNull());
    EXPECT_EQ(row.value("work_name").toString(), QStringLiteral("타설"));
    EXPECT_TRUE(row.value("is_draft").toBool());

    // Both values must be set before the keys are compared, since unset ones are left out and the
    // row would be two keys short of insertKeys().
    log.siteId = QStringLiteral("s1");
    log.tbmDate = QDate(2025, 3, 5);
    row = log.toInsert();
    EXPECT_EQ(row.value("site_id").toString(), QStringLiteral("s1"));
    EXPECT_EQ(row.value("tbm_date").toString(), QStringLiteral("2025-03-05"));
    QStringList keys = TbmLog::insertKeys();
    // QJsonObject lists its keys in sorted order, so the expected ones are sorted too.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(row.keys(), keys);
}

TEST(TbmChildRecordsTest, SortOrderIsTruncatedAndAttendeeSignatureIsSentOnlyWhenHeld)
{
    const TbmPair pair = TbmPair::fromMap(obj(R"({"id":"p","tbm_log_id":"l","sort_order":2.9,"cause":"추락"})"));
    EXPECT_EQ(pair.sortOrder, 2);
    EXPECT_TRUE(pair.toInsert().value("measure").isNull());
    // A null sort order reads as 0, whereas text in that column fails the row.
    EXPECT_EQ(TbmPotential::fromMap(obj(R"({"id":"q","tbm_log_id":"l","sort_order":null})")).sortOrder, 0);

    TbmAttendee attendee = TbmAttendee::fromMap(obj(R"({"id":"t","tbm_log_id":"l","name":"홍길동"})"));
    // Without a signature the key is missing, while the unset work type on the next line is sent
    // as null.
    EXPECT_FALSE(attendee.toInsert().contains("signature"));
    EXPECT_TRUE(attendee.toInsert().value("work_type").isNull());
    attendee.signature = QStringLiteral("iVBOR");
    EXPECT_EQ(attendee.toInsert().value("signature").toString(), QStringLiteral("iVBOR"));
    EXPECT_FALSE(attendee.toInsert().contains("id"));
}
