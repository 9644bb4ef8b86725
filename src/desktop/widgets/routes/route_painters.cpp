/*
 * Draws route lines, arrows and shape outlines, solid or in a dash or dot pattern. Element
 * geometry is turned into a path in target pixels, applyDash() cuts that path into separate
 * pieces, and a solid round-capped pen strokes them. Patterns are therefore part of the path, not
 * of the pen. Painter state is saved and restored around each paint.
 */
#include "desktop/widgets/routes/route_painters.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace veltaro {

namespace {
// Below one pixel per step a pattern looks solid anyway; beyond this many pieces a contour
// (points stored far outside the pane) would keep the UI thread busy for nothing.
constexpr double minPatternStep = 1.0;
constexpr double maxPiecesPerContour = 100000;

double distance(const QPointF& a, const QPointF& b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

// A polyline with the distance along it at each vertex.
struct Measured {
    // A reference, so the polygon must outlive this object.
    const QPolygonF& points;
    QList<double> starts;

    // For points (0,0), (3,4), (3,10) the starts are 0, 5, 11. The leading 0 keeps length() valid
    // for a contour without segments.
    explicit Measured(const QPolygonF& contour) : points(contour), starts{0}
    {
        for (qsizetype i = 1; i < points.size(); ++i)
            starts.append(starts.last() + distance(points[i - 1], points[i]));
    }
    double length() const { return starts.last(); }
    // The point at distance d, within segment i.
    QPointF at(qsizetype i, double d) const
    {
        const double segLength = starts[i + 1] - starts[i];
        // Repeated points make a segment of length 0; t = 0 then avoids dividing by it.
        const double t = segLength > 0 ? std::clamp((d - starts[i]) / segLength, 0.0, 1.0) : 0.0;
        return points[i] + (points[i + 1] - points[i]) * t;
    }
};

// One pass along the contour, so a long line of many points stays linear.
void appendDashes(QPainterPath& out, const Measured& m, double on, double step)
{
    // Both `d` and `seg` only move forward. With the points above, on = 6 and step = 10.4, the
    // first dash runs from 0 to 6 and bends at the vertex at 5, ending at (3,5); the second starts
    // at 10.4 and is cut off at 11.
    const qsizetype lastSegment = m.points.size() - 2;
    qsizetype seg = 0;
    for (double d = 0; d < m.length(); d += step) {
        const double to = std::min(d + on, m.length());
        while (seg < lastSegment && m.starts[seg + 1] <= d)
            ++seg;
        out.moveTo(m.at(seg, d));
        // Vertices inside a dash are added as points of their own, so the dash follows the corner
        // instead of cutting across it.
        qsizetype j = seg;
        while (j < lastSegment && m.starts[j + 1] < to) {
            ++j;
            out.lineTo(m.points[j]);
        }
        out.lineTo(m.at(j, to));
    }
}
} // namespace

QPainterPath applyDash(const QPainterPath& path, const QString& style, double width)
{
    const bool dot = style == QLatin1String("dot");
    if (!dot && style != QLatin1String("dash"))
        return path;
    const double on = dot ? width : 3 * width;
    // The pen's round caps add half a width at each end, so at width 4 a dot's gap of 6.4 shows as
    // 2.4.
    const double gap = dot ? 1.6 * width : 2.2 * width;
    const double step = on + gap;
    // The negated comparison also catches NaN. A dash of width 0.1 has a step of 0.52 and stays
    // solid.
    if (!(step >= minPatternStep) || !std::isfinite(step))
        return path;
    QPainterPath out;
    // Curves arrive here flattened to polygons, and the pattern starts afresh on each contour.
    for (const QPolygonF& contour : path.toSubpathPolygons()) {
        if (contour.size() < 2)
            continue;
        const Measured measured(contour);
        if (!std::isfinite(measured.length()) || measured.length() / step > maxPiecesPerContour) {
            out.addPolygon(contour);
            continue;
        }
        appendDashes(out, measured, on, step);
    }
    return out;
}

QColor routeColor(quint32 argb) { return QColor::fromRgba(argb); }

QPen routeStrokePen(const RouteEl& el)
{
    // A negative width becomes 0, which Qt draws as a one-pixel line.
    QPen pen(routeColor(el.color), std::max(0.0, el.width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// ---- ShapesPainter ----

QPolygonF ShapesPainter::arrowHead(const QPointF& tail, const QPointF& head, double width)
{
    // For a tail at (0,0), a head at (100,0) and width 4, the sides are 14 long and end near
    // (87.1, 5.5) and (87.1, -5.5). Coinciding ends give an angle of 0, so the head points right.
    const double theta = std::atan2(head.y() - tail.y(), head.x() - tail.x());
    const double length = width + 10;
    return QPolygonF({head, head - QPointF(std::cos(theta - 0.4), std::sin(theta - 0.4)) * length,
                      head - QPointF(std::cos(theta + 0.4), std::sin(theta + 0.4)) * length});
}

void ShapesPainter::paint(QPainter& painter, const QSizeF& size) const
{
    // Coordinates are fractions of the size: (0.5, 0.25) on 800 x 600 is (400, 150). Scaling
    // points rather than the painter leaves stroke widths and dashes unscaled.
    const auto scaled = [&](double x, double y) { return QPointF(x * size.width(), y * size.height()); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < elements_.size(); ++i) {
        const RouteEl& el = elements_[i];
        if (!el.isLine() && !el.isArrow())
            continue;
        QPainterPath path;
        if (el.isLine()) {
            if (el.points.size() < 2)
                continue;
            path.moveTo(scaled(el.points[0].x(), el.points[0].y()));
            for (qsizetype k = 1; k < el.points.size(); ++k)
                path.lineTo(scaled(el.points[k].x(), el.points[k].y()));
        } else {
            path.moveTo(scaled(el.x1, el.y1));
            path.lineTo(scaled(el.x2, el.y2));
        }
        // Drawn before the element so it lies underneath, and undashed. Being 6 wider, it shows 3
        // on each side.
        if (i == selected_) {
            QPen halo = routeStrokePen(el);
            halo.setColor(routeColor(haloColor));
            halo.setWidthF(std::max(0.0, el.width) + 6);
            painter.strokePath(path, halo);
        }
        painter.strokePath(applyDash(path, el.strokeStyle, el.width), routeStrokePen(el));
        if (el.isArrow()) {
            QPainterPath head;
            // Uses scaled ends, since the angle changes when width and height differ.
            head.addPolygon(arrowHead(scaled(el.x1, el.y1), scaled(el.x2, el.y2), el.width));
            head.closeSubpath();
            painter.fillPath(head, routeColor(el.color));
        }
    }
    painter.restore();
}

// ---- ShapeOutlinePainter ----

QPainterPath ShapeOutlinePainter::outline(const QString& shape, const QSizeF& size)
{
    // Any shape name other than circle or triangle gives a rectangle. The path touches the edges
    // of `size`, so half the stroke falls outside.
    QPainterPath path;
    if (shape == QLatin1String("circle")) {
        path.addEllipse(QRectF(QPointF(0, 0), size));
    } else if (shape == QLatin1String("triangle")) {
        path.moveTo(size.width() / 2, 0);
        path.lineTo(size.width(), size.height());
        path.lineTo(0, size.height());
        path.closeSubpath();
    } else {
        path.addRect(QRectF(QPointF(0, 0), size));
    }
    return path;
}

void ShapeOutlinePainter::paint(QPainter& painter, const QSizeF& size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(applyDash(outline(el_.shape, size), el_.strokeStyle, el_.width), routeStrokePen(el_));
    painter.restore();
}

} // namespace veltaro
