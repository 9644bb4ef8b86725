/*
 * Lays finished status rows out as a PDF and writes it to disk. buildBytes stacks the title block,
 * the table and the notes into one flow on landscape A4, and saveToFile puts those bytes into the
 * downloads folder. The figures come ready from EduStatusRow, so this code decides only wording,
 * colour and arrangement. The headers, the column weights and the cells of a table row are three
 * separate lists matched by position, and have to change together.
 */
#include "services/edu/edu_status_pdf.h"

#include "platform/clock/clock.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/files/user_folders.h"
#include "platform/pdf/pdf_document.h"

#include <algorithm>

namespace veltaro {

namespace {
using namespace pdf;

const QColor kInk{0x12, 0x23, 0x3A};
const QColor kCellText{0x14, 0x14, 0x14};
const QColor kHeaderFill{0xC9, 0xD8, 0xEC};
const QColor kLine{0x8F, 0xA9, 0xC4};
const QColor kOwed{0xC7, 0x77, 0x00};
const QColor kMet{0x0C, 0x8A, 0x66};

// Colours the remaining time by the same standing that remainingText words, so text and colour
// cannot disagree.
QColor remainingColor(const EduStatusRow& row)
{
    switch (row.standing()) {
    case EduStatusRow::Standing::noLegalTime: return kCellText;
    case EduStatusRow::Standing::owed: return kOwed;
    case EduStatusRow::Standing::met: break;
    }
    return kMet;
}

Node headerCell(const QString& text)
{
    // The pdf:: prefix is needed because the parameter named text hides the function of that name.
    return box(pdf::text(text, {.size = 8.5, .bold = true, .color = kInk, .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(3, 5), .fill = kHeaderFill});
}

// Centred unless left is set; the longer texts such as kind, person and contents are set left.
Node cell(const QString& text, bool left, const QColor& color = kCellText)
{
    const Qt::Alignment align = (left ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    return box(pdf::text(text, {.size = 8, .color = color, .align = align}), {.padding = Edges::symmetric(3, 4)});
}

// Name and company share one column on two lines; without a company there is no empty second line.
QString person(const EduStatusRow& row)
{
    return row.company.isEmpty() ? row.name : row.name + QLatin1Char('\n') + row.company;
}

Node statusTable(const QList<EduStatusRow>& rows)
{
    Table t;
    // Adds one flexible column per weight, so the length of columnWeights fixes the number of
    // columns.
    for (double weight : EduStatusPdf::columnWeights())
        t.columns.append(Col::flex(weight));
    t.grid = Border::all(0.5, kLine);
    // Marks the first row as the header, which the table repeats on each page; the header row must
    // therefore be appended before the data rows.
    t.headerRows = 1;
    TableRow header;
    for (const QString& text : EduStatusPdf::headers())
        header.cells.append(headerCell(text));
    t.rows.append(header);
    for (const EduStatusRow& row : rows) {
        // The minutes that could be read are still shown: 120 known minutes plus an unreadable log
        // print "2시간 (시간 미상)". buildBytes explains the mark in a note.
        const QString completed = row.completedText() + (row.timeUnknown ? QStringLiteral(" (시간 미상)") : QString());
        // The cells follow the order of headers: kind, person, dates, site, contents, legal,
        // completed and remaining time.
        t.rows.append(
            {{cell(row.kindLabel, true), cell(person(row), true), cell(row.dates, false), cell(row.site, false),
              cell(row.contents.isEmpty() ? QStringLiteral("-") : row.contents, true), cell(row.legalLabel, false),
              cell(completed, false), cell(row.remainingText(), false, remainingColor(row))}});
    }
    return table(std::move(t));
}

Node titleBlock(const QDate& month, const QString& siteName)
{
    QList<Node> left{text(EduStatusPdf::title(month), {.size = 16, .bold = true, .color = kInk})};
    // The site line and its gap go in together, so a status without a site name leaves no blank
    // space under the title.
    if (!siteName.isEmpty()) {
        left.append(gap(2));
        left.append(text(QStringLiteral("현장: ") + siteName, {.size = 10}));
    }
    const QString printed =
        QStringLiteral("출력일: ") + Clock::instance().today().toString(QStringLiteral("yyyy-MM-dd"));
    // The title side takes the free width and pushes the print date to the right edge; both are
    // aligned at the bottom.
    return row(
        {flexItem(column(left)), autoItem(text(printed, {.size = 9, .align = Qt::AlignRight | Qt::AlignBottom}))},
        CrossAlign::end);
}
} // namespace

const QStringList& EduStatusPdf::headers()
{
    // Built once on first use, so the reference handed out stays valid for the rest of the
    // program.
    static const QStringList texts{
        QStringLiteral("교육종류"),       QStringLiteral("누가\n(근로자·업체)"), QStringLiteral("언제\n(교육일자)"),
        QStringLiteral("어디서\n(현장)"), QStringLiteral("무엇을\n(교육내용)"),  QStringLiteral("총\n교육시간"),
        QStringLiteral("이수\n교육시간"), QStringLiteral("남은\n교육시간"),
    };
    return texts;
}

const QList<double>& EduStatusPdf::columnWeights()
{
    // Shares of the table width: they add up to 12, so the contents column with 3 gets a quarter
    // and each column of 1 a twelfth.
    static const QList<double> weights{2, 2, 1, 1, 3, 1, 1, 1};
    return weights;
}

QString EduStatusPdf::title(const QDate& month)
{
    // The month has no leading zero here, unlike in fileName: March 2025 gives "3월" in the title
    // and "2025-03" in the file name.
    return QStringLiteral("%1년 %2월 교육현황").arg(month.year()).arg(month.month());
}

QString EduStatusPdf::fileName(const QDate& month)
{
    return month.toString(QStringLiteral("yyyy-MM")) + QStringLiteral(" 교육현황.pdf");
}

QByteArray EduStatusPdf::buildBytes(const QDate& month, const QList<EduStatusRow>& rows, const QString& siteName)
{
    QList<Node> blocks{titleBlock(month, siteName), gap(8), statusTable(rows)};
    // Without rows the table is only its header, so a sentence below it says that the month had no
    // education.
    if (rows.isEmpty()) {
        blocks.append(gap(12));
        blocks.append(text(QStringLiteral("해당 월 교육 실시 내역이 없습니다."), {.size = 10}));
    }
    blocks.append(gap(10));
    blocks.append(text(EduStatus::regularNote, {.size = 8}));
    // The note on unknown times is printed only when at least one row carries the mark it
    // explains.
    const bool unknown = std::any_of(rows.begin(), rows.end(), [](const EduStatusRow& r) { return r.timeUnknown; });
    if (unknown)
        blocks.append(text(EduStatus::unknownTimeNote, {.size = 8}));
    PdfDocument doc;
    doc.setTitle(title(month));
    doc.addFlow(blocks, PageFormat::a4Landscape(Edges::symmetric(24, 22)));
    return doc.toPdf();
}

QString EduStatusPdf::saveToFile(const QDate& month, const QList<EduStatusRow>& rows, const QString& siteName)
{
    // The bytes are built before the file is touched, so a failure in the layout leaves an earlier
    // file of the same month as it was.
    const QByteArray bytes = buildBytes(month, rows, siteName);
    const QString path = pathInsideFolder(UserFolders::currentDownloads(), fileName(month));
    writeFileReplacing(path, bytes);
    return path;
}

} // namespace veltaro
