/*
 * Floats a signature image, or a short label while there is none, over a form cell and turns
 * pointer and key input into callbacks. setValues() stores what the owner gives, and reposition()
 * derives the widget's frame, box_ and the mask from it and from the anchor's place; painting and
 * hit testing then work from box_. Dragging never changes values_ here: it reports a new scale or
 * offset, and the picture follows once the owner hands that back through setValues(). Selection is
 * the slot's own state, toggled by tap().
 */
#include "desktop/widgets/kit/sign_slot.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "platform/image/scaled_image.h"
#include "theme/app_colors.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <stdexcept>

namespace veltaro {

namespace {
constexpr double removeHandleDiameter = 18;
constexpr double removeHandleReach = 8;
constexpr double resizeHandleDiameter = 16;
constexpr double resizeHandleReach = 7;
constexpr double labelPadding = 4;
// Movement below this is still a tap (a mouse jitters by a pixel or two).
constexpr double dragSlop = 2;

// An axis without a left/right or top/bottom flag is centred: 46 x 40 in a 100 x 60 area with
// AlignRight lands at x 54, y 10. A size larger than the area is not shrunk, it sticks out.
QRectF alignedIn(const QSizeF& size, const QRectF& area, Qt::Alignment alignment)
{
    double x = area.left() + (area.width() - size.width()) / 2;
    if (alignment & Qt::AlignLeft)
        x = area.left();
    else if (alignment & Qt::AlignRight)
        x = area.right() - size.width();
    double y = area.top() + (area.height() - size.height()) / 2;
    if (alignment & Qt::AlignTop)
        y = area.top();
    else if (alignment & Qt::AlignBottom)
        y = area.bottom() - size.height();
    return {QPointF(x, y), size};
}

// Shared by measuring and painting, so the label's box fits the text that is drawn in it.
QFont emptyLabelFont(const QFont& base)
{
    QFont font(base);
    font.setPixelSize(10);
    return font;
}
} // namespace

SignSlot::SignSlot(QWidget* anchor, QWidget* host, SignSlotCallbacks callbacks)
    : QWidget(host), anchor_(anchor), host_(host), callbacks_(std::move(callbacks))
{
    // isAncestorOf() is false for the widget itself, so passing one widget as both anchor and host
    // throws too.
    if (!anchor || !host || !host->isAncestorOf(anchor))
        throw std::invalid_argument("SignSlot: the host must contain the anchor");
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    watchAnchorChain();
    // The slot is a child of the host, so the cell's own deletion would otherwise leave it
    // floating there.
    connect(anchor, &QObject::destroyed, this, &QObject::deleteLater);
    reposition();
    show();
}

// The sides are clamped separately, so the proportions can change at the limits: 46 x 40 at scale
// 0.4 is 18.4 x 16 and becomes 24 x 16.
QSizeF SignSlot::boxSize(double baseWidth, double baseHeight, double scale)
{
    return {std::clamp(baseWidth * scale, 24.0, 240.0), std::clamp(baseHeight * scale, 12.0, 160.0)};
}

// Dragging by one base width changes the scale by 1: with a base width of 46, 23 px to the right
// takes 1.0 to 1.5. A base width of zero or less would break the division, so the scale is then
// only clamped.
double SignSlot::resizedScale(double scale, double dx, double baseWidth)
{
    if (baseWidth <= 0)
        return std::clamp(scale, minScale, maxScale);
    return std::clamp(scale + dx / baseWidth, minScale, maxScale);
}

void SignSlot::setValues(const SignSlotValues& values)
{
    // Compared before values_ is overwritten. A drag brings a new offset or scale on each step,
    // and the same bytes must not be decoded again each time.
    const bool imageChanged = values.image != values_.image;
    values_ = values;
    // What an editor compares for unsaved changes.
    setProperty("formValue", QStringLiteral("%1|%2|%3,%4")
                                 .arg(values_.image ? QString::number(qHash(*values_.image)) : QString())
                                 .arg(values_.scale)
                                 .arg(values_.offset.x())
                                 .arg(values_.offset.y()));
    if (imageChanged)
        // Drawn at most 240 x 160 at twice the pixels; a scanned seal is far larger.
        decoded_ = values_.image ? decodeToFit(*values_.image, QSize(480, 480)) : QImage();
    // Comes before the repaint because gaining or losing the image changes the frame, box_ and the
    // mask that painting relies on.
    reposition();
    update();
}

void SignSlot::watchAnchorChain()
{
    // The cell's place on the host changes when the cell or any container between
    // it and the host moves or resizes.
    for (QWidget* w = anchor_; w && w != host_; w = w->parentWidget())
        w->installEventFilter(this);
}

// Neither the host nor the slot is watched, so the setGeometry() in reposition() does not lead
// back here. Returning false lets the watched widgets handle their events as usual.
bool SignSlot::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide: reposition(); break;
    default: break;
    }
    return false;
}

