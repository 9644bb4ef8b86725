/*
 * Draws a work permit as an A4 portrait form and supplies its archive entry and file name. Small
 * helpers make single cells, one builder for each section sets them into tables, and buildBytes
 * lines the sections up as one flow that the PDF document breaks into pages. The signatures object
 * is read in two places: "approval" for the seats in the title block and "mgr" for the managers'
 * seals. Missing values print as blank cells, so the form keeps its shape for a permit that is
 * barely filled in.
 */
#include "services/workplan/work_permit_pdf.h"

#include "platform/clock/clock.h"
#include "services/workplan/work_permit_service.h"

#include "constants/kit/numbering.h"
#include "constants/workplan/work_permit_type.h"
#include "models/workplan/sign_record.h"
#include "platform/pdf/pdf_document.h"
#include "services/archive/archive_entry.h"
#include "services/kit/form_pdf_cells.h"

#include <algorithm>

namespace veltaro {

namespace {
using namespace pdf;
using formpdf::barFill;
using formpdf::gridBorder;
using formpdf::gridTable;
using formpdf::gridWidth;
using formpdf::inkColor;
using formpdf::labelFill;
using formpdf::lineColor;
using formpdf::sectionBar;
using formpdf::valueInk;

const QColor kSubtitle{0x5B, 0x6B, 0x7D};
// Shades the whole cell of a ticked kind, beside its tick box.
const QColor kTickedFill{0xFB, 0xF6, 0xE9};
constexpr double kMargin = 24;

// No date gives an empty string, so the date box is printed blank rather than left out.
QString dashedDate(const std::optional<QDate>& date)
{
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// ---- cells ----

struct CellLook {
    // Calls name these fields in designated initialisers, which must follow the order of
    // declaration. checkTable sets align, size and minHeight together, so moving one of them
    // breaks that call.
    bool filled = false;
    // A filled cell is printed bold whatever this says.
    bool bold = false;
    // Horizontal part only; cell adds the vertical centring itself.
    Qt::Alignment align = Qt::AlignHCenter;
    double size = 9;
    // A floor, not a fixed height: text that wraps onto more lines makes the cell taller.
    double minHeight = 22;
};

// A wrapping table cell; ink on the shade, near-black elsewhere.
Node cell(const QString& text, const CellLook& look = {})
{
    return box(
        pdf::text(text, {.size = look.size,
                         .bold = look.bold || look.filled,
                         .color = look.filled ? inkColor : valueInk,
                         .align = look.align | Qt::AlignVCenter}),
        {.padding = Edges::symmetric(5, 3), .fill = look.filled ? labelFill : QColor(), .minHeight = look.minHeight});
}

// A column header: one line, shrunk to its column when it is narrow.
Node header(const QString& text, double size = 9)
{
    return box(fitText(text, {.size = size, .bold = true, .color = inkColor, .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(5, 3), .fill = labelFill, .minHeight = 22});
}

// Label cell of the title block. Its minimum height is a parameter because the label beside the
// work kinds has to fill a 60-point row, while the others use 20.
Node titleLabel(const QString& text, double minHeight = 20)
{
    return box(fitText(text, {.size = 8, .bold = true, .color = inkColor, .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(4, 2), .fill = labelFill, .minHeight = minHeight});
}

// A seat's seal or signature, fitted within its scaled size; empty when there is none.
Node sealBox(const QJsonValue& record)
{
    // A seat without an entry gives an undefined value, which toObject turns into an empty object
    // before it is read.
    const SignRecord seal = SignRecord::fromMap(record.toObject());
    // Each side is clamped on its own. Scale 1 gives 44 by 34; scale 2 would give 88 by 68 and is
    // held to 76 by 38; scale 0.2 would give 8.8 by 6.8 and is raised to 18 by 14. The upper
    // height stays below the 40 of the box.
    const Node picture = seal.hasImage() ? image(seal.img, {.width = std::clamp(44 * seal.scale, 18.0, 76.0),
                                                            .height = std::clamp(34 * seal.scale, 14.0, 38.0)})
                                         : Node();
    // The height is fixed, so a seat without a picture takes the same room as a signed one.
    return box(picture, {.height = 40});
}

// ---- title block ----

Node titleStrip()
{
    // The two blanks at the end keep the title apart from the subtitle that follows on the same
    // line.
    const Node title =
        fitText(QStringLiteral("작 업 허 가 서  "),
                {.size = 18, .bold = true, .color = inkColor, .letterSpacing = 6, .align = Qt::AlignCenter});
    const Node subtitle =
        fitText(QStringLiteral("(Permit To Work)"), {.size = 10, .color = kSubtitle, .align = Qt::AlignCenter});
    // Both texts take their own width, so the pair is centred as one group.
    return box(row({autoItem(title), autoItem(subtitle)}, CrossAlign::center, MainAlign::center),
               {.padding = Edges::symmetric(0, 8), .border = gridBorder()});
}

Node kindLines(const QStringList& keys)
{
    const QStringList lines = WorkPermitType::titleLines(keys);
    // More kinds than the box's 60 points hold make it taller, so every permitted kind prints.
    return box(pdf::text(lines.join(QLatin1Char('\n')),
                         {.size = 8, .color = inkColor, .align = Qt::AlignLeft | Qt::AlignVCenter}),
               {.padding = Edges::symmetric(6, 3), .minHeight = 60});
}

Node dateBox(const std::optional<QDate>& date)
{
    return box(numberText(dashedDate(date), {.size = 8.5, .color = valueInk, .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(4, 2), .height = 20});
}

Node titleBlock(const WorkPermitLog& log, const QJsonObject& signatures)
{
    // The left table is given 230 in the row below, so the label's 60 leaves 170 for the value.
    Table left = gridTable({Col::fixed(60), Col::flex(1)});
    left.rows = {{{titleLabel(QStringLiteral("작업종류"), 60), kindLines(log.workTypes)}, 60},
                 {{titleLabel(QStringLiteral("허가일")), dateBox(log.permitDate)}, 20},
                 {{titleLabel(QStringLiteral("작성일")), dateBox(log.writeDate)}, 20}};

    // Without an "approval" object the three lookups find nothing, and the seats are still drawn.
    const QJsonObject approval = signatures.value(QStringLiteral("approval")).toObject();
    Table seats = gridTable({Col::flex(1), Col::flex(1), Col::flex(1)});
    seats.rows = {
        {{titleLabel(QStringLiteral("작성자")), titleLabel(QStringLiteral("현장대리인")),
          titleLabel(QStringLiteral("건설사업기술인(안전)"))},
         20},
        {{sealBox(approval.value(QStringLiteral("writer"))), sealBox(approval.value(QStringLiteral("manager"))),
          sealBox(approval.value(QStringLiteral("supervisor")))},
         40}};
    // The strip above already draws a border along this edge; a top line here would double it.
    seats.grid.top = {};
    const Node strip =
        box(fitText(QStringLiteral("결 재"), {.size = 9, .bold = true, .color = inkColor, .align = Qt::AlignCenter}),
            {.border = gridBorder(), .fill = barFill, .height = 18});
    // Aligned at the top, so a long list of work kinds makes the left side taller without moving
    // the seats.
    return column(
        {titleStrip(), row({fixedItem(table(left), 230), flexItem(column({strip, table(seats)}))}, CrossAlign::start)});
}

// ---- 1. overview ----

Node overviewLabel(const QString& text)
{
    return box(fitText(text, {.size = 9, .bold = true, .color = inkColor, .align = Qt::AlignCenter}),
               {.padding = Edges::symmetric(4, 3), .fill = labelFill, .minHeight = 22});
}

// A missing value still makes a cell of the minimum height, so the row does not collapse.
Node overviewValue(const std::optional<QString>& text, Qt::Alignment align)
{
    return box(pdf::text(text.value_or(QString()), {.size = 9, .color = valueInk, .align = align | Qt::AlignVCenter}),
               {.padding = Edges::symmetric(6, 3), .minHeight = 22});
}

Node overview(const WorkPermitLog& log)
{
    Table lines = gridTable({Col::fixed(80), Col::flex(1)});
    // Each label sits beside the field it prints, and the order here is the order on the form.
    const std::pair<QString, std::optional<QString>> rows[] = {{QStringLiteral("작업명"), log.workName},
                                                               {QStringLiteral("작업기간"), log.workPeriod},
                                                               {QStringLiteral("작업위치"), log.workLocation}};
    for (const auto& [label, value] : rows)
        lines.rows.append({{overviewLabel(label), overviewValue(value, Qt::AlignLeft)}, 22});
    // A table of its own, because this line needs four columns where the lines above need two. The
    // first column is 80 wide in both, so the labels line up.
    Table company = gridTable({Col::fixed(80), Col::flex(1), Col::fixed(56), Col::fixed(96)});
    // The last box stays blank for a headcount written by hand.
    company.rows = {{{overviewLabel(QStringLiteral("작업업체")), overviewValue(log.workCompany, Qt::AlignHCenter),
                      overviewLabel(QStringLiteral("인원")), overviewValue(std::nullopt, Qt::AlignHCenter)},
                     22}};
    // The table above closes with its own bottom line, so this one leaves out its top line.
    company.grid.top = {};
    return column({table(lines), table(company)});
}

// ---- 2. kind grid ----

Node tickBox(bool ticked)
{
    // The mark is white and shows only on the black fill given to a ticked box below; change the
    // two together.
    const Node mark =
        ticked ? fitText(QStringLiteral("V"), {.size = 7, .bold = true, .color = Qt::white, .align = Qt::AlignCenter})
               : Node();
    // Only the height is set here. The width of 9 comes from the fixed item in kindCell and makes
    // the box square.
    return box(mark,
               {.border = Border::all(0.8, valueInk), .fill = ticked ? QColor(Qt::black) : QColor(), .height = 9});
}

Node kindCell(int number, const WorkPermitType& kind, bool ticked)
{
    // The text is bold and in the heading ink only when ticked, so a permitted kind stands out by
    // more than its box.
    const Node label = pdf::text(
        circledNumber(number) + QLatin1Char(' ') + kind.label,
        {.size = 8, .bold = ticked, .color = ticked ? inkColor : valueInk, .align = Qt::AlignLeft | Qt::AlignVCenter});
    return box(row({fixedItem(tickBox(ticked), 9), fixedItem(gap(4), 4), flexItem(label)}, CrossAlign::center),
               {.padding = Edges::symmetric(5, 4), .fill = ticked ? kTickedFill : QColor(), .minHeight = 22});
}

Node kindGrid(const QStringList& keys)
{
    Table t = gridTable({Col::flex(1), Col::flex(1), Col::flex(1), Col::flex(1)});
    t.stretchCells = false;
    const QList<WorkPermitType>& kinds = WorkPermitType::all();
    // Takes the kinds four at a time. The inner loop also stops at the end of the list, so ten
    // kinds would give rows of 4, 4 and 2 cells.
    for (qsizetype i = 0; i < kinds.size(); i += 4) {
        TableRow r;
        // The printed number is the kind's position in the full list plus one, so reordering that
        // list renumbers the form. A key that matches no kind ticks nothing.
        for (qsizetype j = i; j < i + 4 && j < kinds.size(); ++j)
            r.cells.append(kindCell(int(j) + 1, kinds[j], keys.contains(kinds[j].key)));
        t.rows.append(r);
    }
    return table(t);
}

// ---- 3. managers ----

Node managerTable(QList<WorkPermitManager> managers, const QJsonObject& signatures)
{
    // The list is taken by value so the two default roles can be put in without touching the
    // caller's. They appear only when the list is empty; a list with a single manager prints just
    // that one row.
    if (managers.isEmpty()) {
        managers = {WorkPermitManager{.role = WorkPermitManager::supervisorRole},
                    WorkPermitManager{.role = WorkPermitManager::leaderRole}};
    }
    // Seals are found by each manager's own key, not by row position.
    const QJsonObject seals = signatures.value(QStringLiteral("mgr")).toObject();
    Table t = gridTable({Col::fixed(80), Col::flex(1), Col::fixed(80), Col::fixed(96)}, 1);
    t.rows.append({{header(QStringLiteral("구 분")), header(QStringLiteral("소속 / 직위")),
                    header(QStringLiteral("성 명")), header(QStringLiteral("서명 / 날인"))}});
    // The rows are 40 high to match the fixed height of the seal box in the last column.
    for (const WorkPermitManager& m : managers)
        t.rows.append({{cell(m.role.value_or(QString()), {.filled = true, .minHeight = 40}),
                        cell(m.deptTitle.value_or(QString()), {.minHeight = 40}),
                        cell(m.name.value_or(QString()), {.minHeight = 40}), sealBox(seals.value(m.sealKey()))},
                       40});
    return table(t);
}

// ---- 4. risks ----

Node riskTable(const QList<WorkPermitRisk>& risks)
{
    // The fixed columns take 146 together; the hazard and the measure share the rest equally, as
    // both have the same flex.
    Table t =
        gridTable({Col::fixed(26), Col::flex(5), Col::fixed(46), Col::flex(5), Col::fixed(40), Col::fixed(34)}, 1);
    t.rows.append({{header(QStringLiteral("번호"), 8), header(QStringLiteral("유해·위험요인")),
                    header(QStringLiteral("위험성수준"), 8), header(QStringLiteral("감소대책 (안전조치)")),
                    header(QStringLiteral("잔여위험"), 8), header(QStringLiteral("확인"))}});
    // At least three rows are printed: no risks give three blank rows, two risks give one blank
    // row, and five risks give five rows.
    const qsizetype count = std::max<qsizetype>(risks.size(), 3);
    for (qsizetype i = 0; i < count; ++i) {
        // The index is tested before the list is read, because the count may exceed its size. A
        // filler row still gets its number.
        const WorkPermitRisk risk = i < risks.size() ? risks[i] : WorkPermitRisk{};
        const CellLook look{.minHeight = 20};
        // The last cell is left blank whatever the risk holds.
        t.rows.append({{cell(QString::number(i + 1), look), cell(risk.hazard.value_or(QString()), look),
                        cell(risk.riskLevel.value_or(QString()), look), cell(risk.measure.value_or(QString()), look),
                        cell(risk.residual.value_or(QString()), look), cell(QString(), look)},
                       20});
    }
    return table(t);
}

// ---- 5. checks ----

QString answerText(const std::optional<bool>& done)
{
    // No answer is a state of its own: both boxes stay open, where false fills the second one.
    if (!done)
        return QStringLiteral("이행 □   미이행 □");
    return *done ? QStringLiteral("이행 ■   미이행 □") : QStringLiteral("이행 □   미이행 ■");
}

Node checkTable(const QList<WorkPermitCheck>& checks)
{
    Table t = gridTable({Col::fixed(28), Col::flex(1), Col::fixed(110), Col::fixed(80)}, 1);
    t.rows.append({{header(QStringLiteral("번호"), 8), header(QStringLiteral("확 인 항 목")),
                    header(QStringLiteral("확인 결과")), header(QStringLiteral("비 고"))}});
    // The rows follow this fixed list, not the stored checks. A check whose label is not in the
    // list is not printed, so rewording a label cuts it off from checks stored under the old
    // wording.
    const QStringList& labels = WorkPermitType::checkLabels();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Several checks of one label: the last one counts.
        const auto match = std::find_if(checks.crbegin(), checks.crend(),
                                        [&](const WorkPermitCheck& c) { return c.label == labels[i]; });
        // The search runs from the back, so its end means that no check has this label. A default
        // check then fills the row.
        const WorkPermitCheck check = match != checks.crend() ? *match : WorkPermitCheck{};
        t.rows.append({{cell(QString::number(i + 1), {.minHeight = 18}),
                        cell(labels[i], {.align = Qt::AlignLeft, .size = 8.5, .minHeight = 18}),
                        cell(answerText(check.done), {.size = 8.5, .minHeight = 18}),
                        cell(check.note.value_or(QString()), {.minHeight = 18})},
                       18});
    }
    return table(t);
}

// Ties a section's title to the block after it, so a page break cannot leave the title alone at
// the foot of a page. In the flow each band must therefore stand directly before its table.
Node band(const QString& title) { return keepWithNext(sectionBar(title)); }
} // namespace

QByteArray WorkPermitPdf::buildBytes(const WorkPermitLog& log, const QList<WorkPermitCheck>& checks,
                                     const QList<WorkPermitManager>& managers, const QList<WorkPermitRisk>& risks,
                                     const QJsonObject& signatures)
{
    // The order here is the order on paper. The section numbers are written into the titles, so
    // moving or adding a section means renumbering them by hand.
    const QList<Node> blocks{titleBlock(log, signatures),
                             gap(8),
                             band(QStringLiteral("1. 작업 개요")),
                             overview(log),
                             gap(8),
                             band(QStringLiteral("2. 허가 작업 구분")),
                             kindGrid(log.workTypes),
                             gap(8),
                             band(QStringLiteral("3. 관리감독자 및 작업자 현황")),
                             managerTable(managers, signatures),
                             gap(8),
                             band(QStringLiteral("4. 위험성평가")),
                             riskTable(risks),
                             gap(8),
                             band(QStringLiteral("5. 작업 전·중·후 안전조치 확인사항")),
                             checkTable(checks)};
    PdfDocument doc;
    doc.setTitle(QStringLiteral("작업허가서"));
    // Added as a flow rather than a fixed page, so long risk or manager lists run on to further
    // pages.
    doc.addFlow(blocks, PageFormat::a4Portrait(kMargin));
    return doc.toPdf();
}

ArchiveEntry WorkPermitPdf::archiveEntry(const WorkPermitLog& log)
{
    // A missing site id or name becomes an empty string, and a permit without a filing date is
    // filed under today.
    return {.docType = WorkPermitService::docType,
            .siteId = log.siteId.value_or(QString()),
            .siteName = log.siteName.value_or(QString()),
            .sourceDocId = log.id,
            .title = log.archiveTitle(),
            .workDate = log.filedDate().value_or(Clock::instance().today())};
}

QString WorkPermitPdf::fileName(const WorkPermitLog& log)
{
    // Month and day carry no leading zeros and no year: a permit dated 2024-03-05 gives "3월 5일
    // 작업허가서.pdf".
    const QString label = log.permitDate
                              ? QStringLiteral("%1월 %2일").arg(log.permitDate->month()).arg(log.permitDate->day())
                              : QStringLiteral("작업허가서");
    return label + QStringLiteral(" 작업허가서.pdf");
}

} // namespace veltaro
