/*
 * Lays out assessment items as landscape A4 tables, with a Form supplying what differs between
 * sheets. The build groups items by work type, cuts each group into chunks by estimated row height
 * and adds one flow per chunk. The estimate is plain arithmetic made before layout, while the
 * drawn cells have only minimum heights, so a real row can be taller than estimated. The node
 * helpers keep no state.
 */
#include "services/risk/ra_sheet_pdf.h"

#include "platform/clock/clock.h"
#include "services/archive/archive_entry.h"
#include "services/kit/form_pdf_cells.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace veltaro {

namespace {
using namespace pdf;

constexpr double kRuleWidth = 0.5;
const QColor kLabelGrey(0xEE, 0xEE, 0xEE);
const QColor kHeaderGrey(0xF5, 0xF5, 0xF5);
const QColor kBandGrey(0xE0, 0xE0, 0xE0);
// Indexed by column position. A nine-column form uses the first nine, so owner and checker must
// stay last.
const QStringList kItemHeaders = {QStringLiteral("No"),       QStringLiteral("세부작업"), QStringLiteral("위험요인"),
                                  QStringLiteral("재해형태"), QStringLiteral("빈도"),     QStringLiteral("강도"),
                                  QStringLiteral("계"),       QStringLiteral("관리"),     QStringLiteral("개선대책"),
                                  QStringLiteral("담당자"),   QStringLiteral("확인자")};

using formpdf::shownOrBlank;

Node txt(const QString& value, bool bold = false, Qt::Alignment align = Qt::AlignCenter)
{
    return text(value, {.size = 9, .bold = bold, .align = align});
}

// A full-width box with its child centred (the kit's _box).
Node plainBox(Node child, double minHeight, const QColor& fill = {})
{
    return box(std::move(child), {.padding = Edges::all(4), .fill = fill, .minHeight = minHeight});
}

// A bordered grid cell (the kit's _gcell).
Node gcell(Node child, const Border& border, double minHeight, const QColor& fill = {})
{
    return box(std::move(child), {.padding = Edges::all(4), .border = border, .fill = fill, .minHeight = minHeight});
}

// The grid draws the lines of these tables, which is why their cells carry no border of their own.
// The items table sets borders cell by cell instead, because merged sub-work cells drop some of
// them.
Table lined(QList<Col> columns)
{
    Table t;
    t.columns = std::move(columns);
    t.grid = Border::all(kRuleWidth);
    return t;
}

// Only the line under the label is drawn here; the outer lines come from the surrounding table's
// grid. The minimum heights add up to 22 + 48 = 70, so these columns, not the 54 of the title
// cell, set the row's least height.
Node signColumn(const QString& label)
{
    const Node strip = box(txt(label, true), {.padding = Edges::all(4),
                                              .border = {.bottom = {kRuleWidth, Qt::black}},
                                              .fill = kHeaderGrey,
                                              .minHeight = 22});
    return column({strip, expanded(emptyBox({.minHeight = 48}))});
}

Node titleAndSign(const QString& title)
{
    Table t = lined({Col::flex(1), Col::fixed(22), Col::fixed(74), Col::fixed(74), Col::fixed(74)});
    t.rows.append({{
        plainBox(fitText(title, {.size = 20, .bold = true, .letterSpacing = 2, .align = Qt::AlignCenter}), 54),
        plainBox(txt(QStringLiteral("결\n재")), 54, kLabelGrey),
        signColumn(QStringLiteral("공사담당")),
        signColumn(QStringLiteral("안전담당")),
        signColumn(QStringLiteral("현장대리인")),
    }});
    return table(t);
}

Node sheetInfoTable(const RaSheetPdf::Form& form)
{
    QList<Col> columns;
    for (const double flex : form.infoFlex)
        columns.append(Col::flex(flex));
    Table t = lined(columns);
    TableRow labels, values;
    // The labels decide how many cells are made, so infoFlex needs one entry per label. A missing
    // value is read as an empty string through value(i) and prints an empty cell.
    for (qsizetype i = 0; i < form.infoLabels.size(); ++i) {
        labels.cells.append(gcell(txt(form.infoLabels[i], true), Border::none(), 24, kLabelGrey));
        values.cells.append(gcell(txt(form.infoValues.value(i)), Border::none(), 28));
    }
    t.rows = {labels, values};
    return table(t);
}

Node workTypeBand(const QString& text)
{
    return box(
        pdf::text(text, {.size = 10, .bold = true, .align = Qt::AlignCenter}),
        {.padding = Edges::symmetric(0, 4), .border = Border::all(kRuleWidth), .fill = kBandGrey, .minHeight = 22});
}

Border subWorkBorder(const RaSheetPdf::SubWorkCell& cell)
{
    // Left and right lines always stay. In a run of three rows the first keeps its top line, the
    // middle one neither, and the last its bottom line, so the run looks like one cell.
    Border border = Border::all(kRuleWidth);
    if (!cell.top)
        border.top = {};
    if (!cell.bottom)
        border.bottom = {};
    return border;
}

Node itemsTable(const RaSheetPdf::Form& form, const RaSheetPdf::Chunk& chunk)
{
    Table t;
    t.columns = form.itemColumns;
    t.headerRows = 1;
    // Every chunk builds its own table with its own header row, so the header is not repeated when
    // a table runs on to another page.
    t.repeatHeader = false;
    const qsizetype columnCount = form.itemColumns.size();
    const Border all = Border::all(kRuleWidth);
    TableRow header;
    for (qsizetype c = 0; c < columnCount; ++c)
        header.cells.append(gcell(txt(kItemHeaders[c], true), all, 24, kHeaderGrey));
    t.rows.append(header);

    // Merged per chunk, not per group: a run cut by a chunk break shows its text again in the next
    // chunk.
    const QList<RaSheetPdf::SubWorkCell> subWork = RaSheetPdf::mergeSubWork(chunk.items);
    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
    for (qsizetype i = 0; i < chunk.items.size(); ++i) {
        const RaLineFields& item = chunk.items[i];
        auto cell = [&](const QString& value, bool bold = false, Qt::Alignment align = Qt::AlignCenter) {
            return gcell(txt(value, bold, align), all, 26);
        };
        TableRow row;
        // The total is frequency times severity, for instance 4 x 3 = 12, widened to 64 bits
        // before multiplying so the product cannot overflow an int.
        row.cells = {
            cell(QString::number(i + 1)),
            gcell(txt(subWork[i].showsText ? shownOrBlank(item.subWork) : QString()), subWorkBorder(subWork[i]), 26),
            cell(shownOrBlank(item.hazard), false, topLeft),
            cell(shownOrBlank(item.accidentType)),
            cell(QString::number(item.frequency)),
            cell(QString::number(item.severity)),
            cell(QString::number(qint64(item.frequency) * item.severity), true),
            cell(item.level()),
            cell(shownOrBlank(item.measure), false, topLeft),
        };
        // A row needs as many cells as the form has columns, so owner and checker are added only
        // to the wider form.
        if (columnCount > 9)
            row.cells << cell(shownOrBlank(item.owner)) << cell(shownOrBlank(item.checker));
        t.rows.append(row);
    }
    // Fillers are empty bordered rows of the same minimum height as item rows.
    for (int f = 0; f < chunk.fillers; ++f) {
        TableRow filler;
        for (qsizetype c = 0; c < columnCount; ++c)
            filler.cells.append(gcell(Node(), all, 26));
        t.rows.append(filler);
    }
    return table(t);
}
} // namespace

