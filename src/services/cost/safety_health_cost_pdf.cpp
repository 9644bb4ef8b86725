/*
 * Builds the safety and health cost statement as PDF bytes: a usage page with amounts per category
 * and two signatures, a flowing detail table, then evidence files and photos. Categories are
 * numbered from 1 and drive both tables, while the statement keeps their names and amounts in
 * lists counted from 0. The usage page prints the amounts stored in the statement, whereas the
 * detail adds up the individual lines. Every public build ends in the private one, which passes a
 * callback per section to assemble.
 */
#include "services/cost/safety_health_cost_pdf.h"

#include "models/cost/cost_money.h"
#include "services/cost/cost_attachment_services.h"
#include "services/cost/cost_pdf_kit.h"
#include "services/cost/cost_statement_services.h"

namespace veltaro {

namespace {
using namespace pdf;
using namespace costpdf;
using costmoney::wonOrBlank;

// Both tables run from 1 to this number whatever the lists in the statement hold. A tenth name or
// amount would not print, nor would a line with a categoryNo outside 1 to 9.
constexpr int kCategories = 9;

const TextStyle kValue{.size = bodySize, .align = Qt::AlignCenter};
const TextStyle kAmount{.size = bodySize, .align = Qt::AlignRight | Qt::AlignVCenter};
const TextStyle kBoldAmount{.size = bodySize, .bold = true, .align = Qt::AlignRight | Qt::AlignVCenter};
const TextStyle kLeftTop{.size = bodySize, .align = Qt::AlignLeft | Qt::AlignTop};

// Category 3 reads index 2. QList::value answers an empty string past the end, so a missing name
// prints as "3. " rather than failing.
QString categoryLabel(const SafetyHealthCost& s, int n)
{
    return QString::number(n) + QStringLiteral(". ") + s.categoryNames.value(n - 1);
}

// 전월 and 금월 of category n; a missing list or entry counts 0.
std::pair<double, double> amountsOf(const SafetyHealthCost& s, int n)
{
    // Both lookups use value(), which falls back to an empty list and then to 0. With
    // categoryAmounts [[100, 40]], category 1 gives {100, 40} and category 2 gives {0, 0}.
    const QList<double> amounts = s.categoryAmounts.value(n - 1);
    return {amounts.value(0), amounts.value(1)};
}

Node categoryTable(const SafetyHealthCost& s)
{
    Table t = gridTable({Col::flex(3), Col::flex(2), Col::flex(2), Col::flex(2)});
    // The usage page is a single fixed page, so this table has no further page to continue on.
    t.dropRowsThatDoNotFit = true;
    t.headerRows = 1;
    const auto header = [](const QString& text) { return cell(text, labelStyle, paleGrey, 28); };
    t.rows.append({{header(QStringLiteral("항목")), header(QStringLiteral("전월")), header(QStringLiteral("금월")),
                    header(QStringLiteral("누계"))}});
    // The 계 row is summed from the printed categories instead of being read from the statement.
    // Categories of 100 and 40, and of 50 and 10, total 150, 50 and 200.
    double sumPrev = 0, sumMonth = 0;
    for (int n = 1; n <= kCategories; ++n) {
        const auto [prev, month] = amountsOf(s, n);
        sumPrev += prev;
        sumMonth += month;
        // The cumulative figure is never stored; it is the previous amount plus this month's.
        t.rows.append({{cell(categoryLabel(s, n), {.size = 11}, {}, 38), figureCell(wonOrBlank(prev), kAmount),
                        figureCell(wonOrBlank(month), kAmount), figureCell(wonOrBlank(prev + month), kAmount)},
                       38});
    }
    t.rows.append(
        {{cell(QStringLiteral("계"), labelStyle, lightGrey, 32), figureCell(wonOrBlank(sumPrev), kBoldAmount, paleGrey),
          figureCell(wonOrBlank(sumMonth), kBoldAmount, paleGrey),
          figureCell(wonOrBlank(sumPrev + sumMonth), kBoldAmount, paleGrey)},
         32});
    return table(std::move(t));
}

// Two signers share one row layout, the safety manager as writer above the reviewer; each seal
// must stay paired with its own name.
Node shcSignTable(const SafetyHealthCost& s)
{
    Table t = gridTable({Col::fixed(120), Col::flex(1), Col::fixed(90)});
    const auto signer = [](const QString& role, const std::optional<QString>& name,
                           const std::optional<QString>& seal) {
        return TableRow{{cell(role, labelStyle, lightGrey, 42),
                         cell(shown(name), {.size = 11, .bold = true, .align = Qt::AlignCenter}), sealCell(seal, 42)},
                        42};
    };
    t.rows = {signer(QStringLiteral("안전관리자"), s.writer, s.sealWriter),
              signer(QStringLiteral("안전보건관리책임자"), s.reviewer, s.sealReviewer)};
    return table(std::move(t));
}

// Only the category table is flexible, so it absorbs what the fixed blocks around it leave of the
// page.
Node shcUsagePage(const SafetyHealthCost& s)
{
    return column({title(costmoney::titleYearMonth(s.yearMonth) + QStringLiteral(" 산업안전보건관리비 사용내역서")),
                   gap(12), infoTable(s, 26), gap(10), flexible(categoryTable(s)), gap(10), shcSignTable(s)});
}

// Detail rows of one category, closed by a 소계 row. A category without lines still appears, as one
// row saying so and with no subtotal, so all nine are visible in the print.
QList<TableRow> categoryRows(const SafetyHealthCost& s, int n, const QList<SafetyHealthCostItem>& lines)
{
    const Node label = cell(categoryLabel(s, n), kValue, paleGrey, 30);
    // Later rows carry no text but keep the fill of the label cell, so the category column reads
    // as one block.
    const Node blankLabel = cell({}, kValue, paleGrey, 30);
    if (lines.isEmpty())
        return {{{label, cell({}, kValue), cell(QStringLiteral("이번 달 사용 내역 없음"), kLeftTop)}, 30}};
    QList<TableRow> rows;
    double subtotal = 0;
    for (const SafetyHealthCostItem& line : lines) {
        // Adds the value printed in the row's amount column. It is not compared with the amounts
        // stored in the statement, which the usage page shows.
        subtotal += line.amount();
        // The label goes on the first line only, told by rows still being empty. A quantity that
        // is missing or 0 prints blank, and the dereference is reached only for a nonzero value.
        rows.append(
            {{rows.isEmpty() ? label : blankLabel, figureCell(shortDay(line.usedDate), kValue),
              cell(shown(line.description), kLeftTop), figureCell(wonOrBlank(line.unitPrice), kAmount),
              figureCell(line.quantity.value_or(0) == 0 ? QString() : costmoney::plainNumber(*line.quantity), kValue),
              figureCell(wonOrBlank(line.amount()), kAmount), cell(shown(line.note), kLeftTop)},
             30});
    }
    const Node shade = cell({}, kValue, paleGrey);
    rows.append({{blankLabel, shade, cell(QStringLiteral("소계"), kBoldAmount, paleGrey), shade, shade,
                  figureCell(wonOrBlank(subtotal), kBoldAmount, paleGrey), shade},
                 30});
    return rows;
}

// Lays all categories into one table that may run over several pages.
void addShcDetail(PdfDocument& doc, const SafetyHealthCost& s, const QList<SafetyHealthCostItem>& lines)
{
    Table t = gridTable(
        {Col::flex(2.4), Col::fixed(48), Col::flex(3), Col::flex(1.4), Col::fixed(36), Col::flex(1.6), Col::flex(1.4)});
    t.headerRows = 1;
    QList<Node> header;
    for (const char* name : {"항목", "사용일자", "사용내역", "단가", "수량", "금액", "비고"})
        header.append(captionCell(QString::fromUtf8(name), labelStyle, paleGrey, 28));
    t.rows.append({header, 28});
    for (int n = 1; n <= kCategories; ++n) {
        // One pass over the lines per category keeps their incoming order within it and puts the
        // categories in number order, however the lines were mixed.
        QList<SafetyHealthCostItem> ofCategory;
        for (const SafetyHealthCostItem& line : lines)
            if (line.categoryNo == n)
                ofCategory.append(line);
        t.rows += categoryRows(s, n, ofCategory);
    }
    // addFlow continues on new pages as needed, where the usage page uses addPage for exactly one.
    doc.addFlow({title(costmoney::titleYearMonth(s.yearMonth) + QStringLiteral(" 산업안전보건관리비 상세내역서")),
                 gap(12), table(std::move(t))},
                PageFormat::a4Portrait(margin));
}
} // namespace

// Names the line type and the three services for the shared reader; its result feeds the private
// build.
SafetyHealthCostPdf::Contents SafetyHealthCostPdf::readContents(const QString& id)
{
    return costpdf::readStatementContents<SafetyHealthCostItem, SafetyHealthCostService, SafetyHealthCostProofService,
                                          SafetyHealthCostPhotoService>(id);
}

// A missing id gives empty Contents, so the usage page still prints in full and each category of
// the detail says it has no entries. A given id is read in full even if sections needs none of it.
QByteArray SafetyHealthCostPdf::build(const SafetyHealthCost& statement, const std::optional<QString>& id,
                                      const QSet<int>& sections)
{
    return build(statement, id ? readContents(*id) : Contents{}, sections);
}

// Does no reading of its own: the caller must pass contents that belong to this statement, as
// nothing here compares the two.
QByteArray SafetyHealthCostPdf::buildBytes(const SafetyHealthCost& statement, const Contents& contents)
{
    return build(statement, contents, allSections);
}

// The lambdas refer to the arguments and to locals of this call, so they must not be kept beyond
// assemble. The proof and photo callbacks hand out the lists already read, as implicitly shared
// copies.
QByteArray SafetyHealthCostPdf::build(const SafetyHealthCost& statement, const Contents& contents,
                                      const QSet<int>& sections)
{
    const QList<SafetyHealthCostItem>& items = contents.items;
    const QList<CostProof>& proofs = contents.proofs;
    const QList<CostPhoto>& photos = contents.photos;
    return assemble(
        {.photoTitle = QStringLiteral("산업안전보건관리비 사진대지"),
         .usage = [&](PdfDocument& doc) { doc.addPage(shcUsagePage(statement), PageFormat::a4Portrait(margin)); },
         .detail = [&](PdfDocument& doc) { addShcDetail(doc, statement, items); },
         .proofs = [&] { return proofs; },
         .photos = [&] { return photos; }},
        sections);
}

// Reads the contents by id, then prints every section.
QByteArray SafetyHealthCostPdf::buildBytes(const SafetyHealthCost& statement, const std::optional<QString>& id)
{
    return build(statement, id, allSections);
}

// Building comes first, so if it throws nothing is written to the folder.
QString SafetyHealthCostPdf::saveToFile(const SafetyHealthCost& statement, const std::optional<QString>& id,
                                        const QSet<int>& sections)
{
    return saveToDownloads(statement.yearMonth, docName, build(statement, id, sections));
}

// Built from the same two values as the file written by saveToFile.
QString SafetyHealthCostPdf::fileName(const SafetyHealthCost& statement)
{
    return costpdf::fileName(statement.yearMonth, docName);
}

} // namespace veltaro
