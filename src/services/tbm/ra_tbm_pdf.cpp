/*
 * Lays out a TBM log as a form of five numbered sections, appends its photo pages and returns the
 * PDF bytes. The public builders differ in where their rows come from, but all end in build(),
 * which takes attendees as finished cells and so needs no knowledge of their source.
 * buildFromStore loads the child rows and the photo rows, then passes them to buildSaved, which
 * converts them to the editor's row types. An unset photo list makes build() load the photos by
 * log id, while an empty one means that there are none to print.
 */
#include "services/tbm/ra_tbm_pdf.h"

#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/async/together.h"
#include "platform/clock/clock.h"
#include "platform/pdf/pdf_document.h"
#include "services/archive/archive_entry.h"
#include "services/kit/form_pdf_cells.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/tbm/tbm_service.h"

namespace veltaro {

namespace {
using namespace pdf;
using namespace formpdf;

// Least number of rows in each table. Shorter lists are filled up with numbered blank rows and
// longer ones add rows, so no entry is cut off.
constexpr int kPairRows = 6;
constexpr int kPotentialRows = 3;
constexpr int kAttendeeRows = 8;

// The three finished cells of one attendee line.
struct AttCells {
    // Built by the callers, since the editor's rows and the stored rows use different rules for
    // blank lines.
    Node workType;
    Node name;
    Node signature;
};

// execTime is printed as passed; log.execTime is not read here, so a caller with a newer value can
// supply it.
Node basicInfo(const TbmLog& log, const QString& execTime)
{
    Table info = gridTable({Col::fixed(80), Col::flex(1), Col::fixed(80), Col::flex(1)});
    const QString date = log.tbmDate ? log.tbmDate->toString(QStringLiteral("yyyy-MM-dd")) : QString();
    info.rows = {
        {{labelCell(QStringLiteral("현장명")), valueCell(shown(log.siteName)), labelCell(QStringLiteral("TBM 일시")),
          valueCell(date)}},
        {{labelCell(QStringLiteral("작업업체")), valueCell(shown(log.workCompany)), labelCell(QStringLiteral("작업명")),
          valueCell(shown(log.workName))}},
        {{labelCell(QStringLiteral("TBM 실시장소")), valueCell(shown(log.location)),
          labelCell(QStringLiteral("TBM 실시시간")), valueCell(execTime)}},
        {{labelCell(QStringLiteral("TBM 리더")), valueCell(shown(log.leaderName)),
          labelCell(QStringLiteral("리더 서명")), imageCell(log.leaderSign)}},
        {{labelCell(QStringLiteral("근로자 대표")), valueCell(shown(log.workerRepName)),
          labelCell(QStringLiteral("대표 서명")), imageCell(log.workerRepSign)}},
    };
    // A table of its own because this row has one wide value cell, while the rows above need four
    // cells each. keepTogether then holds both tables and the section bar on one page.
    Table focus = gridTable({Col::fixed(80), Col::flex(1)});
    focus.rows = {{{labelCell(QStringLiteral("중점 위험요인")), valueCell(shown(log.focusHazard))}}};
    return keepTogether(column({sectionBar(QStringLiteral("1. 기본 정보")), table(info), table(focus)}));
}

// Pairs are numbered by their place in the list and blank ones are kept, unlike the potentials
// below.
Node pairsTable(const QList<TbmPair>& pairs)
{
    Table t = gridTable({Col::fixed(34), Col::flex(1.0), Col::flex(1.1)}, 1);
    t.rows.append({{labelCell(QStringLiteral("No")), labelCell(QStringLiteral("위험요인")),
                    labelCell(QStringLiteral("개선대책"))}});
    const int count = std::max<int>(kPairRows, int(pairs.size()));
    for (int i = 0; i < count; ++i) {
        // Circled numbers cover rows 1 to 6; with eight pairs the last two rows print plain "7"
        // and "8".
        const QString number = i < kPairRows ? circledNumber(i + 1) : QString::number(i + 1);
        // Past the end of the list a default pair fills the row: two pairs leave rows 3 to 6 as
        // filler.
        const TbmPair pair = i < pairs.size() ? pairs[i] : TbmPair{};
        t.rows.append({{numberCell(number), itemCell(shown(pair.cause)), itemCell(shown(pair.measure))}, 26});
    }
    return table(std::move(t));
}

Node potentialsTable(const QStringList& potentials)
{
    // Blank lines go before the numbering, so "a", " ", "b" print as rows 1 and 2 and row 3 is
    // filler. The text kept is not trimmed, only tested.
    QStringList kept;
    for (const QString& text : potentials)
        if (!text.trimmed().isEmpty())
            kept << text;
    Table t = gridTable({Col::fixed(34), Col::flex(1)}, 1);
    t.rows.append({{labelCell(QStringLiteral("No")), labelCell(QStringLiteral("잠재위험요소"))}});
    const int count = std::max<int>(kPotentialRows, int(kept.size()));
    // value(i) gives an empty string past the end, which makes the filler rows.
    for (int i = 0; i < count; ++i)
        t.rows.append({{numberCell(QString::number(i + 1)), itemCell(kept.value(i))}, 26});
    return table(std::move(t));
}

// Numbers follow the list as given, so callers must drop blank lines first or they would take up
// numbers.
Node attendeesTable(const QList<AttCells>& attendees)
{
    Table t = gridTable({Col::fixed(34), Col::flex(1.4), Col::flex(1.0), Col::flex(1.4)}, 1);
    t.rows.append({{labelCell(QStringLiteral("No")), labelCell(QStringLiteral("공종명")),
                    labelCell(QStringLiteral("성명")), labelCell(QStringLiteral("서명"))}});
    const int count = std::max<int>(kAttendeeRows, int(attendees.size()));
    for (int i = 0; i < count; ++i) {
        // Filler rows still supply all three cells, with no image for the signature, so that each
        // row matches the four columns.
        const AttCells cells =
            i < attendees.size() ? attendees[i] : AttCells{itemCell({}), itemCell({}), imageCell(std::nullopt)};
        t.rows.append({{numberCell(QString::number(i + 1)), cells.workType, cells.name, cells.signature}, 26});
    }
    return table(std::move(t));
}

Node noticeBlock(const std::optional<QString>& notice)
{
    // Trimmed before the test, so a notice of nothing but spaces gets the fallback text too.
    const QString trimmed = shown(notice).trimmed();
    return keepTogether(column({sectionBar(QStringLiteral("5. 특이사항 / 공지사항")),
                                singleCell(trimmed.isEmpty() ? QStringLiteral("특이사항 없음") : trimmed)}));
}

// The log's photos: the rows given, else those stored now.
using PhotoRows = std::optional<QList<PhotoSheetItem>>;

// Blocks while photos are fetched. The photo pages are added after the form's flow and so follow
// it in the document.
QByteArray build(const TbmLog& log, const QString& execTime, const QList<TbmPair>& pairs, const QStringList& potentials,
                 const QList<AttCells>& attendees, const PhotoRows& photoRows = {})
{
    PdfDocument doc;
    doc.setTitle(QStringLiteral("TBM 일지"));
    // keepWithNext ties a section bar to the table after it, so that a bar does not stand alone at
    // the foot of a page.
    doc.addFlow(
        {
            titleBlock(QStringLiteral("T B M 일 지"), 18, 4),
            gap(8),
            basicInfo(log, execTime),
            gap(6),
            keepWithNext(sectionBar(QStringLiteral("2. 위험요인 및 개선대책"))),
            pairsTable(pairs),
            gap(6),
            keepWithNext(sectionBar(QStringLiteral("3. 잠재위험요소 (중점위험 포함)"))),
            potentialsTable(potentials),
            gap(6),
            // The attendees and the notice end the form together: neither the notice nor the
            // last attendee rows start a page alone. Taller than a page, it splits as usual.
            keepTogether(column({keepWithNext(sectionBar(QStringLiteral("4. 참석자"))), attendeesTable(attendees),
                                 gap(6), noticeBlock(log.notice)})),
        },
        PageFormat::a4Portrait(pageMargin));
    // A log without an id has no stored photos to look up, so this part is skipped even when rows
    // are passed. With an id, given rows are downloaded as they are, an empty list included; only
    // nullopt starts a query here.
    if (!log.id.isEmpty())
        PhotoSheetPdf::addPhotoPages(doc, RaTbmPdf::photoTitle,
                                     photoRows ? PhotoSheetPdf::downloadPhotos(*photoRows)
                                               : PhotoSheetPdf::loadPhotos(PhotoOwnerType::tbm, log.id),
                                     false, PhotoSheetPdf::PageStyle::formTitleBlock(18, 4, lineColor));
    return doc.toPdf();
}
} // namespace

bool TbmHandAttendee::isEmpty() const
{
    // Unset and empty count the same. One filled field is enough to keep the line, so a signature
    // without a name is still printed.
    return (!signature || signature->isEmpty()) && (!workType || workType->isEmpty()) && (!name || name->isEmpty());
}

TbmHandAttendee TbmHandAttendee::from(const TbmAttendee& attendee)
{
    return {attendee.signature, attendee.workType, attendee.name};
}

// Missing content becomes an empty string, which potentialsTable drops later.
TbmPotRow TbmPotRow::from(const TbmPotential& potential) { return {potential.content.value_or(QString())}; }

namespace {
// Shared by the editor's path and the saved path, so both drop the same attendee lines. Blank
// potentials are passed on, since potentialsTable filters them.
QByteArray buildWithHand(const TbmLog& log, const QList<TbmHandAttendee>& attendees, const QString& execTime,
                         const QList<TbmPair>& pairs, const QList<TbmPotRow>& potentials, const PhotoRows& photos)
{
    QStringList texts;
    for (const TbmPotRow& row : potentials)
        texts << row.content;
    QList<AttCells> cells;
    for (const TbmHandAttendee& a : attendees)
        if (!a.isEmpty())
            cells.append({itemCell(shownOrBlank(a.workType)), itemCell(shownOrBlank(a.name)), imageCell(a.signature)});
    return build(log, execTime, pairs, texts, cells, photos);
}
} // namespace

QByteArray RaTbmPdf::buildBytesWithHand(const TbmLog& log, const QList<TbmHandAttendee>& attendees,
                                        const QString& execTime, const QList<TbmPair>& pairs,
                                        const QList<TbmPotRow>& potentials)
{
    // nullopt makes build() read the log's photos now, as the editor passes no photo rows.
    return buildWithHand(log, attendees, execTime, pairs, potentials, std::nullopt);
}

QByteArray RaTbmPdf::buildBytes(const TbmLog& log, const QList<TbmAttendee>& attendees, const QList<TbmPair>& pairs,
                                const QList<TbmPotential>& potentials)
{
    QStringList texts;
    for (const TbmPotential& potential : potentials)
        texts << potential.content.value_or(QString());
    QList<AttCells> cells;
    for (const TbmAttendee& a : attendees) {
        // Trims the texts, which TbmHandAttendee::isEmpty does not: a line with only a space as
        // its name is dropped here but printed by buildWithHand.
        const bool blank = shown(a.workType).trimmed().isEmpty() && shown(a.name).trimmed().isEmpty()
                           && (!a.signature || a.signature->isEmpty());
        if (!blank)
            cells.append({itemCell(shown(a.workType)), itemCell(shown(a.name)), imageCell(a.signature)});
    }
    // No photo rows are passed, so build() loads them by log id.
    return build(log, log.execTime.value_or(QString()), pairs, texts, cells);
}

QByteArray RaTbmPdf::buildFromStore(const TbmLog& log)
{
    TbmChildren children;
    PhotoRows photos;
    // The two reads fill separate variables and need no lock. Both must have finished before the
    // return below, as the lambdas hold references to these locals.
    runTogether({[&] { children = TbmService::children(log.id); },
                 [&] {
                     try {
                         // Errors are caught for the photos alone; a failure to read the children
                         // is not caught here, so no form is printed with its rows missing.
                         photos = PhotoSheetService::list(PhotoOwnerType::tbm, log.id);
                     } catch (...) {
                         photos = QList<PhotoSheetItem>(); // printed without photos, as a failed list always was
                     }
                 }});
    return buildSaved(log, children, photos);
}

// Goes through the editor's row types so that a saved log gets the same blank-line rule and cells
// as buildBytesWithHand.
QByteArray RaTbmPdf::buildSaved(const TbmLog& log, const TbmChildren& children,
                                const std::optional<QList<PhotoSheetItem>>& photos)
{
    QList<TbmPotRow> potentials;
    for (const TbmPotential& potential : children.potentials)
        potentials.append(TbmPotRow::from(potential));
    QList<TbmHandAttendee> attendees;
    for (const TbmAttendee& attendee : children.attendees)
        attendees.append(TbmHandAttendee::from(attendee));
    return buildWithHand(log, attendees, log.execTime.value_or(QString()), children.pairs, potentials, photos);
}

ArchiveEntry RaTbmPdf::archiveEntry(const TbmLog& log)
{
    // Trimmed first, so a work name of only spaces also falls back to the document type.
    const QString title = log.workName.value_or(QString()).trimmed();
    // Designated initializers must follow the order in which ArchiveEntry declares its fields. A
    // missing site id or name is stored as an empty string.
    return {.docType = TbmService::docType,
            .siteId = log.siteId.value_or(QString()),
            .siteName = log.siteName.value_or(QString()),
            .sourceDocId = log.id,
            .title = title.isEmpty() ? TbmService::docType : title,
            .workDate = log.tbmDate.value_or(Clock::instance().today())};
}

QString RaTbmPdf::fileName(const std::optional<QDate>& tbmDate)
{
    // Today is read once, so month and day belong to the same date even around midnight.
    const QDate date = tbmDate.value_or(Clock::instance().today());
    // Width 2, base 10 and "0" as fill: month 3 becomes "03", while 12 stays as it is.
    return QStringLiteral("%1월 %2일 TBM일지.pdf")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace veltaro