int RaSheetPdf::estLines(const std::optional<QString>& text, double width)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return 1;
    // The 8 matches the cell padding of 4 on each side. A width of 170 gives 162 / 10.5 = 15.4, so
    // 15 characters. The lower limit of 1 keeps a very narrow width from causing a division by
    // zero below.
    const int perLine = std::max(1, int(std::floor((width - 8) / 10.5)));
    int lines = 0;
    // Breaks at either end were trimmed away, but an empty line in the middle still counts as one.
    // The division rounds up: 31 code points at 15 per line take 3 lines.
    for (const QString& piece : trimmed.split(QLatin1Char('\n'))) {
        const qsizetype codePoints = piece.toUcs4().size();
        lines += std::max<qsizetype>(1, (codePoints + perLine - 1) / perLine);
    }
    return std::max(1, lines);
}

double RaSheetPdf::estRowH(const RaLineFields& item, const Widths& widths)
{
    // The cell with the most lines sets the row's height; the other columns are not estimated.
    // Three lines give 3 x 14 + 8 = 50, while one line gives 22 and is raised to 26, the minimum
    // height of a drawn row.
    const int lines =
        std::max({estLines(item.subWork, widths.subWork), estLines(item.hazard, widths.hazard),
                  estLines(item.accidentType, widths.accidentType), estLines(item.measure, widths.measure)});
    return std::max(26.0, lines * 14.0 + 8);
}

QList<RaSheetPdf::Group> RaSheetPdf::groupByWorkType(const QList<RaLineFields>& items)
{
    QList<Group> groups;
    for (const RaLineFields& item : items) {
        QString key = item.repWork.value_or(QString()).trimmed();
        if (key.isEmpty())
            key = noWorkType;
        // Searching the list keeps groups in order of first appearance, which a sorted map would
        // lose. Items with the same key join one group even when others stand between them.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.workType == key; });
        if (it == groups.end())
            groups.append({key, {item}});
        else
            it->items.append(item);
    }
    return groups;
}

