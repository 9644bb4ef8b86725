/*
 * Keeps the drawing as one list whose order is the stacking order, the last element being in
 * front, and changes it in answer to taps, drags and handle moves. A surface drag runs onPanStart,
 * onPanUpdate and onPanEnd in that order, with drawing, cropStart and dragLast carrying the
 * gesture from one call to the next. Methods that turn pixel deltas into fractions divide by
 * canvasSize and do nothing while it is empty. Undo holds whole copies of the list, taken before a
 * change; the crop, the tool and the view are not part of them.
 */
#include "desktop/widgets/routes/site_route_editor_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltaro {

namespace {
// An empty range means the move is refused as a whole.
std::optional<double> clampedInto(double v, double low, double high)
{
    // Written as a negation so that a NaN bound is refused too; std::clamp also requires low <=
    // high.
    if (!(low <= high))
        return std::nullopt;
    return std::clamp(v, low, high);
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
} // namespace

SiteRouteEditorState::SiteRouteEditorState(QObject* parent) : QObject(parent) {}

const RouteEl* SiteRouteEditorState::selectedElement() const
{
    // The pointer goes into the list itself, so it must not be kept across a change to elements.
    return validIndex(selected) ? &elements[selected] : nullptr;
}

double SiteRouteEditorState::iconScale(const RouteEl& el) { return std::clamp(el.scale, minIconScale, maxIconScale); }

void SiteRouteEditorState::setTool(const QString& name)
{
    tool = name;
    // Selection belongs to the select tool; any other tool drops it.
    if (tool != QLatin1String("select"))
        selected = -1;
    notify();
}

// ---- Surface taps and drags ----

void SiteRouteEditorState::onCanvasTap(const QPointF& p)
{
    // No notify here: deleteAt sends its own, and a miss changes nothing.
    if (tool == QLatin1String("eraser")) {
        if (const std::optional<int> hit = hitLineArrow(p))
            deleteAt(*hit);
    } else if (tool == QLatin1String("select")) {
        // A tap that hits no line or arrow clears the selection, including that of an icon or
        // shape.
        selected = hitLineArrow(p).value_or(-1);
        notify();
    }
}

RouteEl SiteRouteEditorState::newDrawing(const QString& type, const QPointF& p) const
{
    // The argument is the index the element gets once appended, which matches the numbering of
    // reindexZ.
    RouteEl el(int(elements.size()));
    el.type = type;
    el.color = color;
    el.width = width;
    el.strokeStyle = strokeStyle;
    if (type == QLatin1String("line")) {
        el.points = {p};
    } else if (type == QLatin1String("arrow")) {
        // Both ends start at the press point; onPanUpdate then moves only the second one.
        el.x1 = el.x2 = p.x();
        el.y1 = el.y2 = p.y();
    } else {
        el.shape = shape;
        el.x = p.x();
        el.y = p.y();
    }
    return el;
}

void SiteRouteEditorState::onPanStart(const QPointF& p)
{
    if (tool == QLatin1String("line") || tool == QLatin1String("arrow") || tool == QLatin1String("shape")) {
        // The copy is taken before the append, so undoing removes the whole new drawing, and
        // onPanEnd can drop this same copy if the drawing is discarded.
        pushUndo();
        elements.append(newDrawing(tool, p));
        drawing = true;
    } else if (tool == QLatin1String("crop")) {
        cropStart = p;
        crop = QRectF(p, p);
    } else if (tool == QLatin1String("select")) {
        const std::optional<int> hit = hitLineArrow(p);
        // One copy at the start covers the whole move, because onPanUpdate pushes none. A press on
        // empty surface moves nothing and so leaves no undo step.
        if (hit)
            pushUndo();
        selected = hit.value_or(-1);
        dragLast = p;
    }
    notify();
}

void SiteRouteEditorState::onPanUpdate(const QPointF& p)
{
    if (drawing && !elements.isEmpty()) {
        RouteEl& el = elements.last();
        if (el.isLine()) {
            el.points.append(p);
        } else if (el.isArrow()) {
            el.x2 = p.x();
            el.y2 = p.y();
        } else {
            // Width and height keep their sign while drawing, so dragging left or up gives
            // negative values until onPanEnd turns them round.
            el.w = p.x() - el.x;
            el.h = p.y() - el.y;
        }
    } else if (tool == QLatin1String("crop") && cropStart) {
        // cropStart stays the fixed corner; normalized() swaps edges when the pointer passes to
        // its left or above it, so the width and height are not negative.
        crop = QRectF(*cropStart, clampN(p)).normalized();
    } else if (tool == QLatin1String("select") && validIndex(selected)
               && (elements[selected].isLine() || elements[selected].isArrow())) {
        // Each step moves by the distance since the previous one, which is why dragLast is
        // advanced at the end of this branch. Without that, earlier movement would be added again.
        const QPointF d = p - dragLast;
        RouteEl& el = elements[selected];
        for (QPointF& point : el.points)
            point = clampN(point + d);
        if (el.isArrow()) {
            el.x1 = clamp01(el.x1 + d.x());
            el.y1 = clamp01(el.y1 + d.y());
            el.x2 = clamp01(el.x2 + d.x());
            el.y2 = clamp01(el.y2 + d.y());
        }
        dragLast = p;
    } else {
        return;
    }
    notify();
}

void SiteRouteEditorState::onPanEnd()
{
    if (cropStart) {
        cropStart.reset();
        if (crop) {
            const QRectF clamped(clampN(crop->topLeft()), clampN(crop->bottomRight()));
            // A crop below minCropSize on either side is removed altogether. With the limit of
            // 0.03, a drag 0.5 wide and 0.02 high leaves no crop, and neither does a plain press.
            crop = clamped.width() >= minCropSize && clamped.height() >= minCropSize ? std::optional<QRectF>(clamped)
                                                                                     : std::nullopt;
        }
        notify();
        return;
    }
    if (!drawing)
        return;
    drawing = false;
    RouteEl& el = elements.last();
    bool discard = false;
    if (el.isLine()) {
        discard = el.points.size() < 2;
    } else if (el.isArrow()) {
        discard = std::hypot(el.x2 - el.x1, el.y2 - el.y1) < minArrowLength;
    } else {
        // Moves the origin to the left edge and makes the width positive: x 0.5 with w -0.2
        // becomes x 0.3 with w 0.2. This has to precede the size check, which would otherwise
        // discard every leftward drag.
        if (el.w < 0) {
            el.x += el.w;
            el.w = -el.w;
        }
        if (el.h < 0) {
            el.y += el.h;
            el.h = -el.h;
        }
        discard = el.w < minShapeSize || el.h < minShapeSize;
    }
    // The undo copy from onPanStart goes together with the element, otherwise the next undo would
    // appear to do nothing.
    if (discard) {
        elements.removeLast();
        if (!undo.isEmpty())
            undo.removeLast();
    }
    notify();
}

std::optional<int> SiteRouteEditorState::hitLineArrow(const QPointF& p) const
{
    // Runs from the last element to the first, so the one in front wins where several overlap.
    // Icons and shapes are passed over; they are handled as boxes by index.
    for (int i = int(elements.size()) - 1; i >= 0; --i) {
        const RouteEl& el = elements[i];
        if (el.isLine()) {
            // A line with fewer than two points has no segment and cannot be hit.
            for (qsizetype k = 0; k + 1 < el.points.size(); ++k)
                if (distSeg(p, el.points[k], el.points[k + 1]) < hitDistance)
                    return i;
        } else if (el.isArrow()) {
            if (distSeg(p, {el.x1, el.y1}, {el.x2, el.y2}) < hitDistance)
                return i;
        }
    }
    return std::nullopt;
}

// Projects p onto the line through a and b, limits the foot to the segment, and measures from
// there. For a (0,0), b (1,0) and p (0.5,0.02) the foot is (0.5,0) and the distance 0.02, within
// hitDistance. Distances are in fractions, so on an 800 by 600 canvas 0.03 means 24 pixels across
// but 18 down.
double SiteRouteEditorState::distSeg(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF v = b - a;
    const double length = QPointF::dotProduct(v, v);
    QPointF q = a;
    // Two equal points give length 0; q then stays at a, which avoids dividing by zero.
    if (length != 0)
        q = a + v * std::clamp(QPointF::dotProduct(p - a, v) / length, 0.0, 1.0);
    const QPointF d = p - q;
    return std::hypot(d.x(), d.y());
}

QPointF SiteRouteEditorState::clampN(const QPointF& p) { return {clamp01(p.x()), clamp01(p.y())}; }

// ---- Undo, deletion and order ----

void SiteRouteEditorState::pushUndo()
{
    undo.append(elements);
    // Beyond maxUndo copies the oldest is lost, so the latest steps stay undoable.
    while (undo.size() > maxUndo)
        undo.removeFirst();
}

void SiteRouteEditorState::undoAction()
{
    if (undo.isEmpty())
        return;
    elements = undo.takeLast();
    // The index may point at another element, or past the end, in the restored list.
    selected = -1;
    notify();
}

void SiteRouteEditorState::deleteAt(int index)
{
    if (!validIndex(index))
        return;
    pushUndo();
    elements.removeAt(index);
    // Keeps the selection on the same element: with 3 selected, deleting 1 shifts it to 2.
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
    reindexZ();
    notify();
}

void SiteRouteEditorState::deleteSelected()
{
    if (!validIndex(selected))
        return;
    pushUndo();
    elements.removeAt(selected);
    selected = -1;
    reindexZ();
    notify();
}

void SiteRouteEditorState::sendBack()
{
    if (!validIndex(selected))
        return;
    pushUndo();
    // The front of the list is the back of the stack, so the element lands at index 0 and the
    // selection follows it there.
    elements.move(selected, 0);
    reindexZ();
    selected = 0;
    notify();
}

void SiteRouteEditorState::bringFront()
{
    if (!validIndex(selected))
        return;
    pushUndo();
    elements.move(selected, elements.size() - 1);
    reindexZ();
    selected = int(elements.size()) - 1;
    notify();
}

void SiteRouteEditorState::reindexZ()
{
    // Needed after each removal or move, so that z equals the position in the list.
    for (qsizetype i = 0; i < elements.size(); ++i)
        elements[i].z = int(i);
}

void SiteRouteEditorState::appendIcon(const QString& imageUrl)
{
    pushUndo();
    RouteEl el(int(elements.size()));
    el.imageUrl = imageUrl;
    elements.append(el);
    selected = int(elements.size()) - 1;
    notify();
}

// ---- Boxes and handles ----

void SiteRouteEditorState::tapBox(int index)
{
    if (tool == QLatin1String("eraser")) {
        deleteAt(index);
        return;
    }
    selected = index;
    notify();
}

void SiteRouteEditorState::startBoxDrag(int index)
{
    // Taken once as a drag begins. The drag and handle methods below push nothing themselves, so a
    // whole drag is undone in one step.
    if (validIndex(index))
        pushUndo();
}

void SiteRouteEditorState::dragBox(int index, const QPointF& delta)
{
    if (!validIndex(index) || canvasSize.isEmpty())
        return;
    RouteEl& el = elements[index];
    // Pixels become fractions: 80 pixels on a canvas 800 wide move the box by 0.1.
    el.x = clamp01(el.x + delta.x() / canvasSize.width());
    el.y = clamp01(el.y + delta.y() / canvasSize.height());
    selected = index;
    notify();
}

void SiteRouteEditorState::resizeIcon(int index, const QPointF& delta)
{
    if (!validIndex(index))
        return;
    RouteEl& el = elements[index];
    // Starts from the limited scale, so a stored value outside the limits does not leave a dead
    // stretch in the drag. Moving 44 pixels right and 44 down adds 1.
    el.scale = std::clamp(iconScale(el) + (delta.x() + delta.y()) / 88, minIconScale, maxIconScale);
    notify();
}

void SiteRouteEditorState::rotateIcon(int index, const QPointF& pointer)
{
    if (!validIndex(index))
        return;
    RouteEl& el = elements[index];
    const double radians =
        std::atan2(pointer.y() - el.y * canvasSize.height(), pointer.x() - el.x * canvasSize.width());
    // The angle is measured from the element's position in canvas pixels, with y pointing down.
    // The 90 added makes straight up zero: a pointer directly above gives -90 + 90 = 0, one
    // directly to the right gives 90.
    el.rotation = radians * 180 / std::numbers::pi + 90;
    notify();
}

void SiteRouteEditorState::resizeShape(int index, const QPointF& delta)
{
    if (!validIndex(index) || canvasSize.isEmpty())
        return;
    RouteEl& el = elements[index];
    el.w = std::clamp(el.w + delta.x() / canvasSize.width(), minShapeSize, 1.0);
    el.h = std::clamp(el.h + delta.y() / canvasSize.height(), minShapeSize, 1.0);
    notify();
}

void SiteRouteEditorState::moveEndpoint(int index, Endpoint which, const QPointF& delta)
{
    if (!validIndex(index) || canvasSize.isEmpty())
        return;
    RouteEl& el = elements[index];
    const QPointF d(delta.x() / canvasSize.width(), delta.y() / canvasSize.height());
    if (el.isLine() && !el.points.isEmpty()) {
        // References into the element, so the assignment below changes the stored end and leaves
        // the other points alone.
        QPointF& point = which == Endpoint::first ? el.points.first() : el.points.last();
        point = clampN(point + d);
    } else if (el.isArrow()) {
        double& x = which == Endpoint::first ? el.x1 : el.x2;
        double& y = which == Endpoint::first ? el.y1 : el.y2;
        x = clamp01(x + d.x());
        y = clamp01(y + d.y());
    } else {
        return;
    }
    notify();
}

void SiteRouteEditorState::moveCrop(const QPointF& delta)
{
    if (!crop || canvasSize.isEmpty())
        return;
    // The upper limit keeps the far edge inside the canvas: a crop 0.4 wide can start at 0.6 at
    // most. Both axes are worked out before either is applied.
    const std::optional<double> left = clampedInto(crop->left() + delta.x() / canvasSize.width(), 0, 1 - crop->width());
    const std::optional<double> top = clampedInto(crop->top() + delta.y() / canvasSize.height(), 0, 1 - crop->height());
    if (!left || !top)
        return;
    crop->moveTo(*left, *top);
    notify();
}

void SiteRouteEditorState::dragCropCorner(const QString& corner, const QPointF& delta)
{
    if (!crop || canvasSize.isEmpty())
        return;
    const double dx = delta.x() / canvasSize.width();
    const double dy = delta.y() / canvasSize.height();
    // Works on copies, so a refusal on the second axis leaves the crop as it was, even if the
    // first axis had passed.
    double left = crop->left(), top = crop->top(), right = crop->right(), bottom = crop->bottom();
    const auto edge = [](double& value, std::optional<double> moved) {
        if (moved)
            value = *moved;
        return moved.has_value();
    };
    // Each letter of the corner names one edge to move. The opposite edge stays put and limits it:
    // with right at 0.8, left stops at 0.75. If right is below minCropEdgeGap no room is left and
    // the move is refused.
    if (corner.contains(QLatin1Char('l')) && !edge(left, clampedInto(left + dx, 0, right - minCropEdgeGap)))
        return;
    if (corner.contains(QLatin1Char('r')) && !edge(right, clampedInto(right + dx, left + minCropEdgeGap, 1)))
        return;
    if (corner.contains(QLatin1Char('t')) && !edge(top, clampedInto(top + dy, 0, bottom - minCropEdgeGap)))
        return;
    if (corner.contains(QLatin1Char('b')) && !edge(bottom, clampedInto(bottom + dy, top + minCropEdgeGap, 1)))
        return;
    crop = QRectF(QPointF(left, top), QPointF(right, bottom));
    notify();
}

void SiteRouteEditorState::clearCrop()
{
    crop.reset();
    notify();
}

// ---- View ----

void SiteRouteEditorState::zoomAbout(const QPointF& screenPoint, double factor)
{
    zoomTo(screenPoint, std::clamp(zoom * factor, minZoom, maxZoom));
}

void SiteRouteEditorState::zoomTo(const QPointF& screenPoint, double next)
{
    // At a zoom limit further steps end here, without a needless redraw.
    if (next == zoom)
        return;
    // Finds the canvas point under the cursor with the old zoom, then picks the pan that shows it
    // at the same place. From zoom 1 and no pan, going to 2 about (400,300) gives pan (-400,-300),
    // and 2 * 400 - 400 is 400 again.
    const QPointF canvasPoint = (screenPoint - pan) / zoom;
    pan = screenPoint - canvasPoint * next;
    zoom = next;
    notify();
}

void SiteRouteEditorState::zoomBy(double factor)
{
    zoomAbout(QPointF(canvasSize.width() / 2, canvasSize.height() / 2), factor);
}

void SiteRouteEditorState::onWheel(const QPointF& screenPoint, double deltaY)
{
    // The two factors are reciprocal, so a step in and a step out cancel unless a limit was
    // reached.
    zoomAbout(screenPoint, deltaY < 0 ? 1.1 : 1 / 1.1);
}

void SiteRouteEditorState::fitView()
{
    zoom = 1;
    pan = QPointF();
    notify();
}

void SiteRouteEditorState::panBy(const QPointF& screenDelta)
{
    pan += screenDelta;
    notify();
}

bool SiteRouteEditorState::applyZoomPercent(const QString& text)
{
    bool ok = false;
    const double percent = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(percent))
        return false;
    const double next = std::clamp(percent / 100, minZoom, maxZoom);
    if (!canvasSize.isEmpty()) {
        zoomTo(QPointF(canvasSize.width() / 2, canvasSize.height() / 2), next);
    } else {
        // Without a canvas size there is no centre to hold in place, so only the zoom is set.
        zoom = next;
        notify();
    }
    return true;
}

QTransform SiteRouteEditorState::viewMatrix() const { return QTransform(zoom, 0, 0, zoom, pan.x(), pan.y()); }

QPointF SiteRouteEditorState::toCanvas(const QPointF& screenPoint) const { return (screenPoint - pan) / zoom; }

} // namespace veltaro

#include "moc_site_route_editor_state.cpp"
