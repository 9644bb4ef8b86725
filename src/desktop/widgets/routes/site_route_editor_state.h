#pragma once

#include "models/routes/route_layout.h"
#include "models/routes/site_route.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

namespace veltaro {

// What the route editor holds and does: the drawing, the tool, the defaults for new drawings,
// the crop, the view and the undo copies. Points handed in are fractions of the canvas
// (0..1 across its width and height); deltas are canvas pixels. Every operation that
// changes something ends with changed(), on which the page redraws.
class SiteRouteEditorState : public QObject {
    Q_OBJECT
public:
    static constexpr int maxUndo = 40;
    static constexpr double minZoom = 0.5;
    static constexpr double maxZoom = 3.0;
    static constexpr double hitDistance = 0.03;
    static constexpr double minArrowLength = 0.01;
    static constexpr double minShapeSize = 0.02;
    static constexpr double minCropSize = 0.03;
    static constexpr double minCropEdgeGap = 0.05;
    static constexpr double minIconScale = 0.3;
    static constexpr double maxIconScale = 4.0;
    static constexpr quint32 defaultDrawColor = 0xFFFFD400;

    enum class Endpoint { first, last };

    explicit SiteRouteEditorState(QObject* parent = nullptr);

    // Drawing content.
    std::optional<QString> baseUrl;
    std::optional<QString> basePath;
    QList<RouteEl> elements;
    QList<SiteRouteIcon> icons;
    int selected = -1;
    bool saving = false;

    // Tool and defaults for new lines, arrows and shapes.
    QString tool = QStringLiteral("select");
    quint32 color = defaultDrawColor;
    double width = 4;
    QString strokeStyle = QStringLiteral("solid");
    QString shape = QStringLiteral("rect");

    // Gestures in progress.
    bool drawing = false; // the last element is being drawn
    QPointF dragLast;
    std::optional<QRectF> crop; // left, top, right, bottom as fractions
    std::optional<QPointF> cropStart;

    // View: a canvas point c shows at zoom * c + pan (screen pixels of the canvas area).
    double zoom = 1;
    QPointF pan;
    QSizeF canvasSize;

    QList<QList<RouteEl>> undo;

    // The selected element, or nothing.
    const RouteEl* selectedElement() const;
    // An icon's scale as drawn and edited: within the editor's limits, whatever is stored.
    static double iconScale(const RouteEl& el);

    void setTool(const QString& tool);
    void onCanvasTap(const QPointF& p);
    void onPanStart(const QPointF& p);
    void onPanUpdate(const QPointF& p);
    void onPanEnd();
    std::optional<int> hitLineArrow(const QPointF& p) const;
    static double distSeg(const QPointF& p, const QPointF& a, const QPointF& b);
    static QPointF clampN(const QPointF& p);

    void pushUndo();
    void undoAction();
    void deleteAt(int index);
    void deleteSelected();
    void sendBack();
    void bringFront();
    void reindexZ();
    void appendIcon(const QString& imageUrl);

    // Icon and shape boxes, and the handles.
    void tapBox(int index);
    void startBoxDrag(int index);
    void dragBox(int index, const QPointF& delta);
    void resizeIcon(int index, const QPointF& delta);
    void rotateIcon(int index, const QPointF& pointer);
    void resizeShape(int index, const QPointF& delta);
    void moveEndpoint(int index, Endpoint which, const QPointF& delta);
    void moveCrop(const QPointF& delta);
    // corner is "tl", "tr", "bl" or "br".
    void dragCropCorner(const QString& corner, const QPointF& delta);
    void clearCrop();

    // View.
    void zoomAbout(const QPointF& screenPoint, double factor);
    void zoomBy(double factor);
    void onWheel(const QPointF& screenPoint, double deltaY);
    void fitView();
    void panBy(const QPointF& screenDelta);
    // What the zoom dialog's "적용" does with its text: a number of percent, clamped; anything
    // else changes nothing. Answers whether it was a number.
    bool applyZoomPercent(const QString& text);
    QTransform viewMatrix() const;
    QPointF toCanvas(const QPointF& screenPoint) const;

    // Call after changing fields directly.
    void notify() { emit changed(); }

signals:
    void changed();

private:
    // Keeps the canvas point under screenPoint in place.
    void zoomTo(const QPointF& screenPoint, double next);
    RouteEl newDrawing(const QString& type, const QPointF& p) const;
    bool validIndex(int index) const { return index >= 0 && index < elements.size(); }
};

} // namespace veltaro
