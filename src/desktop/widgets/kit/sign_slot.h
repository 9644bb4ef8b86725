#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace veltaro {

// What the owner of a slot gives it on every rebuild. The slot keeps none of it.
struct SignSlotValues {
    std::optional<QByteArray> image; // PNG or any format Qt decodes; none for an empty slot
    double scale = 1.0;
    double baseWidth = 46; // image box at scale 1, logical pixels
    double baseHeight = 40;
    QString emptyLabel; // e.g. "＋ 직인/서명" or "(서명)"
    Qt::Alignment alignment = Qt::AlignCenter;
    QPointF offset; // shift from the aligned place; ignored while empty
    QSizeF maxBox;  // when valid, the drawn box stops growing there (the scale goes on)
};

struct SignSlotCallbacks {
    std::function<void()> onTap;         // an empty slot was tapped
    std::function<void(double)> onScale; // a new scale, always within 0.4 .. 2.4
    std::function<void()> onClear;       // the user removed the image
    std::function<void(QPointF)> onMove; // a new offset; without it the slot cannot be dragged
};

// A signature or seal on a printed-form editor. It belongs to a cell of the form
// (`anchor`) but floats on `host`, an ancestor of the cell that serves as the
// form's overlay layer, so the image may reach outside the cell without being
// clipped by it. Tap selects; while selected the box can be dragged, resized
// by its bottom-right handle and removed by its top-right handle. From the keyboard Tab
// reaches it, Enter or Space taps it and Delete removes a selected image.
class SignSlot : public QWidget {
    Q_OBJECT
public:
    static constexpr double minScale = 0.4;
    static constexpr double maxScale = 2.4;
    static constexpr double handleReach = 8; // how far the handles stand out of the box

    // Throws std::invalid_argument unless `host` is an ancestor of `anchor`.
    SignSlot(QWidget* anchor, QWidget* host, SignSlotCallbacks callbacks = {});

    void setValues(const SignSlotValues& values);
    const SignSlotValues& values() const { return values_; }
    void setCallbacks(SignSlotCallbacks callbacks) { callbacks_ = std::move(callbacks); }

    bool isSelected() const { return selected_; }
    bool isEmpty() const { return !values_.image.has_value(); }
    // The image box, or the empty label's box, in the anchor's coordinates.
    QRectF boxInAnchor() const;
    // Handle circles in the slot's own coordinates (meaningful while selected).
    QRectF removeHandleRect() const;
    QRectF resizeHandleRect() const;
    QRectF boxRect() const { return box_; } // in the slot's own coordinates

    static QSizeF boxSize(double baseWidth, double baseHeight, double scale);
    static double resizedScale(double scale, double dx, double baseWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Part { none, box, removeHandle, resizeHandle };

    void watchAnchorChain();
    void reposition();
    QRectF anchorArea() const; // in host coordinates
    QRectF placedBox() const;  // in host coordinates
    QSizeF emptyLabelSize() const;
    void updateMask();
    Part partAt(const QPointF& point) const;
    void reportDrag(const QPointF& delta);
    void paintSelection(QPainter& painter) const;
    void tap();

    QPointer<QWidget> anchor_;
    QPointer<QWidget> host_;
    SignSlotCallbacks callbacks_;
    SignSlotValues values_;
    QImage decoded_;
    bool selected_ = false;
    QRectF box_;

    Part pressedPart_ = Part::none;
    QPointF pressGlobal_;
    QPointF lastGlobal_;
    bool dragging_ = false;
};

} // namespace veltaro