QRectF SignSlot::anchorArea() const
{
    // The anchor can already be gone while the slot still waits for its deferred deletion.
    if (!anchor_ || !host_)
        return {};
    return QRectF(anchor_->mapTo(host_, QPoint(0, 0)), QSizeF(anchor_->size()));
}

QSizeF SignSlot::emptyLabelSize() const
{
    const QFontMetricsF metrics(emptyLabelFont(font()));
    return {metrics.horizontalAdvance(values_.emptyLabel) + 2 * labelPadding + 1, metrics.height() + 2 * labelPadding};
}

QRectF SignSlot::placedBox() const
{
    const QRectF area = anchorArea();
    if (isEmpty())
        return alignedIn(emptyLabelSize(), area, values_.alignment);
    QSizeF size = boxSize(values_.baseWidth, values_.baseHeight, values_.scale);
    // A default QSizeF is -1 x -1 and therefore invalid, which means no limit. The cut applies to
    // the drawn size alone and leaves values_.scale as it is.
    if (values_.maxBox.isValid())
        size = size.boundedTo(values_.maxBox);
    return alignedIn(size, area, values_.alignment).translated(values_.offset);
}

QRectF SignSlot::boxInAnchor() const { return placedBox().translated(-anchorArea().topLeft()); }

// The frame is whole pixels and box_ keeps the fraction. A 46 x 40 box at (100.3, 50.6) with a
// reach of 8 gets the frame (92, 42) of 63 x 57, and box_ starts at (8.3, 8.6) inside it.
void SignSlot::reposition()
{
    if (!anchor_ || !host_)
        return;
    const QRectF placed = placedBox();
    const double reach = isEmpty() ? 0 : handleReach;
    const QRect frame = placed.adjusted(-reach, -reach, reach, reach).toAlignedRect();
    box_ = placed.translated(-QPointF(frame.topLeft()));
    setGeometry(frame);
    updateMask();
    // Asked relative to the host, so a host that is not shown yet does not make the slot hide
    // itself.
    setVisible(anchor_->isVisibleTo(host_));
    raise();
}

// For a box whose right edge is 54 and top is 8, the circle spans x 44 to 62 and y 0 to 18. The
// reach must not exceed handleReach, the margin reposition() leaves, or the widget's edge would
// cut the circle.
QRectF SignSlot::removeHandleRect() const
{
    const double d = removeHandleDiameter;
    return {box_.right() + removeHandleReach - d, box_.top() - removeHandleReach, d, d};
}

QRectF SignSlot::resizeHandleRect() const
{
    const double d = resizeHandleDiameter;
    return {box_.right() + resizeHandleReach - d, box_.bottom() + resizeHandleReach - d, d, d};
}

void SignSlot::updateMask()
{
    // Only the box and its handles take the pointer; the margin around them
    // leaves clicks to the form underneath.
    QRegion region(box_.toAlignedRect());
    if (selected_ && !isEmpty()) {
        region += removeHandleRect().toAlignedRect();
        region += resizeHandleRect().toAlignedRect();
    }
    setMask(region);
}

// The handles are tested first because they overlap the box's corners. Their whole squares count,
// not just the circles.
SignSlot::Part SignSlot::partAt(const QPointF& point) const
{
    if (selected_ && !isEmpty()) {
        if (removeHandleRect().contains(point))
            return Part::removeHandle;
        if (resizeHandleRect().contains(point))
            return Part::resizeHandle;
    }
    return box_.contains(point) ? Part::box : Part::none;
}

void SignSlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressedPart_ = partAt(event->position());
    // Global positions, since the slot itself moves under the pointer during a drag and local ones
    // would shift with it.
    pressGlobal_ = lastGlobal_ = event->globalPosition();
    dragging_ = false;
}

