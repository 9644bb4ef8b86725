#include "platform/pdf/pdf_element.h"

#include <algorithm>

namespace veltaro::pdf {

namespace {

constexpr double kEpsilon = 0.01;

class TableElement final : public Element {
public:
    explicit TableElement(Table table) : t_(std::move(table))
    {
        t_.headerRows = std::clamp(t_.headerRows, 0, int(t_.rows.size()));
    }

    double naturalWidth(LayoutContext&) const override
    {
        double w = 0;
        for (const Col& c : t_.columns)
            w += c.points;
        return w;
    }

    void paint(LayoutContext& ctx, QPainter& painter, const QRectF& rect) const override
    {
        const QList<double> widths = columnWidths(t_.columns, rect.width());
        double y = rect.top();
        QList<double> rowBottoms;
        for (int r = 0; r < t_.rows.size(); ++r) {
            const double h = rowHeight(ctx, r, widths);
            const bool header = r < t_.headerRows;
            if (t_.dropRowsThatDoNotFit && !header && y + h > rect.bottom() + kEpsilon)
                break;
            paintRow(ctx, painter, r, widths, QRectF(rect.left(), y, rect.width(), h));
            y += h;
            rowBottoms.append(y);
        }
        paintGrid(painter, QRectF(rect.left(), rect.top(), rect.width(), y - rect.top()), widths, rowBottoms);
    }

    std::optional<Split> split(LayoutContext& ctx, double width, double available, bool mustProgress) const override
    {
        const QList<double> widths = columnWidths(t_.columns, width);
        double used = 0;
        for (int r = 0; r < t_.headerRows; ++r)
            used += rowHeight(ctx, r, widths);
        int end = t_.headerRows;
        while (end < t_.rows.size() && used + rowHeight(ctx, end, widths) <= available + kEpsilon) {
            used += rowHeight(ctx, end, widths);
            ++end;
        }
        if (end == t_.headerRows && mustProgress && end < t_.rows.size())
            ++end;   // a row taller than a page: let it overflow rather than loop
        if (end == t_.headerRows || end >= t_.rows.size())
            return std::nullopt;
        Table head = t_, tail = t_;
        head.rows = t_.rows.mid(0, end);
        tail.rows = t_.repeatHeader ? t_.rows.mid(0, t_.headerRows) : QList<TableRow>();
        tail.rows.append(t_.rows.mid(end));
        if (!t_.repeatHeader)
            tail.headerRows = 0;
        return Split{std::make_shared<TableElement>(head), std::make_shared<TableElement>(tail)};
    }

    double headHeight(LayoutContext& ctx, double width) const override
    {
        const QList<double> widths = columnWidths(t_.columns, width);
        double h = 0;
        for (int r = 0; r < std::min<qsizetype>(t_.headerRows + 1, t_.rows.size()); ++r)
            h += rowHeight(ctx, r, widths);
        return h;
    }

    bool fitsIn(LayoutContext& ctx, double width, double available) const override
    {
        const QList<double> widths = columnWidths(t_.columns, width);
        double h = 0;
        for (int r = 0; r < t_.rows.size() && h <= available; ++r)
            h += rowHeight(ctx, r, widths);
        return h <= available;
    }

protected:
    double measure(LayoutContext& ctx, double width) const override
    {
        const QList<double> widths = columnWidths(t_.columns, width);
        double h = 0;
        for (int r = 0; r < t_.rows.size(); ++r)
            h += rowHeight(ctx, r, widths);
        return h;
    }

private:
    double rowHeight(LayoutContext& ctx, int r, const QList<double>& widths) const
    {
        const TableRow& row = t_.rows[r];
        double h = row.minHeight;
        for (int c = 0; c < std::min(row.cells.size(), widths.size()); ++c) {
            if (row.cells[c])
                h = std::max(h, row.cells[c]->height(ctx, widths[c]));
        }
        return h;
    }

    void paintRow(LayoutContext& ctx, QPainter& painter, int r, const QList<double>& widths, const QRectF& rect) const
    {
        const TableRow& row = t_.rows[r];
        double x = rect.left();
        for (int c = 0; c < widths.size(); ++c) {
            if (c < row.cells.size() && row.cells[c]) {
                const double h = t_.stretchCells ? rect.height() : row.cells[c]->height(ctx, widths[c]);
                row.cells[c]->paint(ctx, painter, QRectF(x, rect.top(), widths[c], h));
            }
            x += widths[c];
        }
    }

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
};

} // namespace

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

Node table(Table t)
{
    return std::make_shared<TableElement>(std::move(t));
}

} // namespace veltaro::pdf
