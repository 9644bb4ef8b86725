/*
 * Feeds workbooks held in memory to RaExcelParser and checks its two readings of a sheet:
 * parseLibrary, which yields library items, and parseInitial, which yields assessment rows
 * together with library items. The bytes come from book, from hand-made parts or from the
 * application's own templates. Failures are reported on two levels: error is set when the sheet as
 * a whole gives nothing to read, while errors lists single rejected rows and the good rows still
 * come through.
 */
#include <gtest/gtest.h>

#include "platform/xlsx/xlsx_writer.h"
#include "services/risk/ra_excel_parser.h"
#include "services/risk/ra_templates.h"
#include "support/zip_builder.h"

namespace veltaro {
namespace {

using Rows = QList<QStringList>;

// A workbook whose first sheet holds `rows` as text cells ("" leaves a cell out); a value
// starting with "#" is written as a number cell.
QByteArray book(const Rows& rows, const Rows& secondSheet = {})
{
    const auto sheet = [](const Rows& values) {
        XlsxWriteSheet s;
        for (const QStringList& row : values) {
            QList<XlsxWriteCell> cells;
            // "#2" becomes a number cell holding "2", since the marker is cut off before the value
            // is written.
            for (const QString& v : row)
                cells << (v.startsWith('#') ? XlsxWriteCell{v.mid(1), false, true} : XlsxWriteCell{v});
            s.rows << cells;
        }
        return s;
    };
    QList<XlsxWriteSheet> sheets{sheet(rows)};
    // Without second rows the workbook has a single sheet, as most callers want.
    if (!secondSheet.isEmpty())
        sheets << sheet(secondSheet);
    return XlsxWriter::write(sheets);
}

TEST(RaExcelParser, FindsTheHeaderBelowTitleRowsAndNumbersRowsAsTheSheetDoes)
{
    // Counted from the top of the sheet, the header is row 3, the accepted row 4 and the bad
    // frequency row 5. Blank rows count too, so a message leads the user to the row number Excel
    // shows.
    const RaExcelParseResult parsed = RaExcelParser::parseLibrary(book({
        {"2026년 위험성평가 목록"},
        {},
        {"위험요인", "빈도", "강도", "개선대책"},
        {"추락", "#2", "3", "안전난간"},
        {"낙하", "9", "1"},
        {},
        {"", "1", "1"},
        {"위험요인", "빈도", "강도"},
    }));
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.items.size(), 1);
    const RaLibraryItem& item = parsed.items[0];
    EXPECT_EQ(item.hazard, QStringLiteral("추락"));
    EXPECT_EQ(item.frequency, 2) << "a number cell reads as its digits";
    EXPECT_EQ(item.severity, 3);
    EXPECT_EQ(item.measure, QStringLiteral("안전난간"));
    EXPECT_FALSE(item.accidentType);
    EXPECT_EQ(item.source, QStringLiteral("엑셀"));
    // Row 5 has a valid severity, so its message names the frequency alone. In row 8 the words
    // "빈도" and "강도" stand where numbers belong, so both are named.
    EXPECT_EQ(parsed.errors, QStringList({"5행: 빈도 값이 1~3이 아님", "8행: 빈도·강도 값이 1~3이 아님"}))
        << "blank rows and rows without hazard pass silently; a second header row is data";
}

TEST(RaExcelParser, HeaderWordMustBeWholeButColumnsIgnoreSpaces)
{
    // A blank inside "위험 요인" keeps the row from being recognised as the header at all. Once the
    // header row is found, "세부 작업" still matches its column despite the blank.
    EXPECT_EQ(RaExcelParser::parseLibrary(book({{"위험 요인", "빈도"}, {"추락", "1"}})).error,
              QStringLiteral("\"위험요인\" 헤더를 찾을 수 없습니다. 양식 템플릿을 사용했는지 확인하세요."));

    const RaInitialParseResult parsed =
        RaExcelParser::parseInitial(book({{"세부 작업", "위험요인"}, {"비계", "추락"}}), std::nullopt);
    ASSERT_EQ(parsed.rows.size(), 1);
    EXPECT_EQ(parsed.rows[0].value("sub_work").toString(), QStringLiteral("비계"));
}

TEST(RaExcelParser, AHazardColumnAloneGivesOneAndOne)
{
    // A column that is absent altogether defaults to 1. That differs from a column that is present
    // with an empty cell, which rejects the row.
    const RaInitialParseResult parsed =
        RaExcelParser::parseInitial(book({{"위험요인"}, {"추락"}, {"감전"}}), QStringLiteral("site-1"));
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.rows.size(), 2);
    const QJsonObject& row = parsed.rows[0];
    EXPECT_EQ(row.value("frequency").toInt(), 1);
    EXPECT_EQ(row.value("severity").toInt(), 1);
    // Columns missing from the sheet are stored as null, not as empty text.
    for (const char* key : {"rep_work", "sub_work", "accident_type", "measure", "owner", "checker"})
        EXPECT_TRUE(row.value(key).isNull()) << key;
    // Library items run parallel to the rows, so index 1 belongs to the second hazard. The id
    // stays empty and the creator unset at this stage.
    const RaLibraryItem& entry = parsed.libraryItems[1];
    EXPECT_EQ(entry.hazard, QStringLiteral("감전"));
    EXPECT_EQ(entry.source, QStringLiteral("최초"));
    EXPECT_EQ(entry.siteId, QStringLiteral("site-1"));
    EXPECT_EQ(entry.id, "");
    EXPECT_FALSE(entry.createdBy);
}

