/*
 * Lays out a table, paints it and breaks it across pages. Measuring, splitting and painting all
 * start by turning the given width into column widths: fixed columns take their points, weighted
 * ones share what is left, and space then shifts towards columns whose content would otherwise
 * break. Row heights follow from those widths and are added up from the top, so the results agree
 * with each other only for the same width. A split leaves the table itself untouched and answers
 * two new ones, which carry the whole table's column minimums along.
 */
#include "platform/pdf/pdf_element.h"

#include <algorithm>

namespace veltaro::pdf {

namespace {

// A row at least this tall (a long remark) breaks across pages rather than moving whole...
constexpr double kBreakableRow = 96;
// ...when at least this much of it fits on the page it starts on.
constexpr double kLeastRowPiece = 36;

// The narrowest width of each column at which no cell's word or figure breaks.
struct ColumnMins final : Shaped {
    // One entry per table column; it stays 0 for a column without cells.
    QList<double> widths;
};

class TableElement final : public Element {
public:
    explicit TableElement(Table table, std::shared_ptr<const ColumnMins> mins = nullptr)
        : t_(std::move(table)), mins_(std::move(mins))
    {
        // Clamped so that the loops over header rows can index the rows without a check of their
        // own, even in an empty table.
        t_.headerRows = std::clamp(t_.headerRows, 0, int(t_.rows.size()));
    }

    double naturalWidth(LayoutContext&) const override
    {
        double w = 0;
        for (const Col& c : t_.columns)
            w += c.points;
        return w;
    }

    double minWidth(LayoutContext& ctx) const override
    {
        const auto mins = minsOf(ctx);
        double w = 0;
        // A fixed column counts with its points or its content's minimum, whichever is larger; a
        // weighted one has no width of its own, so only its content counts.
        for (int c = 0; c < t_.columns.size(); ++c)
            w += std::max(t_.columns[c].weight > 0 ? 0.0 : t_.columns[c].points, mins->widths.value(c));
        return w;
    }

    void paint(LayoutContext& ctx, QPainter& painter, const QRectF& rect) const override
    {
        const QList<double> widths = widthsAt(ctx, rect.width());
        double y = rect.top();
        QList<double> rowBottoms;
        for (int r = 0; r < t_.rows.size(); ++r) {
            const double h = rowHeight(ctx, t_.rows[r], widths);
            const bool header = r < t_.headerRows;
            // Stops at the first body row that would pass the bottom, even if a shorter one
            // follows. Header rows are painted regardless.
            if (t_.dropRowsThatDoNotFit && !header && y + h > rect.bottom() + kFitTolerance)
                break;
            paintRow(ctx, painter, t_.rows[r], widths, QRectF(rect.left(), y, rect.width(), h));
            y += h;
            rowBottoms.append(y);
        }
        // Drawn after the cells, so the lines lie over them, and only as tall as the rows painted,
        // which may be less than the rect.
        paintGrid(painter, QRectF(rect.left(), rect.top(), rect.width(), y - rect.top()), widths, rowBottoms);
    }

    // Finds the first row that does not fit below the header, then either breaks that row or cuts
    // the table before it. With 500 available, a header of 20 and rows of 200, 200 and 150, 80 is
    // left at the third row: at 150 it is tall enough to break, and 80 is room enough for its
    // first piece. A third row of 90 would move whole to the next page.
    std::optional<Split> split(LayoutContext& ctx, double width, double available, bool mustProgress) const override
    {
        const QList<double> widths = widthsAt(ctx, width);
        double used = 0;
        for (int r = 0; r < t_.headerRows; ++r)
            used += rowHeight(ctx, t_.rows[r], widths);
        int end = t_.headerRows;
        while (end < t_.rows.size() && used + rowHeight(ctx, t_.rows[end], widths) <= available + kFitTolerance) {
            used += rowHeight(ctx, t_.rows[end], widths);
            ++end;
        }
        // Everything fits, so there is nothing to split.
        if (end >= t_.rows.size())
            return std::nullopt;
        const bool alone = end == t_.headerRows && mustProgress; // nothing else can open this page
        const double left = available - used;
        if (alone || (rowHeight(ctx, t_.rows[end], widths) >= kBreakableRow && left >= kLeastRowPiece)) {
            if (auto parts = splitRow(ctx, t_.rows[end], widths, left, alone)) {
                QList<TableRow> head = t_.rows.mid(0, end);
                head.append(parts->first);
                QList<TableRow> tail = headerForTail();
                tail.append(parts->second);
                tail.append(t_.rows.mid(end + 1));
                return splitInto(head, tail, ctx);
            }
        }
        if (alone)
            ++end; // a row that cannot break and is taller than a page: let it overflow rather than loop
        // Without a body row above the cut the header would stand alone on the page, so no split
        // is offered. The same answer covers an overflowing row that was the last one: nothing
        // remains for a tail.
        if (end == t_.headerRows || end >= t_.rows.size())
            return std::nullopt;
        QList<TableRow> tail = headerForTail();
        tail.append(t_.rows.mid(end));
        return splitInto(t_.rows.mid(0, end), tail, ctx);
    }

