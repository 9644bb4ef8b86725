/*
 * Lays out the daily check as a flowing A4 document: basic information, checked items, remarks and
 * approval. buildBytes works only from the log and items it is given, so callers must load the
 * items first. The helpers each return a node or append rows, and the document is rendered once at
 * the end. archiveEntry describes the same log for the archive, while fileName names it for a
 * file.
 */
#include "services/daily/daily_check_pdf.h"

#include "platform/pdf/pdf_document.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_rebuild.h"
#include "services/kit/form_pdf_cells.h"

namespace veltaro {

namespace {
using namespace pdf;
using namespace formpdf;

const QColor kTbmFill{0xFF, 0xF3, 0xE0};
const QColor kTbmName{0xB2, 0x6A, 0x00};
const QColor kTypedFill{0xFF, 0xFF, 0xFF};
const QColor kTypedName{0x0A, 0x52, 0x41};
const QColor kFaultyInk{0xA3, 0x2D, 0x2D};
const Edges kCellPadding = Edges::symmetric(5, 4);

// Missing text prints as an empty cell.
QString valueOf(const std::optional<QString>& value) { return value.value_or(QString()); }

// A section bar above its body, kept on one page.
Node group(const QString& heading, Node body) { return keepTogether(column({sectionBar(heading), std::move(body)})); }

// Each line call adds a row of two label and value pairs; a missing date leaves its cell blank.
Node basicInfo(const DailyCheckLog& log)
{
    Table t = gridTable({Col::fixed(80), Col::flex(1), Col::fixed(80), Col::flex(1)});
    const auto line = [&](const QString& l1, const QString& v1, const QString& l2, const QString& v2) {
        t.rows.append({{labelCell(l1), fittedCell(v1), labelCell(l2), fittedCell(v2)}});
    };
    line(QStringLiteral("현장명"), valueOf(log.siteName), QStringLiteral("점검일자"),
         log.checkDate ? log.checkDate->toString(QStringLiteral("yyyy-MM-dd")) : QString());
    line(QStringLiteral("점검시간"), valueOf(log.checkTime), QStringLiteral("날씨"), valueOf(log.weather));
    return table(std::move(t));
}

// Appends one row per item to the caller's table, and nothing at all for an empty group, so its
// name does not appear either.
void addGroup(Table& t, const QList<DailyCheckItem>& items, const QString& name, const QColor& fill,
              const QColor& nameInk)
{
    bool first = true;
    for (const DailyCheckItem& item : items) {
        const QString result = valueOf(item.result);
        // Only the first row shows the group name; the rest have an empty box with the same fill,
        // which keeps the category column in one colour without merged cells.
        const Node category =
            box(first ? fitText(name, {.size = 9, .bold = true, .color = nameInk, .align = Qt::AlignCenter}) : Node(),
                {.padding = Edges::all(4), .fill = fill});
        // The result turns red only when it equals DailyCheck::faulty exactly; any other text,
        // including an empty one, keeps the normal ink.
        t.rows.append(
            {{category, textCell(valueOf(item.label), {.size = 13, .color = valueInk, .align = Qt::AlignCenter}, 24),
              box(fitText(result, {.size = 8,
                                   .color = result == DailyCheck::faulty ? kFaultyInk : valueInk,
                                   .align = Qt::AlignCenter}),
                  {.padding = kCellPadding}),
              fittedCell(valueOf(item.note))},
             24});
        first = false;
    }
}

// TBM lines first, then every other line, each group named on its first row; the header
// starts every page the table continues on.
Node itemsTable(const QList<DailyCheckItem>& items)
{
    Table t = gridTable({Col::fixed(70), Col::flex(2.6), Col::fixed(52), Col::flex(2.0)}, 1);
    t.rows.append({{labelCell(QStringLiteral("분류")), labelCell(QStringLiteral("점검 항목")),
                    labelCell(QStringLiteral("결과")), labelCell(QStringLiteral("지적사항"))}});
    QList<DailyCheckItem> tbm;
    QList<DailyCheckItem> typed;
    // Splits the items in one pass, so each group keeps the order in which the items came.
    for (const DailyCheckItem& item : items)
        (item.isTbmLine() ? tbm : typed) << item;
    addGroup(t, tbm, DailyCheck::tbmCategory, kTbmFill, kTbmName);
    addGroup(t, typed, DailyCheck::typedCategory, kTypedFill, kTypedName);
    // A size of 1 means only the header was added. A blank row then keeps the table from ending at
    // its header.
    if (t.rows.size() == 1)
        t.rows.append({{fittedCell({}), fittedCell({}), fittedCell({}), fittedCell({})}});
    return table(std::move(t));
}

// Name and seal are filled in independently, so a row prints with either one missing.
Node approval(const DailyCheckLog& log)
{
    Table t = gridTable({Col::fixed(120), Col::flex(1), Col::fixed(180)});
    const auto line = [&](const QString& role, const std::optional<QString>& name, const std::optional<QString>& seal) {
        t.rows.append({{labelCell(role, 11, 40), fittedCell(valueOf(name), 12, 40), sealCell(seal)}});
    };
    line(QStringLiteral("안전관리자"), log.approverSafetyName, log.sealSafety);
    line(QStringLiteral("현장대리인"), log.approverManagerName, log.sealManager);
    return table(std::move(t));
}
} // namespace

QByteArray DailyCheckPdf::buildBytes(const DailyCheckLog& log, const QList<DailyCheckItem>& items)
{
    // Trimming first makes remarks of only spaces or line breaks count as empty, so 특이사항 없음 is
    // printed for them too.
    const QString remarks = valueOf(log.remarks).trimmed();
    // The short sections go through group, which keeps each on one page. The items table may span
    // pages, so it cannot be held together like that; its bar is only tied to what follows, so it
    // is not stranded at the foot of a page.
    const QList<Node> blocks{
        titleBlock(DailyCheck::title, 18, 4),
        gap(8),
        group(QStringLiteral("1. 기본 정보"), basicInfo(log)),
        gap(6),
        keepWithNext(sectionBar(QStringLiteral("2. 순회점검 항목"))),
        itemsTable(items),
        gap(6),
        group(QStringLiteral("3. 종합 특이사항"),
              fittedBox(remarks.isEmpty() ? QStringLiteral("특이사항 없음") : remarks, 38)),
        gap(6),
        group(QStringLiteral("결재"), approval(log)),
    };
    PdfDocument doc;
    doc.setTitle(DailyCheck::title);
    doc.addFlow(blocks, PageFormat::a4Portrait(pageMargin));
    return doc.toPdf();
}

// The day is worked out once and used for both title and workDate, so the two agree even when the
// log has no date. sourceDocId is log.id, so the log needs its id set before this call.
ArchiveEntry DailyCheckPdf::archiveEntry(const DailyCheckLog& log)
{
    const QDate day = rebuildDate(log.checkDate);
    return {.docType = DailyCheck::docType,
            .siteId = log.siteId.value_or(QString()),
            .siteName = log.siteName.value_or(QString()),
            .sourceDocId = log.id,
            .title = DocumentArchiveService::docTitle(day, DailyCheck::docType),
            .workDate = day};
}

// The numbers are not padded and the year is left out, so checks of the same day in different
// years get the same name.
QString DailyCheckPdf::fileName(const DailyCheckLog& log)
{
    const QString day = log.checkDate
                            ? QStringLiteral("%1월 %2일").arg(log.checkDate->month()).arg(log.checkDate->day())
                            : QStringLiteral("점검일지");
    return day + QLatin1Char(' ') + DailyCheck::title + QStringLiteral(".pdf");
}

} // namespace veltaro
