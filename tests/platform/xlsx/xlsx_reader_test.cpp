/*
 * Checks what XlsxWorkbook reads and what it refuses. Sheets come either from XlsxWriter, for a
 * round trip, or from hand-written XML zipped by the test helpers, for forms the round trip does
 * not cover. Refusals are collected through failureOf, which opens the workbook, reads all its
 * sheets and returns the error's message, so a case can name the words it expects. The limits on
 * part size, rows, cell length and text per sheet are tried with workbooks that compress to a
 * small size.
 */
#include <gtest/gtest.h>

#include "platform/xlsx/xlsx_reader.h"
#include "platform/xlsx/xlsx_writer.h"
#include "support/zip_builder.h"

namespace veltaro {
namespace {

// One row of cells with just their text given, the other fields left at their defaults.
QList<XlsxWriteCell> texts(const QStringList& values)
{
    QList<XlsxWriteCell> cells;
    for (const QString& v : values)
        cells << XlsxWriteCell{v};
    return cells;
}

QString failureOf(const QByteArray& bytes)
{
    try {
        // Some errors may appear only when a sheet's rows are read, so opening the workbook is not
        // enough. The result is empty when nothing was refused; exceptions other than XlsxError go
        // through to the test.
        const XlsxWorkbook book = XlsxWorkbook::open(bytes);
        for (int i = 0; i < book.sheetNames().size(); ++i)
            book.rows(i);
    } catch (const XlsxError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TEST(XlsxReader, ReadsWhatTheWriterWroteSheetBySheet)
{
    // Two empty rows come first, so the heading keeps number 3 although it is the first row read.
    // The empty sheet name comes back as Sheet1.
    XlsxWriteSheet first{"", {{}, {}, texts({"위험요인", "", "빈도"})}};
    // The 2 is written twice with different flags, and both must read back as the same text.
    first.rows << QList<XlsxWriteCell>{{"추락"}, {"2", false, true}, {"2"}, {"2.5", false, true}, {"-3", true, true}};
    const XlsxWriteSheet second{"둘째", {texts({"다른 시트"})}};
    const QByteArray bytes = XlsxWriter::write({first, second});
    ASSERT_FALSE(bytes.isEmpty());

    const XlsxWorkbook book = XlsxWorkbook::open(bytes);
    EXPECT_EQ(book.sheetNames(), QStringList({"Sheet1", "둘째"}));
    const QList<XlsxRow> rows = book.rows(0);
    ASSERT_EQ(rows.size(), 2) << "empty rows are not in the sheet";
    EXPECT_EQ(rows[0].number, 3);
    EXPECT_EQ(rows[0].text(0), QStringLiteral("위험요인"));
    EXPECT_EQ(rows[0].text(1), "") << "an empty cell is absent";
    EXPECT_EQ(rows[0].text(2), QStringLiteral("빈도"));
    EXPECT_EQ(rows[1].number, 4);
    EXPECT_EQ(rows[1].texts(), QStringList({"추락", "2", "2", "2.5", "-3"}));
    // A column past the last cell reads as empty text instead of failing.
    EXPECT_EQ(rows[1].text(99), "");
    // value(0) gives a default row if the sheet came back empty, so the comparison fails without
    // an access out of range.
    EXPECT_EQ(book.rows(1).value(0).text(0), QStringLiteral("다른 시트"));
}

TEST(XlsxReader, ReadsSharedRichAndInlineStringsBooleansAndCellsOutOfOrder)
{
    // The second entry is split into two runs that must be joined, keeping the blank at the end;
    // the phonetic hint in rPh is not part of the text.
    const QByteArray shared =
        "<si><t>공유</t></si>"
        "<si><r><t>굵은 </t></r><r><rPr/><t xml:space=\"preserve\">글자 </t></r><rPh><t>よみ</t></rPh></si>";
    // C2 stands before A2, so the reference and not the position decides the column. The second
    // row has no references, and its cells take columns 0 to 3 in turn.
    const QByteArray sheet =
        "<row r=\"2\"><c r=\"C2\" t=\"s\"><v>1</v></c><c r=\"A2\" t=\"s\"><v>0</v></c>"
        "<c r=\"B2\" t=\"inlineStr\"><is><t>인라인</t></is></c></row>"
        "<row><c t=\"b\"><v>1</v></c><c><v>1.0E+1</v></c><c t=\"s\"><v>7</v></c><c t=\"str\"><f>A1</f><v>식</v></c></row>";
    const XlsxWorkbook book = XlsxWorkbook::open(test::zipBytes(test::workbookParts(sheet, shared)));
    EXPECT_EQ(book.sheetNames(), QStringList({"시트"}));
    const QList<XlsxRow> rows = book.rows(0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].texts(), QStringList({"공유", "인라인", "굵은 글자 "}));
    EXPECT_EQ(rows[1].number, 3) << "a row without a number follows the one before";
    // A boolean 1 reads as TRUE, 1.0E+1 as 10, and a formula cell gives its stored value. Index 7
    // has nothing behind it, as there are two shared strings.
    EXPECT_EQ(rows[1].texts(), QStringList({"TRUE", "10", "", "식"})) << "a shared index out of range reads empty";
}

TEST(XlsxReader, RefusesWhatItCannotOrMayNotRead)
{
    const QByteArray good = XlsxWriter::write({{"", {texts({"위험요인"})}}});
    const QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE sheetData [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                           "<row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row>";
    // The parts are picked by position: entry 4 is the sheet and entry 2 the workbook part, so
    // these indexes must follow the order in which workbookParts lists them.
    QList<std::pair<QString, QByteArray>> withDtd = test::workbookParts({});
    withDtd[4].second = dtd;
    QList<std::pair<QString, QByteArray>> bomb = test::workbookParts({});
    // The blanks alone reach the limit and the tags around them push the part past it, while the
    // zip stays small.
    bomb[4].second =
        "<worksheet><sheetData>" + QByteArray(XlsxWorkbook::maxPartBytes, ' ') + "</sheetData></worksheet>";
    QList<std::pair<QString, QByteArray>> noWorkbook = test::workbookParts("<row/>");
    noWorkbook.removeAt(2);

    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    // The reason is a fragment of the expected message. It is empty for the truncated file,
    // because any message contains an empty string: there it is enough that an XlsxError is
    // raised.
    for (const Case& c : {Case{"empty", {}, "zip"},
                          Case{"old .xls", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(512, '\0'), "zip"},
                          Case{"truncated", good.left(good.size() / 2), ""},
                          Case{"inflates past the limit", test::zipBytes(bomb), "20MB"},
                          Case{"DTD with nested entities", test::zipBytes(withDtd), "DTD"},
                          Case{"unclosed XML", test::zipBytes(test::workbookParts("<row><c>")), "XML"},
                          Case{"no workbook", test::zipBytes(noWorkbook), "workbook"}}) {
        const QString reason = failureOf(c.bytes);
        EXPECT_FALSE(reason.isEmpty()) << c.what;
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << c.what << ": " << reason.toStdString();
    }
}

TEST(XlsxReader, ASheetHoldsAtMostTheRowLimit)
{
    QByteArray rows;
    for (int i = 1; i <= XlsxWorkbook::maxRows; ++i)
        rows += "<row r=\"" + QByteArray::number(i) + "\"/>";
    EXPECT_EQ(XlsxWorkbook::open(test::zipBytes(test::workbookParts(rows))).rows(0).size(), XlsxWorkbook::maxRows);
    // A row without a number follows the one before, so this becomes number maxRows + 1, the first
    // one too many.
    rows += "<row/>";
    EXPECT_TRUE(failureOf(test::zipBytes(test::workbookParts(rows))).contains(QStringLiteral("100,000")));
}

// One cell holds at most what a spreadsheet program puts in a cell, and a sheet hands out at
// most its character budget, a shared string counting once per cell that refers to it: a
// small workbook cannot make its readers copy gigabytes.
TEST(XlsxReader, ASheetHandsOutAtMostItsTextBudget)
{
    const QByteArray header = "<row><c t=\"inlineStr\"><is><t>위험요인</t></is></c></row>";
    // Builds count rows with a single inline string of length characters each.
    const auto inlineRows = [](int count, qsizetype length) {
        return ("<row><c t=\"inlineStr\"><is><t>" + QByteArray(length, 'b') + "</t></is></c></row>").repeated(count);
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    // The first two cases break the limit per cell: 1,000,000 and 40,000 characters against
    // 32,767. The other two keep to it and break the sheet's budget of 10,000,000: 400 times
    // 32,000 is 12.8 million, and 60,000 references to 30,000 characters would be 1.8 billion.
    for (const Case& c :
         {Case{"one huge shared string in 4,000 cells",
               test::zipBytes(
                   test::workbookParts(header + QByteArray("<row><c t=\"s\"><v>0</v></c></row>").repeated(4000),
                                       "<si><t xml:space=\"preserve\"> " + QByteArray(999998, 'a') + " </t></si>")),
               "32,767"},
          Case{"30 inline strings longer than a cell holds",
               test::zipBytes(test::workbookParts(header + inlineRows(30, 40000))), "32,767"},
          Case{"400 long inline strings, each within a cell's limit",
               test::zipBytes(test::workbookParts(header + inlineRows(400, 32000))), "10,000,000"},
          Case{"20,000 rows of references to one long shared string",
               test::zipBytes(test::workbookParts(
                   header
                       + QByteArray("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>0</v></c><c t=\"s\"><v>0</v></c></row>")
                             .repeated(20000),
                   "<si><t>" + QByteArray(30000, 'c') + "</t></si>")),
               "10,000,000"}}) {
        const QString reason = failureOf(c.bytes);
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << c.what << ": " << reason.toStdString();
        // Shows that the size of the file gives no hint of the text it unfolds to.
        EXPECT_LT(c.bytes.size(), 64 * 1024) << c.what;
    }
    // The counterpart that must pass: 300 times 32,000 is 9.6 million, under the budget, and the
    // heading makes row 301.
    const QList<XlsxRow> within =
        XlsxWorkbook::open(test::zipBytes(test::workbookParts(header + inlineRows(300, 32000)))).rows(0);
    ASSERT_EQ(within.size(), 301);
    EXPECT_EQ(within.last().text(0).size(), 32000);
}

} // namespace
} // namespace veltaro