    // The height needed to start the table: the header plus the first body row, or only a first
    // piece of that row if it is breakable. With a header of 20, a first row of 90 gives 110, and
    // one of 150 gives 56.
    double headHeight(LayoutContext& ctx, double width) const override
    {
        const QList<double> widths = widthsAt(ctx, width);
        double h = 0;
        for (int r = 0; r < std::min<qsizetype>(t_.headerRows + 1, t_.rows.size()); ++r) {
            const double row = rowHeight(ctx, t_.rows[r], widths);
            h += r < t_.headerRows || row < kBreakableRow ? row : kLeastRowPiece;
        }
        return h;
    }

    bool fitsIn(LayoutContext& ctx, double width, double available) const override
    {
        const QList<double> widths = widthsAt(ctx, width);
        double h = 0;
        // Stops once the sum passes the limit, so the rows further down a long table are not
        // measured.
        for (int r = 0; r < t_.rows.size() && h <= available; ++r)
            h += rowHeight(ctx, t_.rows[r], widths);
        return h <= available;
    }

protected:
    double measure(LayoutContext& ctx, double width) const override
    {
        const QList<double> widths = widthsAt(ctx, width);
        double h = 0;
        for (int r = 0; r < t_.rows.size(); ++r)
            h += rowHeight(ctx, t_.rows[r], widths);
        return h;
    }

private:
    QList<TableRow> headerForTail() const
    {
        return t_.repeatHeader ? t_.rows.mid(0, t_.headerRows) : QList<TableRow>();
    }

    // Both parts share the column widths worked out for the whole table.
    Split splitInto(const QList<TableRow>& headRows, const QList<TableRow>& tailRows, LayoutContext& ctx) const
    {
        const auto mins = minsOf(ctx);
        Table head = t_, tail = t_;
        head.rows = headRows;
        tail.rows = tailRows;
        // The tail then starts with body rows, which must not be counted as a header at the next
        // split.
        if (!t_.repeatHeader)
            tail.headerRows = 0;
        return Split{std::make_shared<TableElement>(head, mins), std::make_shared<TableElement>(tail, mins)};
    }

    // The row's cells broken at `available`: a cell that fits stays whole above and leaves its
    // fill below; none when a cell that does not fit cannot break.
    std::optional<std::pair<TableRow, TableRow>> splitRow(LayoutContext& ctx, const TableRow& row,
                                                          const QList<double>& widths, double available,
                                                          bool mustProgress) const
    {
        TableRow head, tail;
        bool broken = false;
        for (int c = 0; c < widths.size(); ++c) {
            // A missing cell reads as null and is appended as null to both parts, keeping the
            // later cells in their columns.
            const Node cell = row.cells.value(c);
            if (!cell || cell->height(ctx, widths[c]) <= available + kFitTolerance) {
                head.cells.append(cell);
                tail.cells.append(cell ? cell->continuation() : nullptr);
                continue;
            }
            auto part = cell->split(ctx, widths[c], available, mustProgress);
            if (!part)
                return std::nullopt;
            head.cells.append(part->head);
            tail.cells.append(part->tail);
            broken = true;
        }
        // Every cell fits, so the row owes its height to minHeight alone and there is no content
        // to break.
        if (!broken)
            return std::nullopt;
        return std::pair{head, tail};
    }

    std::shared_ptr<const ColumnMins> minsOf(LayoutContext& ctx) const
    {
        if (mins_)
            return mins_;
        // The minimums do not depend on a width, so -1 takes the place of one in the key.
        return ctx.shaped<ColumnMins>(this, -1, [&] {
            auto mins = std::make_shared<ColumnMins>();
            mins->widths.fill(0, t_.columns.size());
            for (const TableRow& row : t_.rows)
                for (int c = 0; c < std::min(row.cells.size(), t_.columns.size()); ++c)
                    if (row.cells[c])
                        mins->widths[c] = std::max(mins->widths[c], row.cells[c]->minWidth(ctx));
            return mins;
        });
    }

