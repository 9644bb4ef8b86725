/*
 * Checks education log rows, the photos attached to them and the storage keys made for those
 * photos. Reading tolerates null or missing optional values but throws json::RowFormatError on
 * wrong types. Writing always gives the same nineteen columns, which read back to an equal log
 * once the id is restored. A log counts as a draft until it has a kind or some contents.
 */
#include "models/edu/education_log.h"
#include "models/edu/education_log_photo.h"
#include "models/kit/json_fields.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace veltaro {
namespace {

// Builds the smallest row the tests need and sets one key on it. Passing "created_at" replaces the
// default stamp, and an Undefined value leaves the key out.
QJsonObject rowWith(const QString& key, const QJsonValue& value)
{
    QJsonObject row{{"id", "log-1"}, {"created_at", "2025-03-07T09:00:00+09:00"}};
    if (!value.isUndefined())
        row.insert(key, value);
    return row;
}

TEST(EducationLogTest, ReadsRowsStrictly)
{
    EXPECT_EQ(EducationLog::fromMap(rowWith("log_date", QJsonValue::Null)).logDate, std::nullopt);
    EXPECT_EQ(EducationLog::fromMap(rowWith("log_date", "2025-03-07")).logDate, QDate(2025, 3, 7));
    // A null day means no day, but a day with month 13 is an error; the two are kept apart.
    EXPECT_THROW(EducationLog::fromMap(rowWith("log_date", "2025-13-01")), json::RowFormatError);

    EXPECT_EQ(EducationLog::fromMap(rowWith("contents", QJsonValue::Undefined)).contents, QStringList());
    EXPECT_EQ(EducationLog::fromMap(rowWith("contents", QJsonValue::Null)).contents, QStringList());
    // Elements that are not text are turned into text, so 1 becomes "1", although contents itself
    // must be a list.
    EXPECT_EQ(EducationLog::fromMap(rowWith("contents", QJsonArray{1, "a"})).contents, (QStringList{"1", "a"}));
    EXPECT_EQ(EducationLog::fromMap(rowWith("special_work_no", 3.0)).specialWorkNo, 3);
    // Fractions are cut toward zero here: 2.7 gives 2.
    EXPECT_EQ(EducationLog::fromMap(rowWith("doc_no", 2.7)).docNo, 2);

    // Nothing is converted between types at the top level: "3" is not taken as a number, nor a
    // single text as a one-element list.
    const struct {
        const char* key;
        QJsonValue value;
    } wrongTypes[] = {
        {"site_id", 12},   {"special_work_no", "3"}, {"doc_no", true},
        {"contents", "a"}, {"instructor", 1},        {"created_at", "yesterday"},
    };
    for (const auto& c : wrongTypes)
        EXPECT_THROW(EducationLog::fromMap(rowWith(c.key, c.value)), json::RowFormatError) << c.key;
    EXPECT_THROW(EducationLog::fromMap(QJsonObject{{"site_id", "s"}}), json::RowFormatError) << "no id";
}

TEST(EducationLogTest, MapHasTheNineteenColumnsWithNulls)
{
    EducationLog log;
    // Set on purpose, so the check for absent keys proves that toMap leaves out a filled id rather
    // than an empty one.
    log.id = "kept-out";
    log.siteId = "site-1";
    log.logDate = QDate(2025, 3, 4);
    log.specialWorkNo = 3;
    log.contents = {"a"};
    const QJsonObject map = log.toMap();
    EXPECT_EQ(map.keys().size(), 19);
    // QJsonObject lists its keys sorted, while mapKeys keeps its own column order, so a sorted
    // copy is compared. The order itself is checked by its first and last entries.
    QStringList sortedKeys = EducationLog::mapKeys();
    sortedKeys.sort();
    EXPECT_EQ(map.keys(), sortedKeys);
    EXPECT_EQ(EducationLog::mapKeys().first(), "site_id");
    EXPECT_EQ(EducationLog::mapKeys().last(), "instructor_signature");
    for (const char* absent : {"id", "created_at", "deleted_at", "pdf_url", "pdf_uploaded_at"})
        EXPECT_FALSE(map.contains(absent)) << absent;
    EXPECT_EQ(map["log_date"], "2025-03-04");
    EXPECT_EQ(map["special_work_no"], 3);
    EXPECT_TRUE(map["doc_no"].isNull());
    EXPECT_TRUE(map["seal_safety"].isNull());
    EXPECT_EQ(map["contents"], QJsonArray{"a"});

    // fromMap needs an id, so the log's own value is put back to let the two compare equal.
    // created_at stays missing, which is accepted.
    QJsonObject stored = map;
    stored["id"] = "kept-out";
    EXPECT_EQ(EducationLog::fromMap(stored), log) << "what toMap writes reads back the same";
}

TEST(EducationLogTest, DraftHasNeitherKindNorContents)
{
    EducationLog log;
    EXPECT_TRUE(log.isDraft());
    // An empty kind counts the same as an unset one, so it does not end the draft state.
    log.eduCategory = "";
    EXPECT_TRUE(log.isDraft());
    log.contents = {"x"};
    EXPECT_FALSE(log.isDraft());
    log.contents.clear();
    log.eduCategory = "hire";
    EXPECT_FALSE(log.isDraft());
}

TEST(EducationLogPhotoTest, ObjectKeyKeepsAPlainExtension)
{
    // The extension is what follows the last dot, with its case kept and characters other than
    // plain letters and digits dropped: "p-n g" becomes "png". If nothing remains, as for "x." or
    // the Korean extension, the key has no dot at all.
    const struct {
        const char* fileName;
        const char* key;
    } cases[] = {
        {"a.JPG", "log/17.JPG"},   {"noext", "log/17"}, {"x.p-n g", "log/17.png"},
        {"a.b.jpg", "log/17.jpg"}, {"x.", "log/17"},    {"x.사진", "log/17"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eduPhotoObjectKey("log", 17, QString::fromUtf8(c.fileName)), QString::fromLatin1(c.key))
            << c.fileName;
}

TEST(EducationLogPhotoTest, RowNeedsItsTexts)
{
    const QJsonObject row{{"id", "p"},
                          {"log_id", "l"},
                          {"file_name", "a.jpg"},
                          {"file_url", "u"},
                          {"storage_path", "l/1.jpg"},
                          {"caption", QJsonValue::Null},
                          {"sort_order", 2}};
    const EducationLogPhoto photo = EducationLogPhoto::fromMap(row);
    EXPECT_EQ(photo.storagePath, "l/1.jpg");
    // The caption may be null and stays absent; it does not turn into empty text.
    EXPECT_EQ(photo.caption, std::nullopt);
    for (const char* key : {"log_id", "file_name", "file_url", "storage_path"}) {
        QJsonObject broken = row;
        broken.remove(key);
        EXPECT_THROW(EducationLogPhoto::fromMap(broken), json::RowFormatError) << key;
    }
    // A quoted sort order is refused even though the text holds a valid number.
    QJsonObject badOrder = row;
    badOrder["sort_order"] = "2";
    EXPECT_THROW(EducationLogPhoto::fromMap(badOrder), json::RowFormatError);
}

} // namespace
} // namespace veltaro
