#pragma once

#include <QHash>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

namespace veltaro {

// The zoom of each page of the full-screen viewer: created on first use as identity and
// kept until the viewer closes, so a page keeps its zoom while the user pages away and back.
// A transform maps the fitted page (view coordinates at scale 1) onto the view.
class PageZoom {
public:
    static constexpr double minScale = 1.0;
    static constexpr double maxScale = 5.0;
    static constexpr double doubleTapScale = 2.5;
    // Zoomed no further than this counts as not zoomed for a double tap.
    static constexpr double zoomedThreshold = 1.05;

    QTransform transformFor(int page);
    void setTransform(int page, const QTransform& transform) { transforms_[page] = transform; }
    int trackedPages() const { return int(transforms_.size()); }
    void clear() { transforms_.clear(); }

    // Zoomed: back to the fitted page. Otherwise 2.5 times, the point `at` staying in place.
    void toggleZoom(int page, QPointF at);
    // Wheel and pinch zoom around `anchor`, kept within 1x to 5x and inside the view.
    void zoomBy(int page, double factor, QPointF anchor, QSizeF view);
    void panBy(int page, QPointF delta, QSizeF view);

    // The largest scale along any axis.
    static double largestScale(const QTransform& t);

private:
    static QTransform clamped(double scale, QPointF translation, QSizeF view);

    QHash<int, QTransform> transforms_;
};

} // namespace veltaro
