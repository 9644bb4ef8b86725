/*
 * Lays out a safety work log's JSON content as a printed form and hands it to the document
 * archive. buildBytes joins the section builders' results into one list of flow nodes, which
 * PdfDocument spreads over pages. archive passes that build as a callback together with the
 * metadata from archiveEntry. The builders share no state and only read the log, so the same log
 * gives the same layout wherever it is printed from.
 */
#include "services/daily/safety_work_log_pdf.h"

#include "platform/pdf/pdf_document.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/kit/form_pdf_cells.h"

namespace veltaro {

namespace {
using namespace pdf;
using namespace formpdf;
namespace C = WorkLogContent;

const QString kNone = QStringLiteral("해당 없음");
// Shared by basicInfo and notes so that their label columns line up down the page.
constexpr double kLabelWidth = 96;

// Trimming first lets the isEmpty checks below treat a value of spaces as blank.
QString trimmedText(const QJsonObject& object, const QString& key) { return C::text(object, key).trimmed(); }

// The value followed by its unit, or nothing for a blank value.
QString withUnit(const QString& value, const QString& unit) { return value.isEmpty() ? QString() : value + unit; }

// A section's bar stays with the first rows of its body.
void addSection(QList<Node>& blocks, const QString& heading, Node body, double spaceBefore = 6)
{
    // The order matters: keepWithNext ties the bar to the node that follows it, so nothing may
    // come between bar and body.
    blocks << gap(spaceBefore) << keepWithNext(sectionBar(heading)) << std::move(body);
}

// Each row holds two label and value pairs. A blank value leaves its cell empty but the label
// still prints, so the grid keeps its shape.
Node basicInfo(const SafetyWorkLog& log)
{
    const QJsonObject& c = log.content;
    Table t = gridTable({Col::fixed(kLabelWidth), Col::flex(1), Col::fixed(kLabelWidth), Col::flex(1)});
    const auto line = [&](const QString& l1, const QString& v1, const QString& l2, const QString& v2) {
        t.rows.append({{labelCell(l1), fittedCell(v1), labelCell(l2), fittedCell(v2)}});
    };
    line(QStringLiteral("현장명"), trimmedText(c, C::siteName), QStringLiteral("작성일자"),
         log.logDate.toString(QStringLiteral("yyyy-MM-dd")));
    // withUnit gets the trimmed value, so "12" prints as "12 명" and a count of spaces prints
    // nothing rather than a lone unit.
    line(QStringLiteral("날씨"), trimmedText(c, C::weather), QStringLiteral("직원 수"),
         withUnit(trimmedText(c, C::staffCount), QStringLiteral(" 명")));
    line(QStringLiteral("무재해 달성시간"), withUnit(trimmedText(c, C::accidentFreeHours), QStringLiteral(" H")),
         QStringLiteral("무재해 달성율"), withUnit(trimmedText(c, C::accidentFreeRate), QStringLiteral(" %")));
    return table(std::move(t));
}

// Entries whose name or count is not blank, as stored; one empty row when none is left.
Node pairTable(const QJsonObject& content, const QString& key, const QString& nameKey, const QString& nameHeader,
               const QString& countHeader)
{
    Table t = gridTable({Col::flex(1), Col::fixed(48)}, 1);
    t.rows.append({{labelCell(nameHeader), labelCell(countHeader)}});
    for (const QJsonObject& entry : C::objects(content, key)) {
        const QString name = C::text(entry, nameKey);
        const QString count = C::text(entry, QStringLiteral("count"));
        // One filled side is enough to keep a row: a blank name with count "3" prints, while a
        // blank name with a blank count is dropped.
        if (!name.trimmed().isEmpty() || !count.trimmed().isEmpty())
            t.rows.append({{fittedCell(name), fittedCell(count)}});
    }
    // A size of one means that only the header was added.
    if (t.rows.size() == 1)
        t.rows.append({{fittedCell({}), fittedCell({})}, 18});
    return table(std::move(t));
}

Node attendance(const QJsonObject& content)
{
    // Both tables flex equally around a fixed gap of 6. They align at the top because their row
    // counts usually differ.
    return row({flexItem(pairTable(content, C::workers, QStringLiteral("job"), QStringLiteral("업체"),
                                   QStringLiteral("인원"))),
                fixedItem(gap(6), 6),
                flexItem(pairTable(content, C::equipment, QStringLiteral("name"), QStringLiteral("장비명"),
                                   QStringLiteral("대수")))},
               CrossAlign::start);
}

Node mustCheckTable(const QJsonObject& content)
{
    Table t = gridTable({Col::fixed(34), Col::flex(1), Col::fixed(110)}, 1);
    t.rows.append(
        {{labelCell(QStringLiteral("No")), labelCell(QStringLiteral("점검 항목")), labelCell(QStringLiteral("결과"))}});
    // Numbers start at 1 and every check of the list is printed, including one without a result.
    int number = 0;
    for (const MustCheck& check : C::mustCheckList(content))
        t.rows.append({{fittedCell(QString::number(++number)), fittedCell(check.item), fittedCell(check.result)}});
    return table(std::move(t));
}

Node riskWorks(const QJsonObject& content)
{
    Table t = gridTable({Col::fixed(34), Col::flex(1)}, 1);
    t.rows.append({{labelCell(QStringLiteral("No")), labelCell(QStringLiteral("위험작업 내용"))}});
    // Entries are plain values here, not objects as in the worker and accident lists.
    for (const QJsonValue& entry : C::list(content, C::riskWorks)) {
        const QString work = C::text(entry);
        // The header already occupies one row, so the size before the append is the next number.
        // Blank entries leave no hole: "A", "", "B" print as 1 A and 2 B.
        if (!work.trimmed().isEmpty())
            t.rows.append({{fittedCell(QString::number(t.rows.size())), fittedCell(work)}});
    }
    // With no work left, the table and its header give way to a single box with the "none" text.
    return t.rows.size() == 1 ? fittedBox(kNone) : table(std::move(t));
}

Node accidents(const QJsonObject& content)
{
    Table t = gridTable({Col::flex(3), Col::fixed(50), Col::fixed(70), Col::flex(4)}, 1);
    t.rows.append({{labelCell(QStringLiteral("성명 / 소속")), labelCell(QStringLiteral("연령")),
                    labelCell(QStringLiteral("시간")), labelCell(QStringLiteral("내용"))}});
    for (const QJsonObject& entry : C::objects(content, C::accidents)) {
        const QString name = trimmedText(entry, QStringLiteral("name"));
        const QString affiliation = trimmedText(entry, QStringLiteral("affiliation"));
        const QString detail = C::text(entry, QStringLiteral("detail"));
        // Age and time do not count here: an entry holding only those is left out.
        if (name.isEmpty() && affiliation.isEmpty() && detail.trimmed().isEmpty())
            continue;
        // Dropping blank parts before the join avoids a stray separator: "A" and "B" give "A / B",
        // "A" alone gives "A".
        QStringList who{name, affiliation};
        who.removeAll(QString());
        t.rows.append({{fittedCell(who.join(QStringLiteral(" / "))), fittedCell(C::text(entry, QStringLiteral("age"))),
                        fittedCell(C::text(entry, QStringLiteral("time"))), fittedCell(detail)}});
    }
    return t.rows.size() == 1 ? fittedBox(kNone) : table(std::move(t));
}

Node notes(const QJsonObject& content)
{
    // Takes an already trimmed value, so text made of spaces also gets the fallback.
    const auto orElse = [](const QString& value, const QString& fallback) {
        return value.isEmpty() ? fallback : value;
    };
    Table t = gridTable({Col::fixed(kLabelWidth), Col::flex(1)});
    t.rows.append({{labelCell(QStringLiteral("특이사항")),
                    fittedCell(orElse(trimmedText(content, C::specialNotes), QStringLiteral("특이사항 없음")))}});
    t.rows.append(
        {{labelCell(QStringLiteral("건의 / 의견")), fittedCell(orElse(trimmedText(content, C::opinions), kNone))}});
    return table(std::move(t));
}

// Both roles get a row even when name and seal are blank, so the block keeps its two places for
// approval.
Node approval(const QJsonObject& content)
{
    Table t = gridTable({Col::fixed(120), Col::flex(1), Col::fixed(180)});
    // The larger text and height arguments are the same for label and name, which keeps the two
    // cells of a row matched.
    const auto line = [&](const QString& role, const QString& nameKey, const QString& sealKey) {
        t.rows.append({{labelCell(role, 11, 40), fittedCell(C::text(content, nameKey), 12, 40),
                        sealCell(C::text(content, sealKey))}});
    };
    line(QStringLiteral("안전관리자"), C::approvalSafetyName, C::approvalSafetySeal);
    line(QStringLiteral("현장대리인"), C::approvalManagerName, C::approvalManagerSeal);
    return table(std::move(t));
}
} // namespace

// The blocks are added in printing order, and the numbers are part of the heading texts, so moving
// a section means renumbering them by hand. Sections 7 and 8 share one bar and one table.
QByteArray SafetyWorkLogPdf::buildBytes(const SafetyWorkLog& log)
{
    const QJsonObject& c = log.content;
    QList<Node> blocks{titleBlock(QStringLiteral("안 전 업 무 일 지"), 20, 8)};
    addSection(blocks, QStringLiteral("1. 기본 정보"), basicInfo(log), 8);
    addSection(blocks, QStringLiteral("2. 출역 현황 (업체별 인원 · 투입 장비)"), attendance(c));
    addSection(blocks, QStringLiteral("3. 금일 필수 점검사항"), mustCheckTable(c));
    addSection(blocks, QStringLiteral("4. 위험작업 현황"), riskWorks(c));
    // Unlike sections 4 and 6, this one has no fallback text: blank actions print as an empty box.
    addSection(blocks, QStringLiteral("5. 점검 및 조치사항"), fittedBox(trimmedText(c, C::checkActions), 38));
    addSection(blocks, QStringLiteral("6. 사고 · 재해 기록"), accidents(c));
    addSection(blocks, QStringLiteral("7. 특이사항  ·  8. 건의 / 의견"), notes(c));
    // The bar and both approval rows go to the next page as one piece instead of being split at a
    // page end.
    blocks << gap(6) << keepTogether(column({sectionBar(QStringLiteral("결재")), approval(c)}));

    PdfDocument doc;
    doc.setTitle(SafetyWorkLog::docType);
    doc.addFlow(blocks, PageFormat::a4Portrait(pageMargin));
    return doc.toPdf();
}

// sourceDocId ties the archived document to its log row. A log without a site gives a blank
// siteId.
ArchiveEntry SafetyWorkLogPdf::archiveEntry(const SafetyWorkLog& log, const QString& siteName)
{
    return {.docType = SafetyWorkLog::docType,
            .siteId = log.siteId.value_or(QString()),
            .siteName = siteName,
            .sourceDocId = log.id,
            .title = DocumentArchiveService::docTitle(log.logDate, SafetyWorkLog::docType),
            .workDate = log.logDate};
}

void SafetyWorkLogPdf::archive(const SafetyWorkLog& log, const QString& siteName)
{
    // The build runs inside archiveNow, so a malformed list fails there and not in the caller. The
    // lambda holds the log by reference and must not outlive this call.
    archiveNow([&log] { return buildBytes(log); }, archiveEntry(log, siteName));
}

// Month and day are unpadded and the year is left out, so the same day of two years gives the same
// name.
QString SafetyWorkLogPdf::fileName(const QDate& day)
{
    return QStringLiteral("%1월 %2일 안전업무일지.pdf").arg(day.month()).arg(day.day());
}

} // namespace veltaro
