/*
 * Keeps one transform per page and changes it by double tap, zoom and pan. Zooming and panning
 * read the stored transform, work out a new scale or translation and pass it through clamped
 * before storing it; they take m11 as the scale of both axes.
 */
#include "widgets/pdf_page_zoom.h"

#include <algorithm>
#include <cmath>

namespace veltaro {

QTransform PageZoom::transformFor(int page)
{
    // Even a lookup stores an identity entry, so trackedPages counts pages that were only asked
    // for.
    auto it = transforms_.find(page);
    if (it == transforms_.end())
        it = transforms_.insert(page, QTransform());
    return *it;
}

double PageZoom::largestScale(const QTransform& t)
{
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

void PageZoom::toggleZoom(int page, QPointF at)
{
    if (largestScale(transformFor(page)) > zoomedThreshold) {
        transforms_[page] = QTransform();
        return;
    }
    // p -> 2.5 p - 1.5 at keeps `at` where it was.
    const double shift = doubleTapScale - 1.0;
    transforms_[page] = QTransform(doubleTapScale, 0, 0, doubleTapScale, -shift * at.x(), -shift * at.y());
}

void PageZoom::zoomBy(int page, double factor, QPointF anchor, QSizeF view)
{
    const QTransform t = transformFor(page);
    const double scale = std::clamp(t.m11() * factor, minScale, maxScale);
    // The factor left after the limit, so the anchor holds at the limit too: from 4x with factor
    // 2, the scale stops at 5 and 1.25 is applied. With anchor 100 and dx -300, the new dx is
    // -400, and page point 100 stays under the anchor.
    const double applied = scale / t.m11();
    const QPointF translation(applied * (t.dx() - anchor.x()) + anchor.x(),
                              applied * (t.dy() - anchor.y()) + anchor.y());
    transforms_[page] = clamped(scale, translation, view);
}

void PageZoom::panBy(int page, QPointF delta, QSizeF view)
{
    const QTransform t = transformFor(page);
    transforms_[page] = clamped(t.m11(), QPointF(t.dx(), t.dy()) + delta, view);
}

QTransform PageZoom::clamped(double scale, QPointF translation, QSizeF view)
{
    // The zoomed page always covers the view: no panning past its edges.
    const double minX = view.width() - scale * view.width(), minY = view.height() - scale * view.height();
    // At 2x in a view 800 wide, x may run from -800 to 0; at 1x it is pinned to 0.
    return QTransform(scale, 0, 0, scale, std::clamp(translation.x(), std::min(minX, 0.0), 0.0),
                      std::clamp(translation.y(), std::min(minY, 0.0), 0.0));
}

} // namespace veltaro
