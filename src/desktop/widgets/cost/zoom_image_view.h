#pragma once

#include "widgets/pdf_page_zoom.h"

#include <QImage>
#include <QWidget>

namespace veltaro {

// A picture scaled to fit whole and centred, zoomed with the wheel or a double click (up to
// five times) and panned by dragging while zoomed.
class ZoomImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZoomImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    double scale() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage image_;
    PageZoom zoom_;
    QPointF lastDrag_;
};

} // namespace veltaro
