/*
 * Draws an image fitted and centred in the widget, under the zoom and pan held by zoom_. Wheel,
 * drag and double-click change zoom_ and ask for a repaint, where paintEvent applies its
 * transform. Index 0 is used throughout, as there is one image.
 */
#include "desktop/widgets/cost/zoom_image_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace veltaro {

ZoomImageView::ZoomImageView(QWidget* parent) : QWidget(parent) { setCursor(Qt::OpenHandCursor); }

void ZoomImageView::setImage(const QImage& image)
{
    image_ = image;
    zoom_.clear();
    update();
}

double ZoomImageView::scale() const { return PageZoom::largestScale(const_cast<PageZoom&>(zoom_).transformFor(0)); }

void ZoomImageView::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Set before the transform, so the clip is the widget's own area and does not zoom.
    painter.setClipRect(rect());
    painter.setTransform(zoom_.transformFor(0));
    // An image of 400 by 200 in a widget of 300 by 300 becomes 300 by 150, with 75 left above it.
    const QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter.drawImage(target, image_);
}

void ZoomImageView::wheelEvent(QWheelEvent* event)
{
    // An angle of 120 gives a factor of about 1.2, and -120 its inverse, so the two cancel out.
    const double factor = std::pow(1.0015, event->angleDelta().y());
    zoom_.zoomBy(0, factor, event->position(), QSizeF(size()));
    update();
    event->accept();
}

void ZoomImageView::mousePressEvent(QMouseEvent* event) { lastDrag_ = event->position(); }

void ZoomImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    zoom_.panBy(0, event->position() - lastDrag_, QSizeF(size()));
    // Each move pans by the distance since the last one, so the start point has to follow.
    lastDrag_ = event->position();
    update();
}

void ZoomImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    zoom_.toggleZoom(0, event->position());
    update();
}

} // namespace veltaro

#include "moc_zoom_image_view.cpp"
