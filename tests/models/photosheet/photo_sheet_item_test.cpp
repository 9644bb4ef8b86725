/*
 * Checks the storage key made for a photo, the caption stored with it, and the reading of photo
 * rows. A caption is one string, a date and a text with a bar between them: readCaptionForEditing
 * takes it apart, writeCaption joins it again, and captionLineForPrinting turns the stored string
 * into a line for paper. Going through the editor can change a stored caption, and the tests fix
 * which changes are expected.
 */
#include <gtest/gtest.h>

#include "models/kit/json_fields.h"
#include "models/photosheet/photo_sheet_item.h"

#include <QJsonDocument>

namespace veltaro {
namespace {

TEST(PhotoObjectKey, OwnerMillisecondsSortOrderAndExtensionOfTheLastDot)
{
    // The extension is what follows the last dot, in its own case, so a.tar.gz gives gz; a name
    // without a dot gets jpg. The rest of the name does not reach the key, so 사진.png leaves no
    // Korean letters in it.
    struct Case {
        const char* fileName;
        const char* key;
    } cases[] = {
        {"IMG_01.JPG", "tbm/L/1700000000123_2.JPG"}, {"photo", "tbm/L/1700000000123_2.jpg"},
        {"scan.JPEG", "tbm/L/1700000000123_2.JPEG"}, {"a.tar.gz", "tbm/L/1700000000123_2.gz"},
        {"사진.png", "tbm/L/1700000000123_2.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(photoObjectKey("tbm", "L", 1700000000123, 2, QString::fromUtf8(c.fileName)), QString::fromUtf8(c.key))
            << c.fileName;
    // With owner, order and name equal, the milliseconds alone must keep two keys apart.
    EXPECT_NE(photoObjectKey("tbm", "L", 1, 0, "a.jpg"), photoObjectKey("tbm", "L", 2, 0, "a.jpg"));
}

TEST(PhotoCaption, ReadForEditingAndForPrinting)
{
    // Only the first bar splits, so "2024-06-03|a|b" leaves "a|b" as the text. Without a bar the
    // whole string is text, blanks included.
    struct Case {
        std::optional<QString> stored;
        std::optional<QDate> date;
        QString text;
        QString printed;
    } cases[] = {
        {std::nullopt, std::nullopt, "", ""},
        {"", std::nullopt, "", ""},
        {"2024-06-03|굴착기 작업", QDate(2024, 6, 3), "굴착기 작업", "2024-06-03 굴착기 작업"},
        {"|", std::nullopt, "", ""},
        {"|텍스트만", std::nullopt, "텍스트만", "텍스트만"},
        {"2024-06-03|", QDate(2024, 6, 3), "", "2024-06-03"},
        {"다른 앱 글", std::nullopt, "다른 앱 글", "다른 앱 글"},
        {" 공백 그대로 ", std::nullopt, " 공백 그대로 ", " 공백 그대로 "},
        {"abc|def", std::nullopt, "def", "abc def"},
        {"2024-06-03|a|b", QDate(2024, 6, 3), "a|b", "2024-06-03 a|b"},
        {" 2024-06-03 |  양생 ", QDate(2024, 6, 3), "  양생 ", "2024-06-03 양생"},
        {"2024-06-03T09:30:00|x", QDate(2024, 6, 3), "x", "2024-06-03T09:30:00 x"},
    };
    for (const Case& c : cases) {
        const QString label = c.stored.value_or("<none>");
        // The two readers treat the same string differently. Editing drops a first part that is no
        // date and keeps the blanks of the text, while printing keeps that part and trims:
        // "abc|def" edits as "def" but prints as "abc def".
        const EditableCaption editing = readCaptionForEditing(c.stored);
        EXPECT_EQ(editing.date, c.date) << label.toStdString();
        EXPECT_EQ(editing.text, c.text) << label.toStdString();
        EXPECT_EQ(captionLineForPrinting(c.stored), c.printed) << label.toStdString();
    }
}

TEST(PhotoCaption, WrittenWithABarEvenWithoutDateOrText)
{
    EXPECT_EQ(writeCaption(QDate(2024, 6, 3), "굴착기 작업"), "2024-06-03|굴착기 작업");
    // With a bar written even when there is no date, a text that has a bar of its own, such as
    // a|b, is stored as |a|b and still splits at the first one.
    EXPECT_EQ(writeCaption(std::nullopt, ""), "|");
    EXPECT_EQ(writeCaption(QDate(2024, 6, 3), ""), "2024-06-03|");
    // Text another client wrote without a bar gains one at the next save.
    const EditableCaption foreign = readCaptionForEditing(QStringLiteral("다른 앱 글"));
    EXPECT_EQ(writeCaption(foreign.date, foreign.text), "|다른 앱 글");
    // A first part that is not a date is dropped by the next save.
    const EditableCaption odd = readCaptionForEditing(QStringLiteral("abc|def"));
    EXPECT_EQ(writeCaption(odd.date, odd.text), "|def");

    EXPECT_EQ(displayCaption(QDate(2024, 6, 3), "작업"), "2024-06-03 작업");
    // A text of blanks counts as no text, so nothing is printed for it.
    EXPECT_EQ(displayCaption(std::nullopt, "   "), "");
    EXPECT_EQ(displayCaption(QDate(2024, 6, 3), ""), "2024-06-03");
}

TEST(PhotoSheetItemRecord, ReadsRowsAndRefusesMalformedOnes)
{
    const auto row = [](const char* json) { return QJsonDocument::fromJson(json).object(); };
    const PhotoSheetItem item = PhotoSheetItem::fromMap(row(
        R"({"id":"p1","owner_type":"tbm","owner_id":"L","file_url":"https://x/p.jpg","storage_path":"tbm/L/1_0.jpg","caption":"|a","sort_order":3})"));
    // The owner and sort order are in the row but not in the item, and the caption stays as
    // stored, bar included.
    EXPECT_EQ(item, (PhotoSheetItem{"p1", "https://x/p.jpg", "tbm/L/1_0.jpg", "|a"}));

    const PhotoSheetItem bare = PhotoSheetItem::fromMap(row(R"({"id":"p2","owner_type":"tbm","owner_id":"L"})"));
    EXPECT_FALSE(bare.fileUrl);
    EXPECT_FALSE(bare.caption);

    // The optional columns may be absent, but a missing id or owner type, a number as owner id and
    // a sort order held as text each refuse the row.
    for (const char* bad : {R"({"owner_type":"tbm","owner_id":"L"})", R"({"id":"p","owner_id":"L"})",
                            R"({"id":"p","owner_type":"tbm","owner_id":7})",
                            R"({"id":"p","owner_type":"tbm","owner_id":"L","sort_order":"1"})"})
        EXPECT_THROW(PhotoSheetItem::fromMap(row(bad)), json::RowFormatError) << bad;
}

} // namespace
} // namespace veltaro
