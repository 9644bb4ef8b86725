#pragma once

#include <QCheckBox>

namespace veltaro {

// An on/off row: the label on the left, a sliding switch at the right end. A check box
// underneath, so it is read and set like one; a click anywhere on the row toggles it.
class SwitchBox : public QCheckBox {
    Q_OBJECT
public:
    explicit SwitchBox(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRectF trackRect() const;
};

} // namespace veltaro
