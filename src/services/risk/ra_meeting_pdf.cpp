/*
 * Lays a risk assessment meeting log out as a PDF: first the form, which flows over as many A4
 * pages as it needs, then pages of two photos each. build puts both parts together, with formBody
 * arranging the tables that the small cell helpers fill. buildBytes turns the result into bytes,
 * and buildStored first loads the attendees and hazard rows by the log's id. Photos are loaded
 * inside build itself, so building a log with an id blocks on that read.
 */
#include "services/risk/ra_meeting_pdf.h"

#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/async/together.h"
#include "platform/clock/clock.h"
#include "platform/files/file_names.h"
#include "services/archive/archive_entry.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/risk/ra_meeting_service.h"

#include <QColor>

#include <algorithm>

namespace veltaro {

namespace {
using namespace pdf;

constexpr double kMargin = 28;
// One line width for the title, the headings and the tables, so blocks that touch look like a
// single grid.
constexpr double kGrid = 0.7;
const QColor kLine(0x8F, 0xA9, 0xC4);
const QColor kTitle(0x12, 0x23, 0x3A);
const QColor kLabelFill(0xDD, 0xE7, 0xF3);
const QColor kHeadingFill(0xC9, 0xD8, 0xEC);
const QColor kBody(20, 20, 20);
const QColor kBasis(97, 97, 97);
constexpr double kPhotoRule = 0.8;
const Edges kCellPadding = Edges::symmetric(5, 4);

QString orEmpty(const std::optional<QString>& value) { return value.value_or(QString()); }

Node titleBlock(const QString& title)
{
    return box(
        fitText(title, {.size = 17, .bold = true, .color = kTitle, .letterSpacing = 3, .align = Qt::AlignCenter}),
        {.padding = Edges::symmetric(0, 8), .border = Border::all(kGrid, kLine)});
}

Node heading(const QString& title)
{
    return box(text(title, {.size = 10, .bold = true, .color = kTitle}),
               {.padding = Edges::symmetric(9, 4), .border = Border::all(kGrid, kLine), .fill = kHeadingFill});
}

// Label and value cells keep one line, scaled down to the cell.
Node labelCell(const QString& label)
{
    return box(fitText(label, {.size = 9, .bold = true, .color = kTitle, .align = Qt::AlignCenter}),
               {.padding = kCellPadding, .fill = kLabelFill, .minHeight = 18});
}

Node valueCell(const QString& value)
{
    return box(fitText(value, {.size = 9, .color = kBody, .align = Qt::AlignCenter}),
               {.padding = kCellPadding, .minHeight = 18});
}

// Unlike valueCell, the text keeps its size and wraps, so a long entry makes the row taller.
// Hazards and measures pass a left alignment; the short fields stay centred.
Node bodyCell(const QString& value, Qt::Alignment align = Qt::AlignCenter)
{
    return box(text(value, {.size = 13, .color = kBody, .align = align}), {.padding = kCellPadding, .minHeight = 26});
}

// The minimum height leaves room on the sheet even when the log has no content or feedback.
Node wrapCell(const QString& value)
{
    return box(text(value, {.size = 10, .color = kBody}), {.padding = Edges::all(6), .minHeight = 60});
}

Node numberCell(int number)
{
    return box(fitText(QString::number(number), {.size = 9, .color = kBody, .align = Qt::AlignCenter}),
               {.padding = kCellPadding, .minHeight = 26});
}

// A missing signature and an empty one both give an empty node, and the cell keeps its height, so
// the row stays in place.
Node signatureCell(const std::optional<QString>& signature)
{
    const QString base64 = orEmpty(signature);
    return box(base64.isEmpty() ? Node() : imageBase64(base64, {.height = 22}),
               {.padding = Edges::symmetric(3, 2), .minHeight = 24});
}

Table gridTable(QList<Col> columns, int headerRows)
{
    Table t;
    t.columns = std::move(columns);
    t.grid = Border::all(kGrid, kLine);
    t.headerRows = headerRows;
    return t;
}

Node infoTable(const RaMeetingLog& log)
{
    // Three label and value pairs per row. The labels take 60 + 56 + 56 = 172, so in a width of
    // 472 each value gets 100.
    Table t = gridTable({Col::fixed(60), Col::flex(2), Col::fixed(56), Col::flex(2), Col::fixed(56), Col::flex(2)}, 0);
    t.rows.append({{labelCell(QStringLiteral("개최일자")), valueCell(RaMeetingPdf::fmt(log.meetDate)),
                    labelCell(QStringLiteral("공종")), valueCell(orEmpty(log.workType)),
                    labelCell(QStringLiteral("작성자")), valueCell(orEmpty(log.writer))}});
    t.rows.append({{labelCell(QStringLiteral("회의장소")), valueCell(orEmpty(log.place)),
                    labelCell(QStringLiteral("참석인원")), valueCell(orEmpty(log.attendeeCount)),
                    labelCell(QStringLiteral("회의시간")), valueCell(orEmpty(log.meetTime))}});
    return table(t);
}

Node hazardTable(const QList<RaMeetingRow>& rows)
{
    // The last argument is the number of header rows, so the column titles belong to the table and
    // not to a separate block.
    Table t = gridTable({Col::fixed(52), Col::flex(1.3), Col::flex(1.3), Col::fixed(52)}, 1);
    t.rows.append({{labelCell(QStringLiteral("구분")), labelCell(QStringLiteral("중점 위험요인")),
                    labelCell(QStringLiteral("개선대책")), labelCell(QStringLiteral("담당"))}});
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Pads a short list up to the minimum and never cuts a long one: if the minimum were 5, 3 rows
    // would give 5 lines and 8 rows would give 8.
    const qsizetype count = std::max<qsizetype>(RaMeetingPdf::minHazardRows, rows.size());
    for (qsizetype i = 0; i < count; ++i) {
        // Past the end, value(i) answers a default-constructed row instead of failing as at(i)
        // would; the padding lines rely on this.
        const RaMeetingRow row = rows.value(i);
        t.rows.append({{bodyCell(orEmpty(row.division)), bodyCell(orEmpty(row.hazard), left),
                        bodyCell(orEmpty(row.measure), left), bodyCell(orEmpty(row.owner))}});
    }
    return table(t);
}

Node contentTable(const RaMeetingLog& log)
{
    Table t = gridTable({Col::flex(1), Col::flex(1)}, 0);
    t.rows.append({{labelCell(QStringLiteral("회의 내용")), labelCell(QStringLiteral("지난 FEED-BACK"))}});
    t.rows.append({{wrapCell(orEmpty(log.content)), wrapCell(orEmpty(log.feedback))}});
    return table(t);
}

Node attendeeTable(const QList<RaMeetingAttendee>& attendees)
{
    Table t = gridTable({Col::fixed(34), Col::flex(1.4), Col::flex(1.0), Col::flex(1.4)}, 1);
    t.rows.append({{labelCell(QStringLiteral("No")), labelCell(QStringLiteral("공종명")),
                    labelCell(QStringLiteral("성명")), labelCell(QStringLiteral("서명"))}});
    const qsizetype count = std::max<qsizetype>(RaMeetingPdf::minAttendeeRows, attendees.size());
    for (qsizetype i = 0; i < count; ++i) {
        const RaMeetingAttendee attendee = attendees.value(i);
        // The number comes from the position and not from the attendee, so the padding lines are
        // numbered as well.
        t.rows.append({{numberCell(int(i + 1)), bodyCell(orEmpty(attendee.workType)), bodyCell(orEmpty(attendee.name)),
                        signatureCell(attendee.signature)}});
    }
    return table(t);
}

// One photo of the meeting in its frame, the caption centred on a ruled strip below it.
Node photoSlot(const PhotoSheetPdf::PhotoImg* photo)
{
    // A null photo still draws the frame and an empty caption strip, so a lone photo keeps its
    // half of the page instead of stretching over all of it.
    const Node picture = photo ? photo->picture : Node(emptyBox({}));
    const QString caption = photo ? captionLineForPrinting(photo->caption) : QString();
    // Only the top edge is ruled here, since the outer box draws the other three.
    const Node captionStrip = box(text(caption, {.size = 10, .align = Qt::AlignCenter}),
                                  {.padding = Edges::all(8), .border = {.top = {kPhotoRule, kLine}}, .minHeight = 34});
    // The picture takes the height that the caption strip leaves, so a caption of several lines
    // makes the picture area smaller.
    return box(column({expanded(box(picture, {.padding = Edges::all(8)})), captionStrip}),
               {.border = Border::all(kPhotoRule, kLine)});
}

Node photoPage(const PhotoSheetPdf::PhotoImg* first, const PhotoSheetPdf::PhotoImg* second)
{
    // Both slots are expanded alike and share the height left under the title.
    return column({titleBlock(RaMeetingPdf::photoTitle), gap(10), expanded(photoSlot(first)), gap(12),
                   expanded(photoSlot(second))});
}

QList<Node> formBody(const RaMeetingLog& log, const QList<RaMeetingRow>& rows,
                     const QList<RaMeetingAttendee>& attendees)
{
    const Node basis =
        box(text(QStringLiteral("근거: 산업안전보건법 제36조 · 주제: 당일 작업 위험요인 공유 및 개선대책 협의"),
                 {.size = 8.5, .color = kBasis, .align = Qt::AlignCenter}),
            {.padding = {.bottom = 4}});
    // The hazard and attendee tables can outgrow a page, so they stand as blocks of their own and
    // keepWithNext holds each heading to the start of its table. The two short sections are joined
    // with their headings in a column instead.
    return {
        titleBlock(RaMeetingPdf::formTitle),
        gap(4),
        basis,
        gap(8),
        column({heading(QStringLiteral("1. 회의 정보")), infoTable(log)}),
        gap(6),
        keepWithNext(heading(QStringLiteral("2. 위험요인 · 개선대책"))),
        hazardTable(rows),
        gap(6),
        column({heading(QStringLiteral("3. 회의 내용 · 지난 FEED-BACK")), contentTable(log)}),
        gap(6),
        keepWithNext(heading(QStringLiteral("4. 참석자"))),
        attendeeTable(attendees),
    };
}
} // namespace

QString RaMeetingPdf::fmt(const std::optional<QDate>& date)
{
    if (!date || !date->isValid())
        return {};
    // Month and day are padded to two digits, so 7 March 2024 prints as "2024-03-07".
    return QStringLiteral("%1-%2-%3")
        .arg(date->year())
        .arg(date->month(), 2, 10, QLatin1Char('0'))
        .arg(date->day(), 2, 10, QLatin1Char('0'));
}

QString RaMeetingPdf::dateLabel(const RaMeetingLog& log)
{
    if (!log.meetDate)
        return QStringLiteral("회의록");
    // Not padded, unlike fmt: 7 March gives "3월 7일", and fileName then makes "3월 7일 위험성평가 회의록.pdf"
    // of it.
    return QStringLiteral("%1월 %2일").arg(log.meetDate->month()).arg(log.meetDate->day());
}

QString RaMeetingPdf::fileName(const RaMeetingLog& log)
{
    return cleanFileName(dateLabel(log) + QStringLiteral(" 위험성평가 회의록.pdf"));
}

PdfDocument RaMeetingPdf::build(const RaMeetingLog& log, const QList<RaMeetingRow>& rows,
                                const QList<RaMeetingAttendee>& attendees)
{
    PdfDocument doc;
    doc.setTitle(RaMeetingService::docType);
    doc.addFlow(formBody(log, rows, attendees), PageFormat::a4Portrait(kMargin));
    // Photos are looked up by the log's id, so a log without one ends after the form.
    if (log.id.isEmpty())
        return doc;
    const QList<PhotoSheetPdf::PhotoImg> photos = PhotoSheetPdf::loadPhotos(PhotoOwnerType::meeting, log.id);
    // Steps by two: 5 photos give three pages, and on the last one i is 4, i + 1 is not below 5,
    // and the second slot gets nullptr. The list is not changed in the loop, so the pointers into
    // it hold.
    for (qsizetype i = 0; i < photos.size(); i += 2)
        doc.addPage(photoPage(&photos[i], i + 1 < photos.size() ? &photos[i + 1] : nullptr),
                    PageFormat::a4Portrait(kMargin));
    return doc;
}

QByteArray RaMeetingPdf::buildBytes(const RaMeetingLog& log, const QList<RaMeetingAttendee>& attendees,
                                    const QList<RaMeetingRow>& rows)
{
    // build takes the rows before the attendees, the reverse of this method's own order.
    return build(log, rows, attendees).toPdf();
}

ArchiveEntry RaMeetingPdf::archiveEntry(const RaMeetingLog& log)
{
    // A log without a site is filed with empty site fields, and one without a meeting date under
    // the day of the call. The document type also serves as the title.
    return {.docType = RaMeetingService::docType,
            .siteId = log.siteId.value_or(QString()),
            .siteName = log.siteName.value_or(QString()),
            .sourceDocId = log.id,
            .title = RaMeetingService::docType,
            .workDate = log.meetDate.value_or(Clock::instance().today())};
}

QByteArray RaMeetingPdf::buildStored(const RaMeetingLog& log)
{
    QList<RaMeetingAttendee> attendees;
    QList<RaMeetingRow> rows;
    // The two reads run side by side, and each lambda fills its own list, so they share no data
    // that is written. Both lists are captured by reference and used right after, which relies on
    // runTogether returning only once both reads are done.
    runTogether({[&] { attendees = RaMeetingService::listAttendees(log.id); },
                 [&] { rows = RaMeetingService::listRows(log.id); }});
    return buildBytes(log, attendees, rows);
}

} // namespace veltaro
