/*
 * Prints a safety council log as a form of four numbered sections followed by its photo pages, and
 * returns the PDF bytes. buildStored reads the extra rows and the attendees by log id and passes
 * them to buildBytes, which a caller that already holds the rows can use directly. The agenda
 * table takes its rows from the fixed councilAgenda() list, while the extra and attendee tables
 * grow with their lists from a least number of rows. The archive entry and the file name are made
 * without building the document.
 */
#include "services/tbm/safety_council_pdf.h"

#include "models/photosheet/photo_owner_type.h"
#include "platform/async/together.h"
#include "platform/clock/clock.h"

#include "constants/tbm/council_agenda.h"
#include "platform/pdf/pdf_document.h"
#include "services/archive/archive_entry.h"
#include "services/kit/form_pdf_cells.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/tbm/safety_council_service.h"

#include <algorithm>

namespace veltaro {

namespace {
using namespace pdf;
using namespace formpdf;

const QString kTitle = QStringLiteral("안 전 보 건 협 의 체 회 의 록");
const QString kBasis =
    QStringLiteral("근거: 산업안전보건법 제75조 · 시행규칙 제79조 · 매월 정기 개최 (도급인·관계수급인 협의)");
const QColor kBasisColor{0x6B, 0x72, 0x80};
// Size and spacing are used for the form's title and again for the title block of the photo pages;
// sharing them keeps the two alike.
constexpr double kTitleSize = 17;
constexpr double kTitleSpacing = 3;

// Wrapping body text of the council's tables.
Node body(const QString& text, double size, double minHeight, Qt::Alignment align, bool bold = false)
{
    // Vertical centring is added here, so callers pass the horizontal flag alone.
    return textCell(text, {.size = size, .bold = bold, .align = align | Qt::AlignVCenter}, minHeight);
}

Node meetingInfo(const SafetyCouncilLog& log)
{
    // Three pairs of label and value in a row: each row below must supply six cells. The value
    // columns have equal weights and so equal widths.
    Table t = gridTable({Col::fixed(60), Col::flex(2), Col::fixed(56), Col::flex(2), Col::fixed(56), Col::flex(2)});
    // An undated log prints an empty cell, while archiveEntry falls back to today.
    const QString date = log.meetDate ? log.meetDate->toString(QStringLiteral("yyyy-MM-dd")) : QString();
    t.rows = {
        {{labelCell(QStringLiteral("개최일자")), valueCell(date), labelCell(QStringLiteral("회의차수")),
          valueCell(shown(log.round)), labelCell(QStringLiteral("작성자")), valueCell(shown(log.writer))}},
        {{labelCell(QStringLiteral("회의장소")), valueCell(shown(log.place)), labelCell(QStringLiteral("참석인원")),
          valueCell(shown(log.attendeeCount)), labelCell(QStringLiteral("회의시간")), valueCell(shown(log.meetTime))}},
    };
    return keepTogether(column({sectionBar(QStringLiteral("1. 회의 정보")), table(std::move(t))}));
}

// The agenda decides how many rows are printed and in what order; the log adds just the decision
// and the note.
Node statutoryTable(const SafetyCouncilLog& log)
{
    Table t = gridTable({Col::fixed(34), Col::flex(1.5), Col::flex(1.9), Col::flex(1.9), Col::fixed(56)}, 1);
    t.rows.append({{labelCell(QStringLiteral("번호")), labelCell(QStringLiteral("협의 항목")),
                    labelCell(QStringLiteral("협의 내용")), labelCell(QStringLiteral("결정사항 / 조치사항")),
                    labelCell(QStringLiteral("비고"))}});
    const auto& agenda = councilAgenda();
    for (int i = 0; i < int(agenda.size()); ++i) {
        // Matched by agenda index alone. An index the log lacks gives a default entry, and entries
        // beyond the agenda are not printed. Reordering the agenda would therefore put saved
        // decisions beside other items.
        const CouncilStatutory entry = log.statutory.value(i);
        // The fixed agenda text is set at 10 to 11, smaller than the 13 of the decision and the
        // note. The same minimum height in all five cells keeps a row without entries as tall as
        // the others.
        t.rows.append(
            {{body(agenda[i].number, 11, 30, Qt::AlignHCenter), body(agenda[i].title, 10.5, 30, Qt::AlignLeft, true),
              body(agenda[i].matters, 10, 30, Qt::AlignLeft), body(entry.decision, 13, 30, Qt::AlignLeft),
              body(entry.note, 13, 30, Qt::AlignHCenter)}});
    }
    return table(std::move(t));
}

// Rows are numbered by place and blank ones are not dropped, so an empty row in the middle keeps
// its number.
Node extraTable(const QList<SafetyCouncilExtraRow>& rows)
{
    Table t = gridTable({Col::fixed(34), Col::flex(1.3), Col::flex(2.4), Col::fixed(56)}, 1);
    t.rows.append({{labelCell(QStringLiteral("번호")), labelCell(QStringLiteral("협의 항목")),
                    labelCell(QStringLiteral("협의 내용 / 결정사항")), labelCell(QStringLiteral("비고"))}});
    // The constant is a lower limit: a longer list prints in full, a shorter one is filled up.
    const int count = std::max<int>(SafetyCouncilPdf::extraRowsPrinted, int(rows.size()));
    for (int i = 0; i < count; ++i) {
        // value(i) gives a default row past the end, where plain indexing would be out of range.
        const SafetyCouncilExtraRow row = rows.value(i);
        t.rows.append(
            {{numberCell(QString::number(i + 1)), body(shown(row.item), 13, 26, Qt::AlignHCenter),
              body(shown(row.content), 13, 26, Qt::AlignLeft), body(shown(row.note), 13, 26, Qt::AlignHCenter)}});
    }
    return table(std::move(t));
}

// Blank attendees are not filtered out: a line without values still takes a number here, whereas
// the TBM form drops it.
Node attendeeTable(const QList<SafetyCouncilAttendee>& attendees)
{
    Table t = gridTable({Col::fixed(34), Col::flex(1.4), Col::flex(1.0), Col::flex(1.4)}, 1);
    t.rows.append({{labelCell(QStringLiteral("No")), labelCell(QStringLiteral("공종명(업체)")),
                    labelCell(QStringLiteral("성명")), labelCell(QStringLiteral("서명"))}});
    const int count = std::max<int>(SafetyCouncilPdf::attendeeRowsPrinted, int(attendees.size()));
    for (int i = 0; i < count; ++i) {
        // Past the end this is a default attendee, so the filler rows run through the same code as
        // real ones.
        const SafetyCouncilAttendee a = attendees.value(i);
        t.rows.append({{numberCell(QString::number(i + 1)), body(shown(a.workType), 13, 26, Qt::AlignHCenter),
                        body(shown(a.name), 13, 26, Qt::AlignHCenter), imageCell(a.signature)}});
    }
    return table(std::move(t));
}
} // namespace

// Takes the attendees before the extra rows, although the form prints them the other way round.
QByteArray SafetyCouncilPdf::buildBytes(const SafetyCouncilLog& log, const QList<SafetyCouncilAttendee>& attendees,
                                        const QList<SafetyCouncilExtraRow>& extraRows)
{
    PdfDocument doc;
    doc.setTitle(docType);
    // The nodes are placed in list order. keepWithNext on a section bar stops a page break between
    // the bar and its table.
    doc.addFlow(
        {
            titleBlock(kTitle, kTitleSize, kTitleSpacing),
            gap(4),
            text(kBasis, {.size = 8.5, .color = kBasisColor, .align = Qt::AlignCenter}),
            gap(8),
            meetingInfo(log),
            gap(6),
            keepWithNext(sectionBar(QStringLiteral("2. 안전보건협의체 협의사항"))),
            statutoryTable(log),
            gap(6),
            keepWithNext(sectionBar(QStringLiteral("3. 추가 협의사항"))),
            extraTable(extraRows),
            gap(6),
            // The attendee section moves whole to the next page rather than leave its last
            // rows alone there. Taller than a page, it splits as usual.
            keepTogether(column({keepWithNext(sectionBar(QStringLiteral("4. 참석자"))), attendeeTable(attendees)})),
        },
        PageFormat::a4Portrait(pageMargin));
    // Photos are stored under the log's id, so a log without one gets the form alone. Loading
    // blocks until the photos are there, and the pages come last because they are added after the
    // flow.
    if (!log.id.isEmpty())
        PhotoSheetPdf::addPhotoPages(doc, photoTitle, PhotoSheetPdf::loadPhotos(PhotoOwnerType::safetyCouncil, log.id),
                                     false,
                                     PhotoSheetPdf::PageStyle::formTitleBlock(kTitleSize, kTitleSpacing, lineColor));
    return doc.toPdf();
}

QByteArray SafetyCouncilPdf::buildStored(const SafetyCouncilLog& log)
{
    QList<SafetyCouncilExtraRow> extraRows;
    QList<SafetyCouncilAttendee> attendees;
    // Each lambda fills its own list, so the reads can run at once without a lock. Both have to be
    // done before buildBytes uses the lists. Errors are not caught here, so a failed read does not
    // yield a form with blank rows in its place.
    runTogether({[&] { extraRows = SafetyCouncilService::listExtraRows(log.id); },
                 [&] { attendees = SafetyCouncilService::listAttendees(log.id); }});
    return buildBytes(log, attendees, extraRows);
}

ArchiveEntry SafetyCouncilPdf::archiveEntry(const SafetyCouncilLog& log)
{
    // The title is the document type for each log, which leaves the work date and the site to tell
    // entries apart. The fields must stay in the order in which ArchiveEntry declares them.
    return {.docType = docType,
            .siteId = log.siteId.value_or(QString()),
            .siteName = log.siteName.value_or(QString()),
            .sourceDocId = log.id,
            .title = docType,
            .workDate = log.meetDate.value_or(Clock::instance().today())};
}

QString SafetyCouncilPdf::fileName(const std::optional<QDate>& meetDate)
{
    // Month and day are not padded: 5 March gives "3월 5일". Without a date a fixed word takes their
    // place and the clock is not asked, unlike in archiveEntry, so the name does not suggest a
    // meeting day.
    const QString label =
        meetDate ? QStringLiteral("%1월 %2일").arg(meetDate->month()).arg(meetDate->day()) : QStringLiteral("회의록");
    return label + QStringLiteral(" 안전보건협의체 회의록.pdf");
}

} // namespace veltaro
