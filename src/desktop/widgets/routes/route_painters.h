#pragma once

#include "models/routes/route_layout.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QSizeF>

class QPainter;

namespace veltaro {

// "dash" and "dot" cut the path into pieces (on w or 3w, gap 1.6w or 2.2w, restarting on
// every contour); any other style, and a pattern too fine or too long to draw, give the
// path itself.
QPainterPath applyDash(const QPainterPath& path, const QString& style, double width);

// The element's colour and width, round caps and joins, not filled.
QPen routeStrokePen(const RouteEl& el);
QColor routeColor(quint32 argb);

// Paints every line and arrow of a drawing in list order, a halo under the selected one.
// Coordinates are fractions of `size`.
class ShapesPainter {
public:
    static constexpr quint32 haloColor = 0x33C9A227;

    ShapesPainter(const QList<RouteEl>& elements, int selected) : elements_(elements), selected_(selected) {}
    void paint(QPainter& painter, const QSizeF& size) const;

    // The filled head at `head`, pointing away from `tail` (to the right when they meet).
    static QPolygonF arrowHead(const QPointF& tail, const QPointF& head, double width);

private:
    const QList<RouteEl>& elements_;
    int selected_;
};

// Paints the outline of one shape inside its box, from (0, 0) to `size`.
class ShapeOutlinePainter {
public:
    explicit ShapeOutlinePainter(const RouteEl& el) : el_(el) {}
    void paint(QPainter& painter, const QSizeF& size) const;

    // "circle": the inscribed ellipse; "triangle": top middle, bottom right, bottom left;
    // anything else the box itself.
    static QPainterPath outline(const QString& shape, const QSizeF& size);

private:
    const RouteEl& el_;
};

} // namespace veltaro