void SignSlot::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedPart_ == Part::none || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF global = event->globalPosition();
    if (!dragging_) {
        // Steps of 1 and 1 add up to 2 and are still a tap; 2 and 1 start a drag. lastGlobal_ is
        // still the press point then, so the first delta includes the distance held back.
        if ((global - pressGlobal_).manhattanLength() <= dragSlop)
            return;
        dragging_ = true;
    }
    const QPointF delta = global - lastGlobal_;
    lastGlobal_ = global;
    reportDrag(delta);
}

void SignSlot::reportDrag(const QPointF& delta)
{
    if (isEmpty() || !selected_)
        return;
    // Only horizontal movement resizes. Each step adds to values_, so the owner has to pass the
    // reported value back before the next one, or the steps do not add up.
    if (pressedPart_ == Part::resizeHandle) {
        if (callbacks_.onScale && delta.x() != 0)
            callbacks_.onScale(resizedScale(values_.scale, delta.x(), values_.baseWidth));
    } else if (pressedPart_ == Part::box && callbacks_.onMove) {
        callbacks_.onMove(values_.offset + delta);
    }
}

void SignSlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The pressed part decides what happens; where the button is released is not checked.
    const Part part = pressedPart_;
    pressedPart_ = Part::none;
    if (dragging_ || part == Part::none)
        return;
    if (!isEmpty() && part == Part::removeHandle) {
        if (callbacks_.onClear)
            callbacks_.onClear();
    } else if (isEmpty() || part == Part::box) {
        tap();
    }
}

void SignSlot::tap()
{
    if (isEmpty()) {
        if (callbacks_.onTap)
            callbacks_.onTap();
        return;
    }
    // selected_ is not reset when the image goes, so code that acts on it also has to consider
    // isEmpty().
    selected_ = !selected_;
    updateMask();
    update();
}

void SignSlot::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Enter on the keypad carries KeypadModifier, so that one is let through. Auto-repeat is
    // refused, or holding Space would keep toggling the selection.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        tap();
    } else if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && selected_ && !isEmpty()) {
        if (callbacks_.onClear)
            callbacks_.onClear();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void SignSlot::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void SignSlot::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void SignSlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (hasFocus() && !selected_) {
        // The keyboard's place, inside the box (the mask clips anything outside it).
        painter.setPen(QPen(AppColors::primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box_.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    if (isEmpty()) {
        painter.setFont(emptyLabelFont(font()));
        painter.setPen(AppColors::signSlotEmptyText);
        painter.drawText(box_, Qt::AlignCenter, values_.emptyLabel);
        return;
    }
    // Bytes that do not decode leave the box blank, but the slot does not count as empty: it can
    // still be selected and removed.
    if (!decoded_.isNull()) {
        // An image of 480 x 240 in a 46 x 40 box is drawn 46 x 23, 8.5 below the top.
        const QSizeF fitted = QSizeF(decoded_.size()).scaled(box_.size(), Qt::KeepAspectRatio);
        painter.drawImage(alignedIn(fitted, box_, Qt::AlignCenter), decoded_);
    }
    if (selected_)
        paintSelection(painter);
}

void SignSlot::paintSelection(QPainter& painter) const
{
    painter.setPen(QPen(AppColors::documentAccent, 1.0));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the line lies fully inside the box.
    painter.drawRect(box_.adjusted(0.5, 0.5, -0.5, -0.5));

    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::error);
    const QRectF remove = removeHandleRect();
    painter.drawEllipse(remove);
    const QRectF closeMark(remove.center() - QPointF(6, 6), QSizeF(12, 12));
    static const QIcon closeIcon = kitIcon(KitIcon::close, Qt::white, 12);
    closeIcon.paint(&painter, closeMark.toAlignedRect());

    painter.setBrush(AppColors::documentAccent);
    const QRectF resize = resizeHandleRect();
    painter.drawEllipse(resize);
    const QRectF expandMark(resize.center() - QPointF(5, 5), QSizeF(10, 10));
    static const QIcon expandIcon = kitIcon(KitIcon::expand, Qt::white, 10);
    expandIcon.paint(&painter, expandMark.toAlignedRect());
}

} // namespace veltaro

#include "moc_sign_slot.cpp"
