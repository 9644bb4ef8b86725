/*
 * Draws a three-quarter arc whose start angle a timer moves on, each tick asking for a repaint.
 * The timer follows the show and hide events, so a hidden spinner costs no ticks.
 */
#include "widgets/busy_spinner.h"

#include "theme/app_colors.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace veltaro {

BusySpinner::BusySpinner(QColor color, int size, qreal stroke, QWidget* parent)
    : QWidget(parent), color_(std::move(color)), stroke_(stroke), timer_(new QTimer(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        // 8 degrees every 16 ms makes a full turn in 45 ticks, about 0.7 seconds.
        angle_ = (angle_ + 8) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color_, stroke_, Qt::SolidLine, Qt::RoundCap));
    // Half the pen's width falls outside the arc's path, so a stroke of 3 needs 2.5 pixels to stay
    // unclipped.
    const qreal inset = stroke_ / 2 + 1;
    // Qt counts arcs in sixteenths of a degree, counterclockwise; the negated start makes the arc
    // turn clockwise.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -angle_ * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent*) { timer_->start(); }
void BusySpinner::hideEvent(QHideEvent*) { timer_->stop(); }

QWidget* busyPage()
{
    auto* page = new QWidget;
    (new QVBoxLayout(page))->addWidget(new BusySpinner(AppColors::primary, 32, 3.0), 0, Qt::AlignCenter);
    return page;
}

} // namespace veltaro

#include "moc_busy_spinner.cpp"