TEST(RaExcelParser, FrequencyMustBeAWholeNumberFromOneToThree)
{
    struct Case {
        const char* value;
        bool accepted;
    };
    // The text must read as a whole number, so "2.0" fails although its value is in range, while
    // surrounding blanks and a plus sign are accepted. The empty value leaves the cell out under
    // an existing header and is rejected.
    for (const Case& c : {Case{"", false}, Case{"0", false}, Case{"4", false}, Case{"2.0", false}, Case{"-1", false},
                          Case{"둘", false}, Case{" 2 ", true}, Case{"+3", true}, Case{"#1", true}}) {
        const RaExcelParseResult parsed =
            RaExcelParser::parseLibrary(book({{"위험요인", "빈도"}, {"추락", QString::fromUtf8(c.value)}}));
        // A rejected row is not fatal; it costs one message and one item.
        EXPECT_FALSE(parsed.error) << c.value;
        EXPECT_EQ(parsed.items.size(), c.accepted ? 1 : 0) << c.value;
        EXPECT_EQ(parsed.errors.size(), c.accepted ? 0 : 1) << c.value;
    }
}

TEST(RaExcelParser, RowMessagesNameTheFrequencyAsEachFormDoes)
{
    // Both parsers accept "확률" as the heading of the frequency column, but the library message
    // still says "빈도". With the header in row 1, the bad row "d" is row 5; its 5 is too high and
    // its 0 too low.
    const Rows rows{{"위험요인", "확률", "강도"}, {"a", "1", "1"}, {"b", "1", "1"}, {"c", "1", "1"}, {"d", "5", "0"}};
    const RaExcelParseResult library = RaExcelParser::parseLibrary(book(rows));
    EXPECT_EQ(library.errors, QStringList({"5행: 빈도·강도 값이 1~3이 아님"}));
    const RaInitialParseResult initial = RaExcelParser::parseInitial(book(rows), std::nullopt);
    EXPECT_EQ(initial.errors, QStringList({"5행: 확률·강도 값이 1~3이 아님"}));
    EXPECT_EQ(initial.rows.size(), 3);
}

TEST(RaExcelParser, AWorkbookPastTheTextBudgetIsRefusedWithItsReason)
{
    // One blank-padded 1,000,000-character shared string referred to by 4,000 hazard cells.
    const QByteArray bytes =
        test::zipBytes(test::workbookParts("<row><c t=\"inlineStr\"><is><t>위험요인</t></is></c></row>"
                                               + QByteArray("<row><c t=\"s\"><v>0</v></c></row>").repeated(4000),
                                           "<si><t xml:space=\"preserve\"> " + QByteArray(999998, 'a') + " </t></si>"));
    // Expanded for every cell, the text would come to 4,000 times 1,000,000 characters, or four
    // billion, from a small file. The parser has to return an error without building it.
    const RaInitialParseResult initial = RaExcelParser::parseInitial(bytes, std::nullopt);
    ASSERT_TRUE(initial.error);
    EXPECT_TRUE(initial.error->startsWith(QStringLiteral("엑셀 파일을 열 수 없습니다: ")))
        << initial.error->toStdString();
    // 32,767 is the most characters an Excel cell can hold, and the message gives the user that
    // figure.
    EXPECT_TRUE(initial.error->contains(QStringLiteral("32,767"))) << initial.error->toStdString();
    EXPECT_TRUE(initial.rows.isEmpty());
    EXPECT_TRUE(RaExcelParser::parseLibrary(bytes).error);
}

TEST(RaExcelParser, OnlyTheFirstSheetIsRead)
{
    // The second sheet would parse well, so this message shows that it was not consulted.
    EXPECT_EQ(RaExcelParser::parseLibrary(book({}, {{"위험요인"}, {"추락"}})).error,
              QStringLiteral("데이터가 없습니다."));
}