QList<RaSheetPdf::Chunk> RaSheetPdf::paginate(const QList<RaLineFields>& items, const Widths& widths)
{
    QList<Chunk> chunks;
    Chunk current;
    // The first chunk has less room because the title and info tables stand above it.
    double budget = firstBudget;
    double sum = 0;
    for (const RaLineFields& item : items) {
        const double h = estRowH(item, widths);
        // A sum equal to the budget still fits. With rows of 26 the first chunk takes 13 (338), as
        // a 14th would reach 364; later chunks take 18 (468). The check for an empty chunk lets an
        // item taller than the whole budget stand alone instead of leaving an empty chunk before
        // it.
        if (!current.items.isEmpty() && sum + h > budget) {
            chunks.append(current);
            current = Chunk{.first = false};
            budget = laterBudget;
            sum = 0;
        }
        current.items.append(item);
        sum += h;
    }
    // No items still give one empty chunk, so last() below has something to refer to.
    if (!current.items.isEmpty() || chunks.isEmpty())
        chunks.append(current);
    Chunk& last = chunks.last();
    // A lone chunk of 4 items gets 2 fillers, one of 6 gets 1.
    last.fillers = chunks.size() == 1 && last.items.size() < 6 ? int(6 - last.items.size()) : 1;
    return chunks;
}

QList<RaSheetPdf::SubWorkCell> RaSheetPdf::mergeSubWork(const QList<RaLineFields>& items)
{
    QList<SubWorkCell> cells(items.size());
    auto key = [&](qsizetype i) { return items[i].subWork.value_or(QString()).trimmed(); };
    for (qsizetype s = 0; s < items.size();) {
        const QString value = key(s);
        qsizetype e = s;
        // Blank cells are never merged: each is a run of its own with all its lines.
        if (!value.isEmpty())
            while (e + 1 < items.size() && key(e + 1) == value)
                ++e;
        // The text goes in the middle row, or the upper of the two middle rows for an even run:
        // rows 2 to 5 show it in row 3.
        const qsizetype textRow = s + (e - s) / 2;
        for (qsizetype r = s; r <= e; ++r)
            cells[r] = {.top = r == s, .bottom = r == e, .showsText = r == textRow};
        s = e + 1;
    }
    return cells;
}

QString RaSheetPdf::fmtDate(const std::optional<QDate>& date)
{
    if (!date || !date->isValid())
        return {};
    return QStringLiteral("%1-%2-%3")
        .arg(date->year())
        .arg(date->month(), 2, 10, QLatin1Char('0'))
        .arg(date->day(), 2, 10, QLatin1Char('0'));
}

pdf::PdfDocument RaSheetPdf::build(const Form& form, const QList<RaLineFields>& items)
{
    PdfDocument doc;
    doc.setTitle(form.title);
    const PageFormat page = PageFormat::a4Landscape(margin);
    const QList<Group> groups = groupByWorkType(items);
    // Handled before the loop, which would add no page at all without groups.
    if (groups.isEmpty()) {
        doc.addPage(column({
                        titleAndSign(form.title),
                        gap(8),
                        sheetInfoTable(form),
                        gap(8),
                        expanded(text(QStringLiteral("작성된 항목이 없습니다"), {.align = Qt::AlignCenter})),
                    }),
                    page);
        return doc;
    }
    for (const Group& group : groups) {
        for (const Chunk& chunk : paginate(group.items, form.widths)) {
            QList<Node> blocks;
            // `first` is counted per group, so the title, signature boxes and info table appear
            // again for each work type.
            if (chunk.first)
                blocks << titleAndSign(form.title) << gap(8) << sheetInfoTable(form) << gap(8);
            const QString band = QStringLiteral("대표공종 : ") + group.workType
                                 + (chunk.first ? QString() : QStringLiteral(" (이어서)"));
            // Keeps the band from being left at the foot of a page without its table.
            blocks << keepWithNext(workTypeBand(band)) << itemsTable(form, chunk);
            doc.addFlow(blocks, page);
        }
    }
    return doc;
}

ArchiveEntry RaSheetPdf::archiveEntry(const QString& title, const QString& id, const std::optional<QString>& siteId,
                                      const std::optional<QString>& siteName, const std::optional<QDate>& assessedAt)
{
    // The document type is the same for every sheet, so the title is what tells them apart in the
    // archive. A missing site becomes empty strings.
    return {.docType = QStringLiteral("위험성평가"),
            .siteId = siteId.value_or(QString()),
            .siteName = siteName.value_or(QString()),
            .sourceDocId = id,
            .title = title,
            .workDate = assessedAt.value_or(Clock::instance().today())};
}

} // namespace veltaro
