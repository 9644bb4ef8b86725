#pragma once

#include "desktop/widgets/routes/route_image_cache.h"
#include "desktop/widgets/routes/site_route_editor_state.h"
#include "platform/image/scaled_image.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace veltaro {

// The drawing pane of the route editor: the base photo, lines and arrows, icon and shape
// boxes with their handles, the crop rectangle, under the editor's view transform; the zoom
// bar at its bottom right. Presses go to the topmost layer that takes them: zoom bar, the
// hand tool, crop handles, line end handles, icon and shape boxes (front first), then the
// drawing surface. Everything it shows and changes is the editor state.
class SiteRouteCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxBaseSide = 4096;
    static constexpr int maxIconSide = 512;
    // Base photos come straight from cameras; what the intake takes is shown.
    static constexpr qint64 maxBaseBytes = maxImageFileBytes;

    enum class ZoomPart { fit, zoomOut, percent, zoomIn };

    explicit SiteRouteCanvas(SiteRouteEditorState* state, QWidget* parent = nullptr);

    SiteRouteEditorState* state() const { return state_; }
    // The canvas area inside the frame's border, in widget coordinates.
    QRect area() const;
    // Where a canvas fraction shows in widget coordinates under the current view.
    QPointF widgetPoint(const QPointF& fraction) const;
    QRectF zoomPartRect(ZoomPart part) const;

    // The finished image: the pane at zoom 1 without selection, handles or crop overlay, at
    // `pixelRatio` device pixels per logical pixel.
    QImage render(qreal pixelRatio) const;
    // Starts loading the base photo and every icon picture not asked for yet; the canvas
    // does this whenever the state changes.
    void requestImages();
    // True while a base photo or icon picture is still loading.
    bool imagesLoading() const { return base_.busy() || icons_.busy(); }
    // The zoom dialog "확대 배율".
    void promptZoom();

    QSize sizeHint() const override { return {800, 600}; }

signals:
    void imagesSettled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Kind {
        none,
        zoomBar,
        hand,
        cropCorner,
        cropMove,
        endpoint,
        iconResize,
        iconRotate,
        shapeResize,
        box,
        surface
    };
    struct Target {
        Kind kind = Kind::none;
        int index = -1;
        QString corner;
        SiteRouteEditorState::Endpoint end = SiteRouteEditorState::Endpoint::first;
        ZoomPart zoomPart = ZoomPart::fit;
    };
    struct Gesture {
        Target target;
        QPointF press;
        QPointF last;
        bool dragging = false;
    };

    Target hitTest(const QPointF& widgetPos) const;
    Target hitElements(const QPointF& c) const;
    void startDrag(Gesture& g);
    void updateDrag(const Gesture& g, const QPointF& pos);
    void endDrag(const Gesture& g);
    void tap(const Target& target, const QPointF& pos);
    void updateCursor(const QPointF& pos);
    QPointF fractionAt(const QPointF& widgetPos) const;
    QPointF canvasAt(const QPointF& widgetPos) const;

    void paintScene(QPainter& p, const QSizeF& size, bool capturing) const;
    void paintBase(QPainter& p, const QSizeF& size, bool capturing) const;
    void paintIcon(QPainter& p, const RouteEl& el, const QSizeF& size, bool selected) const;
    void paintShape(QPainter& p, const RouteEl& el, const QSizeF& size, bool selected) const;
    void paintEndpointHandles(QPainter& p, const RouteEl& el, const QSizeF& size) const;
    void paintCrop(QPainter& p, const QSizeF& size) const;
    void paintZoomBar(QPainter& p) const;
    QRectF zoomBarRect() const;

    SiteRouteEditorState* state_;
    mutable RouteImageCache base_;
    mutable RouteImageCache icons_;
    std::optional<Gesture> gesture_;
};

} // namespace veltaro
