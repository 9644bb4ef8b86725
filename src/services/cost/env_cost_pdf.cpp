/*
 * Turns one environmental cost statement into PDF bytes: a single usage page with a table of
 * figures per leaf, then a flowing detail table of the spending lines, then evidence files and
 * photos. Both tables walk envRows(), where a row is a numbered leaf, the 계 total or a heading,
 * and each kind is drawn differently. The public entry points end in the private build, which
 * hands assemble one callback per section. Lines, proofs and photos arrive together as Contents,
 * either passed in or read by id beforehand.
 */
#include "services/cost/env_cost_pdf.h"

#include "models/cost/cost_money.h"
#include "services/cost/cost_attachment_services.h"
#include "services/cost/cost_pdf_kit.h"
#include "services/cost/cost_statement_services.h"

namespace veltaro {

namespace {
using namespace pdf;
using namespace costpdf;
using costmoney::wonOrBlank;

// Printed in small grey type under the title of the usage page.
const QString kLegalBasis = QStringLiteral("「건설기술진흥법」 제66조 제3항 및 같은 법 시행규칙 제61조의 3항");
const TextStyle kCentred{.size = bodySize, .align = Qt::AlignCenter};

// Levels 3 and deeper get a default, invalid QColor instead of a shade.
QColor rowShade(const EnvRow& row) { return row.level == 1 ? grey : row.level == 2 ? lightGrey : QColor(); }

// A row's label on one line scaled to fit, indented 12 pt per level below the first.
Node labelCell(const EnvRow& row, bool indent, double minHeight, bool centre = false)
{
    // Level 1 starts at 6 pt and level 3 at 6 + 12 * 2 = 30 pt; with indent off, every level
    // starts at 6.
    const double left = 6 + (indent ? 12 * (row.level - 1) : 0);
    // Levels 1 and 2 are bold, and level 4 alone drops from size 11 to bodySize, so the hierarchy
    // shows even where the indent is off.
    const TextStyle style{.size = row.level == 4 ? bodySize : 11,
                          .bold = row.level <= 2,
                          .align = (centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter};
    return box(fitText(row.label, style), {.padding = {left, 4, 6, 4}, .fill = rowShade(row), .minHeight = minHeight});
}

// Draws previous, current and cumulative amounts for every row of envRows(). Only leaves have
// stored figures; the cumulative column and the whole 계 row are worked out here.
Node leafTable(const EnvironmentalCost& s)
{
    Table t = gridTable({Col::flex(3.2), Col::flex(1.6), Col::flex(1.6), Col::flex(1.6)});
    // This table sits on one fixed page and cannot continue on a second, unlike the one in
    // addDetail, which flows and leaves this flag unset.
    t.dropRowsThatDoNotFit = true;
    t.headerRows = 1;
    QList<Node> header;
    for (const char* name : {"항목", "전회까지", "금회", "누계"})
        header.append(captionCell(QString::fromUtf8(name), labelStyle, paleGrey, 26));
    t.rows.append({header, 26});
    for (const EnvRow& row : envRows()) {
        // The total row is known by its label alone, here and in addDetail. If envRows() spelled
        // it differently, both places would treat it as a shaded heading and the sums would
        // vanish.
        const bool total = row.label == QStringLiteral("계");
        if (row.leaf) {
            // The statement is asked for two figures per leaf and 누계 is their sum: 300 before and
            // 50 this time print as 350.
            const double prev = s.leafPrev(*row.leaf), month = s.leafMonth(*row.leaf);
            t.rows.append({{labelCell(row, true, 30), figureCell(wonOrBlank(prev), kCentred),
                            figureCell(wonOrBlank(month), kCentred), figureCell(wonOrBlank(prev + month), kCentred)},
                           30});
        } else if (total) {
            // Adds up the leaves listed in row.children, so a new leaf counts towards the total
            // only once it is listed there. Leaves of 100 and 50 before, 30 and 20 now, give 150,
            // 50 and 200.
            double prev = 0, month = 0;
            for (int leaf : row.children) {
                prev += s.leafPrev(leaf);
                month += s.leafMonth(leaf);
            }
            const TextStyle bold{.size = bodySize, .bold = true, .align = Qt::AlignCenter};
            t.rows.append(
                {{labelCell(row, false, 30, true), figureCell(wonOrBlank(prev), bold, grey),
                  figureCell(wonOrBlank(month), bold, grey), figureCell(wonOrBlank(prev + month), bold, grey)},
                 30});
        } else {
            // A heading has no amounts of its own, so its three figure cells are only shaded.
            const Node shade = cell({}, kCentred, row.level == 1 ? grey : lightGrey);
            t.rows.append({{labelCell(row, true, 30), shade, shade, shade}, 30});
        }
    }
    return table(std::move(t));
}

// A single signer, the reviewer, with name and seal side by side; the cells and the row share the
// height 42.
Node signTable(const EnvironmentalCost& s)
{
    Table t = gridTable({Col::fixed(140), Col::flex(1), Col::fixed(90)});
    t.rows = {
        {{cell(QStringLiteral("안전보건관리책임자"), labelStyle, lightGrey, 42),
          cell(shown(s.reviewer), {.size = 11, .bold = true, .align = Qt::AlignCenter}), sealCell(s.sealReviewer, 42)},
         42}};
    return table(std::move(t));
}

// The leaf table is the only flexible block, so it is the part that gives way between the fixed
// heading and the signature row.
Node usagePage(const EnvironmentalCost& s)
{
    return column(
        {title(costmoney::titleYearMonth(s.yearMonth) + QStringLiteral(" 환경관리비 사용내역서")), gap(4),
         fitText(kLegalBasis, {.size = 8.5, .color = QColor(97, 97, 97), .align = Qt::AlignHCenter | Qt::AlignTop}),
         gap(10), infoTable(s, 24), gap(10), flexible(leafTable(s)), gap(10), signTable(s)});
}

// Detail rows of one leaf: its lines in the given order, then a 소계 row. A leaf without lines
// yields a single 내역 없음 row and no subtotal.
QList<TableRow> leafRows(const EnvRow& row, const QList<EnvCostItem>& lines)
{
    if (lines.isEmpty())
        return {{{labelCell(row, false, 28), cell({}, kCentred), cell(QStringLiteral("내역 없음"), kCentred)}, 28}};
    QList<TableRow> rows;
    double subtotal = 0;
    for (const EnvCostItem& line : lines) {
        // Sums the same amount() that the row prints, so the subtotal follows the lines and not
        // the leaf figures of the usage page.
        subtotal += line.amount();
        // rows is still empty while the first line is being built, which puts the label on that
        // line only. A missing or zero quantity prints blank, so the optional is dereferenced only
        // when it holds a value.
        rows.append(
            {{rows.isEmpty() ? labelCell(row, false, 28) : cell({}, kCentred),
              figureCell(shortDay(line.usedDate), kCentred), cell(shown(line.description), kCentred),
              figureCell(wonOrBlank(line.unitPrice), kCentred),
              figureCell(line.quantity.value_or(0) == 0 ? QString() : costmoney::plainNumber(*line.quantity), kCentred),
              figureCell(wonOrBlank(line.amount()), kCentred), cell(shown(line.note), kCentred)},
             28});
    }
    const Node shade = cell({}, kCentred, paleGrey);
    const TextStyle bold{.size = bodySize, .bold = true, .align = Qt::AlignCenter};
    rows.append({{cell({}, kCentred), shade, cell(QStringLiteral("소계"), bold, paleGrey), shade, shade,
                  figureCell(wonOrBlank(subtotal), bold, paleGrey), shade},
                 28});
    return rows;
}

// One flowing table: a statement with more lines than a page holds goes on over further
// pages, whole rows moving, rather than losing the rows that do not fit.
void addDetail(PdfDocument& doc, const QList<EnvCostItem>& lines)
{
    Table t = gridTable(
        {Col::flex(2.6), Col::fixed(48), Col::flex(3), Col::flex(1.4), Col::fixed(36), Col::flex(1.6), Col::flex(1.4)});
    t.headerRows = 1;
    QList<Node> header;
    for (const char* name : {"항목", "사용일자", "사용내역", "단가", "수량", "금액", "비고"})
        header.append(captionCell(QString::fromUtf8(name), labelStyle, paleGrey, 26));
    t.rows.append({header, 26});
    for (const EnvRow& row : envRows()) {
        // The detail closes each leaf with its own subtotal and has no grand total, so the 계 row
        // is passed over before the heading test could shade it.
        if (row.label == QStringLiteral("계"))
            continue;
        if (!row.leaf) {
            const Node shade = cell({}, kCentred, row.level == 1 ? grey : lightGrey);
            t.rows.append({{labelCell(row, false, 28), shade, shade, shade, shade, shade, shade}, 28});
            continue;
        }
        // Filtering once per leaf groups the lines in envRows() order and keeps their incoming
        // order within a leaf. A line whose leafNo matches no leaf row is not printed.
        QList<EnvCostItem> ofLeaf;
        for (const EnvCostItem& line : lines)
            if (line.leafNo == *row.leaf)
                ofLeaf.append(line);
        t.rows += leafRows(row, ofLeaf);
    }
    doc.addFlow({title(QStringLiteral("환경관리비 세부내역서")), gap(12), table(std::move(t))},
                PageFormat::a4Portrait(margin));
}
} // namespace

// Binds the shared reader to the environmental line type and its three services; the result is
// what the private build prints.
EnvCostPdf::Contents EnvCostPdf::readContents(const QString& id)
{
    return costpdf::readStatementContents<EnvCostItem, EnvironmentalCostService, EnvCostProofService,
                                          EnvCostPhotoService>(id);
}

// Without an id nothing is read and every leaf of the detail prints as empty. With one, all
// contents are read whatever sections asks for.
QByteArray EnvCostPdf::build(const EnvironmentalCost& statement, const std::optional<QString>& id,
                             const QSet<int>& sections)
{
    return build(statement, id ? readContents(*id) : Contents{}, sections);
}

QByteArray EnvCostPdf::buildBytes(const EnvironmentalCost& statement, const Contents& contents)
{
    return build(statement, contents, allSections);
}

// The callbacks capture the parameters and local references, so they are valid only during this
// assemble call. proofs and photos return by value, which for a QList shares the data already
// read.
QByteArray EnvCostPdf::build(const EnvironmentalCost& statement, const Contents& contents, const QSet<int>& sections)
{
    const QList<EnvCostItem>& items = contents.items;
    const QList<CostProof>& proofs = contents.proofs;
    const QList<CostPhoto>& photos = contents.photos;
    return assemble(
        {.photoTitle = QStringLiteral("환경관리비 사진대지"),
         .usage = [&](PdfDocument& doc) { doc.addPage(usagePage(statement), PageFormat::a4Portrait(margin)); },
         .detail = [&](PdfDocument& doc) { addDetail(doc, items); },
         .proofs = [&] { return proofs; },
         .photos = [&] { return photos; }},
        sections);
}

QByteArray EnvCostPdf::buildBytes(const EnvironmentalCost& statement, const std::optional<QString>& id)
{
    return build(statement, id, allSections);
}

// The PDF is complete before saveToDownloads is entered, so an exception while building means no
// file is written.
QString EnvCostPdf::saveToFile(const EnvironmentalCost& statement, const std::optional<QString>& id,
                               const QSet<int>& sections)
{
    return saveToDownloads(statement.yearMonth, docName, build(statement, id, sections));
}

// Uses the same yearMonth and docName that saveToFile passes on.
QString EnvCostPdf::fileName(const EnvironmentalCost& statement)
{
    return costpdf::fileName(statement.yearMonth, docName);
}

} // namespace veltaro