    // The columns' widths, widened where a word or a figure needs it at the expense of
    // columns with room to spare.
    QList<double> widthsAt(LayoutContext& ctx, double total) const
    {
        QList<double> widths = columnWidths(t_.columns, total);
        const QList<double>& mins = minsOf(ctx)->widths;
        double deficit = 0, slack = 0;
        for (int c = 0; c < widths.size(); ++c) {
            const double need = mins.value(c) - widths[c];
            if (need > 0)
                deficit += need;
            else
                slack -= need;
        }
        // Nothing needs widening, or nothing can give. Returning here also keeps both divisors
        // below above zero.
        if (deficit <= kFitTolerance || slack <= kFitTolerance)
            return widths;
        // Widths 40, 100, 60 with minimums 60, 50, 50 have a deficit of 20 and a slack of 50 + 10.
        // The first column gains 20, the others give 16.7 and 3.3 in proportion to their slack,
        // and the total stays 200. If the slack is smaller than the deficit, all of it is moved
        // and the needy columns share it by need, so no column drops below its minimum.
        const double moved = std::min(deficit, slack);
        for (int c = 0; c < widths.size(); ++c) {
            const double need = mins.value(c) - widths[c];
            widths[c] += need > 0 ? need * moved / deficit : need * moved / slack;
        }
        return widths;
    }

    // The tallest cell at these widths, but at least the row's minHeight.
    double rowHeight(LayoutContext& ctx, const TableRow& row, const QList<double>& widths) const
    {
        double h = row.minHeight;
        for (int c = 0; c < std::min(row.cells.size(), widths.size()); ++c) {
            if (row.cells[c])
                h = std::max(h, row.cells[c]->height(ctx, widths[c]));
        }
        return h;
    }

    void paintRow(LayoutContext& ctx, QPainter& painter, const TableRow& row, const QList<double>& widths,
                  const QRectF& rect) const
    {
        double x = rect.left();
        for (int c = 0; c < widths.size(); ++c) {
            if (c < row.cells.size() && row.cells[c]) {
                const double h = t_.stretchCells ? rect.height() : row.cells[c]->height(ctx, widths[c]);
                row.cells[c]->paint(ctx, painter, QRectF(x, rect.top(), widths[c], h));
            }
            // Advances past an empty cell too, so the next one keeps its column.
            x += widths[c];
        }
    }

    // Inner lines are centred on the boundary between two cells: one of width 1 at x = 100 covers
    // 99.5 to 100.5. The last column and row get none, because the outer border closes them; it
    // lies wholly inside the rect and is painted last, over the ends of the inner lines.
    void paintGrid(QPainter& painter, const QRectF& r, const QList<double>& widths,
                   const QList<double>& rowBottoms) const
    {
        const BorderSide vertical = t_.innerVertical.value_or(t_.grid.left);
        const BorderSide horizontal = t_.innerHorizontal.value_or(t_.grid.top);
        if (vertical.visible()) {
            double x = r.left();
            for (int c = 0; c + 1 < widths.size(); ++c) {
                x += widths[c];
                painter.fillRect(QRectF(x - vertical.width / 2, r.top(), vertical.width, r.height()), vertical.color);
            }
        }
        if (horizontal.visible()) {
            for (int i = 0; i + 1 < rowBottoms.size(); ++i) {
                const double y = rowBottoms[i];
                painter.fillRect(QRectF(r.left(), y - horizontal.width / 2, r.width(), horizontal.width),
                                 horizontal.color);
            }
        }
        const Border& g = t_.grid;
        if (g.top.visible())
            painter.fillRect(QRectF(r.left(), r.top(), r.width(), g.top.width), g.top.color);
        if (g.bottom.visible())
            painter.fillRect(QRectF(r.left(), r.bottom() - g.bottom.width, r.width(), g.bottom.width), g.bottom.color);
        if (g.left.visible())
            painter.fillRect(QRectF(r.left(), r.top(), g.left.width, r.height()), g.left.color);
        if (g.right.visible())
            painter.fillRect(QRectF(r.right() - g.right.width, r.top(), g.right.width, r.height()), g.right.color);
    }

    Table t_;
    std::shared_ptr<const ColumnMins> mins_; // a part of a broken table keeps the whole table's
};

} // namespace

// With a total of 500, a fixed column of 100 and weights 1 and 3, the 400 left over become 100 and
// 300. Fixed columns are not shrunk: if they exceed the total, weighted ones get 0 and the sum
// passes the total.
QList<double> columnWidths(const QList<Col>& columns, double totalWidth)
{
    double fixedSum = 0, weightSum = 0;
    for (const Col& c : columns) {
        if (c.weight > 0)
            weightSum += c.weight;
        else
            fixedSum += c.points;
    }
    const double free = std::max(0.0, totalWidth - fixedSum);
    QList<double> widths;
    for (const Col& c : columns)
        widths.append(c.weight > 0 ? free * c.weight / weightSum : c.points);
    return widths;
}

Node table(Table t) { return std::make_shared<TableElement>(std::move(t)); }

} // namespace veltaro::pdf
