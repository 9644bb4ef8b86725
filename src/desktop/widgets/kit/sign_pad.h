#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <QByteArray>
#include <QPointF>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>

namespace veltaro {

// The signature box: a white 460 x 220 box with a 1.2 border whose inside
// (457.6 x 217.6) is the drawing area. Strokes are kept in area coordinates.
class SignPadCanvas : public QWidget {
    Q_OBJECT
public:
    using Stroke = QVector<QPointF>;
    static constexpr QSize boxSize{460, 220};
    static constexpr double borderWidth = 1.2;
    static constexpr double penWidth = 2.8;

    explicit SignPadCanvas(QWidget* parent = nullptr);

    const QVector<Stroke>& strokes() const { return strokes_; }
    QSizeF areaSize() const;
    // Maps a point of the widget into the drawing area.
    QPointF toArea(const QPointF& widgetPoint) const;

    void clear();
    // PNG of the strokes on a transparent background, one pixel per logical pixel
    // of the area (457 x 217); nothing when there is no stroke.
    std::optional<QByteArray> exportPng() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPointF> pressPoint_; // a press that has not moved yet draws nothing
    bool dragging_ = false;
    QVector<Stroke> strokes_;
};

// The sign pad dialog: title, the canvas, "지우기", "취소" and "입력".
class SignPadDialog : public FormDialog {
    Q_OBJECT
public:
    SignPadDialog(const QString& title, QWidget* parent = nullptr);

    SignPadCanvas* canvas() const { return canvas_; }
    // The signature once "입력" closed the dialog; nothing otherwise or for an empty pad.
    const std::optional<QByteArray>& signature() const { return signature_; }

private:
    void confirm();

    SignPadCanvas* canvas_;
    std::optional<QByteArray> signature_;
};

// Opens the sign pad over `parent` and hands `onDone` the signature PNG, or
// nothing when the user cancels, dismisses or confirms an empty pad.
// Returns the dialog, which deletes itself when closed.
SignPadDialog* showSignPad(QWidget* parent, const QString& title,
                           std::function<void(std::optional<QByteArray>)> onDone);

} // namespace veltaro
