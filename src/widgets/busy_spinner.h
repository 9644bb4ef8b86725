#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace veltaro {

// A small turning arc shown while an action runs.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(QColor color, int size = 20, qreal stroke = 2.0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    qreal stroke_;
    int angle_ = 0;
    QTimer* timer_;
};

// A page holding one large spinner in its middle, shown while a screen loads.
QWidget* busyPage();

} // namespace veltaro
