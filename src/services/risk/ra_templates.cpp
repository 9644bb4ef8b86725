/*
 * Builds the two example workbooks handed out for uploads: each class supplies its own headings
 * and example texts, and twoRowSheet turns them into the bytes of a one-sheet xlsx file.
 */
#include "services/risk/ra_templates.h"

#include "platform/xlsx/xlsx_writer.h"

#include <QStringList>

namespace veltaro {

namespace {
// A header row in bold and one example row; frequency and severity examples stay text.
QByteArray twoRowSheet(const QStringList& headers, const QStringList& example)
{
    // Only the heading cells set the bold flag; the example cells below leave it at its default.
    // Cells are written in list order, so a heading and its example belong at the same position in
    // the two lists.
    QList<XlsxWriteCell> headerRow;
    for (const QString& text : headers)
        headerRow << XlsxWriteCell{text, true};
    QList<XlsxWriteCell> exampleRow;
    for (const QString& text : example)
        exampleRow << XlsxWriteCell{text};
    return XlsxWriter::write({XlsxWriteSheet{{}, {headerRow, exampleRow}}});
}
} // namespace

QByteArray RaLibraryTemplate::buildBytes()
{
    return twoRowSheet({QStringLiteral("위험요인"), QStringLiteral("재해형태"), QStringLiteral("빈도"),
                        QStringLiteral("강도"), QStringLiteral("개선대책")},
                       {QStringLiteral("고소작업 중 떨어짐"), QStringLiteral("떨어짐"), QStringLiteral("2"),
                        QStringLiteral("3"), QStringLiteral("안전대 체결, 안전난간 설치")});
}

QByteArray RaInitialTemplate::buildBytes()
{
    // The last two example cells are empty strings rather than left out, so both rows hold nine
    // cells.
    return twoRowSheet({QStringLiteral("대표공종"), QStringLiteral("세부작업"), QStringLiteral("위험요인"),
                        QStringLiteral("재해형태"), QStringLiteral("사고발생확률"), QStringLiteral("재해강도"),
                        QStringLiteral("개선대책"), QStringLiteral("담당자"), QStringLiteral("확인자")},
                       {QStringLiteral("가설공사"), QStringLiteral("비계 설치"), QStringLiteral("고소작업 중 떨어짐"),
                        QStringLiteral("떨어짐"), QStringLiteral("2"), QStringLiteral("3"),
                        QStringLiteral("안전대 체결·안전난간 설치"), QString(), QString()});
}

} // namespace veltaro