TEST(RaExcelParser, OverlappingAliasesAreSettledByPosition)
{
    // "재해강도" fits both the accident type and the severity. The accident type takes the leftmost
    // column that fits, here "재해형태", and the severity takes "재해강도". The combined heading "담당/확인자"
    // fills owner and checker alike.
    const Rows header{{"위험요인", "재해형태", "재해강도", "담당/확인자"}, {"추락", "떨어짐", "3", "김 반장"}};
    const RaInitialParseResult parsed = RaExcelParser::parseInitial(book(header), std::nullopt);
    ASSERT_EQ(parsed.rows.size(), 1);
    EXPECT_EQ(parsed.rows[0].value("accident_type").toString(), QStringLiteral("떨어짐"));
    EXPECT_EQ(parsed.rows[0].value("severity").toInt(), 3);
    EXPECT_EQ(parsed.rows[0].value("owner").toString(), QStringLiteral("김 반장"));
    EXPECT_EQ(parsed.rows[0].value("checker").toString(), QStringLiteral("김 반장"));

    const RaInitialParseResult reversed = RaExcelParser::parseInitial(
        book({{"위험요인", "재해강도", "재해형태"}, {"추락", "3", "떨어짐"}}), std::nullopt);
    // value(0) gives an empty object if no row was parsed, so the check fails without reading past
    // the end of the list.
    EXPECT_EQ(reversed.rows.value(0).value("accident_type").toString(), "3")
        << "\"재해강도\" left of \"재해형태\" is both";
}

TEST(RaExcelParser, FatalMessages)
{
    // These bytes are no zip package, so both parsers must stop at opening the file.
    const QByteArray xls = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(1024, '\0');
    EXPECT_TRUE(RaExcelParser::parseLibrary(xls).error->startsWith(QStringLiteral("엑셀 파일을 열 수 없습니다: ")));
    EXPECT_TRUE(RaExcelParser::parseInitial(xls, std::nullopt)
                    .error->startsWith(QStringLiteral("엑셀 파일을 열 수 없습니다: ")));
    EXPECT_EQ(RaExcelParser::parseLibrary(book({{"위험요인", "빈도"}})).error,
              QStringLiteral("읽을 데이터 행이 없습니다."));
    // The one row under the header has text but no hazard. It is skipped, which leaves the same
    // message as a sheet without rows.
    EXPECT_EQ(RaExcelParser::parseInitial(book({{"위험요인"}, {"", "x"}}), std::nullopt).error,
              QStringLiteral("읽을 데이터 행이 없습니다."));

    // Here a row was read and then rejected, so the reason is in errors and error stays unset.
    const RaExcelParseResult allRejected = RaExcelParser::parseLibrary(book({{"위험요인", "강도"}, {"추락", "7"}}));
    EXPECT_FALSE(allRejected.error) << "rejected rows are not fatal";
    EXPECT_TRUE(allRejected.items.isEmpty());
    EXPECT_EQ(allRejected.errors.size(), 1);
}

TEST(RaExcelParser, EachTemplateParsesBackToItsExampleRow)
{
    // Ties each template to its parser: renaming a heading in one without the other, or giving an
    // example out of range, fails here.
    const RaExcelParseResult library = RaExcelParser::parseLibrary(RaLibraryTemplate::buildBytes());
    ASSERT_FALSE(library.error);
    ASSERT_EQ(library.items.size(), 1);
    EXPECT_TRUE(library.errors.isEmpty());
    EXPECT_EQ(library.items[0].frequency, 2);
    EXPECT_EQ(library.items[0].severity, 3);
    EXPECT_EQ(library.items[0].measure, QStringLiteral("안전대 체결, 안전난간 설치"));

    const RaInitialParseResult initial = RaExcelParser::parseInitial(RaInitialTemplate::buildBytes(), std::nullopt);
    ASSERT_FALSE(initial.error);
    ASSERT_EQ(initial.rows.size(), 1);
    const QJsonObject& row = initial.rows[0];
    EXPECT_EQ(row.value("rep_work").toString(), QStringLiteral("가설공사"));
    EXPECT_EQ(row.value("accident_type").toString(), QStringLiteral("떨어짐"));
    EXPECT_EQ(row.value("frequency").toInt(), 2);
    EXPECT_EQ(row.value("severity").toInt(), 3);
    EXPECT_TRUE(row.value("owner").isNull());
    EXPECT_EQ(initial.libraryItems.size(), 1);
}

} // namespace
} // namespace veltaro
