/*
 * Turns the bytes of a workbook into risk assessment rows and library entries. Both parsers take
 * the same path: locateHeader splits the sheet, findColumn places the columns, and each row with a
 * hazard goes through gradesOf before it is added. A fatal message ends the parse before a row is
 * read, while a bad grade drops only its own row and adds a line to `errors`. parseInitial yields
 * each good row twice, as a JSON map and as a library entry; parseLibrary yields entries alone.
 */
#include "services/risk/ra_excel_parser.h"

#include "platform/xlsx/xlsx_reader.h"

#include <QRegularExpression>

namespace veltaro {

namespace {

// The sheet from its header row on, or the fatal message that ends the parse.
struct HeaderedSheet {
    // Must be checked first: when it is set, header and dataRows were never filled.
    std::optional<QString> fatal;
    XlsxRow header;
    QList<XlsxRow> dataRows;
};

HeaderedSheet locateHeader(const QByteArray& bytes)
{
    HeaderedSheet sheet;
    QList<XlsxRow> rows;
    // Opening the workbook and reading its rows both happen inside the try, so an XlsxError from
    // either becomes the fatal message.
    try {
        const XlsxWorkbook book = XlsxWorkbook::open(bytes);
        if (book.sheetNames().isEmpty()) {
            sheet.fatal = QStringLiteral("시트가 없습니다.");
            return sheet;
        }
        rows = book.rows(0);
    } catch (const XlsxError& e) {
        sheet.fatal = QStringLiteral("엑셀 파일을 열 수 없습니다: ") + QString::fromUtf8(e.what());
        return sheet;
    }
    if (rows.isEmpty()) {
        sheet.fatal = QStringLiteral("데이터가 없습니다.");
        return sheet;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (const auto& cell : rows[i].cells) {
            // Containing the word is enough, so "중점 위험요인" also marks the header. The first such
            // row wins, and the rows above it, such as a title, are dropped.
            if (cell.second.trimmed().contains(RaExcelParser::headerWord)) {
                sheet.header = rows[i];
                // When the header is the last row this list is empty, and the parsers then report
                // kNoDataRows.
                sheet.dataRows = rows.mid(i + 1);
                return sheet;
            }
        }
    }
    sheet.fatal = QStringLiteral("\"위험요인\" 헤더를 찾을 수 없습니다. 양식 템플릿을 사용했는지 확인하세요.");
    return sheet;
}

// Lets a header such as "개선 대책", or one broken over two lines, match the alias "개선대책". The text is
// taken by value, so the caller's cell is not changed.
QString withoutSpaces(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// The first header cell, from the left, whose text without spaces holds one of the aliases; -1 for none.
int findColumn(const XlsxRow& header, const QStringList& aliases)
{
    // The columns are the outer loop, so position beats alias order: with "재해" in column 2 and
    // "재해형태" in column 5, the aliases "재해형태", "재해" give 2.
    for (const auto& [column, text] : header.cells) {
        const QString squeezed = withoutSpaces(text);
        for (const QString& alias : aliases) {
            if (squeezed.contains(alias))
                return column;
        }
    }
    return -1;
}

// A column that was not found (-1) reads like a blank cell, so callers need no check of their own.
QString cellText(const XlsxRow& row, int column) { return column < 0 ? QString() : row.text(column).trimmed(); }

std::optional<QString> optionalText(const XlsxRow& row, int column)
{
    const QString text = cellText(row, column);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A decimal integer with an optional sign; anything else (also "2.0") reads as 0.
int wholeNumber(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return 0;
    bool ok = false;
    // The pattern sets no limit on the digits, so "99999999999" gets this far, overflows int and
    // reads as 0.
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

struct Grades {
    int frequency = 1;
    int severity = 1;
};

// The row's grades, or nothing when a present column holds a value outside 1 to 3; the
// row's message then names the bad columns, frequency first.
std::optional<Grades> gradesOf(const XlsxRow& row, int frequencyColumn, int severityColumn,
                               const QString& frequencyName, QStringList& errors)
{
    const auto inRange = [](int v) { return v >= 1 && v <= 3; };
    const int frequency = wholeNumber(cellText(row, frequencyColumn));
    const int severity = wholeNumber(cellText(row, severityColumn));
    QStringList bad;
    // Only a column that exists can be at fault. A blank cell in it reads as 0 and is rejected
    // too.
    if (frequencyColumn >= 0 && !inRange(frequency))
        bad << frequencyName;
    if (severityColumn >= 0 && !inRange(severity))
        bad << QStringLiteral("강도");
    if (!bad.isEmpty()) {
        // With both grades bad, a row numbered 7 gives "7행: 확률·강도 값이 1~3이 아님".
        errors << QStringLiteral("%1행: %2 값이 1~3이 아님").arg(row.number).arg(bad.join(QStringLiteral("·")));
        return std::nullopt;
    }
    // Only a missing column can still hold 0 here, and max lifts it to 1: no frequency column and
    // a severity of "3" give {1, 3}.
    return Grades{std::max(frequency, 1), std::max(severity, 1)};
}

const QString kNoDataRows = QStringLiteral("읽을 데이터 행이 없습니다.");

// An absent text becomes JSON null, so its key stays in the row map.
QJsonValue textOrNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

} // namespace

RaInitialParseResult RaExcelParser::parseInitial(const QByteArray& bytes, const std::optional<QString>& siteId)
{
    RaInitialParseResult result;
    const HeaderedSheet sheet = locateHeader(bytes);
    if (sheet.fatal) {
        result.error = sheet.fatal;
        return result;
    }
    const XlsxRow& h = sheet.header;
    const int workCol = findColumn(h, {QStringLiteral("대표공종"), QStringLiteral("공종")});
    const int subCol =
        findColumn(h, {QStringLiteral("세부작업"), QStringLiteral("단위작업"), QStringLiteral("작업활동")});
    // Never -1, because locateHeader chose this row for a cell that contains headerWord.
    const int hazardCol = findColumn(h, {headerWord});
    const int typeCol = findColumn(h, {QStringLiteral("재해형태"), QStringLiteral("재해")});
    const int frequencyCol = findColumn(h, {QStringLiteral("확률"), QStringLiteral("빈도")});
    const int severityCol = findColumn(h, {QStringLiteral("강도")});
    const int measureCol = findColumn(h, {QStringLiteral("개선대책"), QStringLiteral("개선"), QStringLiteral("대책")});
    const int ownerCol = findColumn(h, {QStringLiteral("담당자"), QStringLiteral("담당")});
    const int checkerCol = findColumn(h, {QStringLiteral("확인자"), QStringLiteral("확인")});

    for (const XlsxRow& row : sheet.dataRows) {
        const QString hazard = cellText(row, hazardCol);
        // Skipped without an error and before the grades are looked at, so blank lines in the
        // sheet are not reported.
        if (hazard.isEmpty())
            continue;
        const std::optional<Grades> grades =
            gradesOf(row, frequencyCol, severityCol, QStringLiteral("확률"), result.errors);
        if (!grades)
            continue;
        const std::optional<QString> accidentType = optionalText(row, typeCol);
        const std::optional<QString> measure = optionalText(row, measureCol);
        result.rows << QJsonObject{
            {QStringLiteral("rep_work"), textOrNull(optionalText(row, workCol))},
            {QStringLiteral("sub_work"), textOrNull(optionalText(row, subCol))},
            {QStringLiteral("hazard"), hazard},
            {QStringLiteral("accident_type"), textOrNull(accidentType)},
            {QStringLiteral("frequency"), grades->frequency},
            {QStringLiteral("severity"), grades->severity},
            {QStringLiteral("measure"), textOrNull(measure)},
            {QStringLiteral("owner"), textOrNull(optionalText(row, ownerCol))},
            {QStringLiteral("checker"), textOrNull(optionalText(row, checkerCol))},
        };
        // The library entry takes the hazard, accident type, grades and measure; the work names,
        // owner and checker stay in the row map only.
        RaLibraryItem entry;
        entry.siteId = siteId;
        entry.source = RaLibraryItem::sourceInitial;
        entry.hazard = hazard;
        entry.accidentType = accidentType;
        entry.frequency = grades->frequency;
        entry.severity = grades->severity;
        entry.measure = measure;
        result.libraryItems << entry;
    }
    // When rows were rejected, `errors` already explains the empty result and `error` stays unset.
    if (result.rows.isEmpty() && result.errors.isEmpty())
        result.error = kNoDataRows;
    return result;
}

RaExcelParseResult RaExcelParser::parseLibrary(const QByteArray& bytes)
{
    RaExcelParseResult result;
    const HeaderedSheet sheet = locateHeader(bytes);
    if (sheet.fatal) {
        result.error = sheet.fatal;
        return result;
    }
    const XlsxRow& h = sheet.header;
    const int hazardCol = findColumn(h, {headerWord});
    const int typeCol = findColumn(h, {QStringLiteral("재해형태"), QStringLiteral("재해")});
    // The same two aliases as in parseInitial; only the name shown in the row errors differs, "빈도"
    // here and "확률" there.
    const int frequencyCol = findColumn(h, {QStringLiteral("빈도"), QStringLiteral("확률")});
    const int severityCol = findColumn(h, {QStringLiteral("강도")});
    const int measureCol = findColumn(h, {QStringLiteral("개선대책"), QStringLiteral("개선"), QStringLiteral("대책")});

    for (const XlsxRow& row : sheet.dataRows) {
        const QString hazard = cellText(row, hazardCol);
        if (hazard.isEmpty())
            continue;
        const std::optional<Grades> grades =
            gradesOf(row, frequencyCol, severityCol, QStringLiteral("빈도"), result.errors);
        if (!grades)
            continue;
        // No site is set on these entries, since this import is not given one.
        RaLibraryItem entry;
        entry.source = RaLibraryItem::sourceExcel;
        entry.hazard = hazard;
        entry.accidentType = optionalText(row, typeCol);
        entry.frequency = grades->frequency;
        entry.severity = grades->severity;
        entry.measure = optionalText(row, measureCol);
        result.items << entry;
    }
    if (result.items.isEmpty() && result.errors.isEmpty())
        result.error = kNoDataRows;
    return result;
}

} // namespace veltaro
