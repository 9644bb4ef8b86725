/*
 * Dims a page and paints a card with a progress ring over it. setProgress stores the numbers and
 * asks for a repaint; paintEvent then derives arc, percentage and label from them. The timer only
 * turns the arc of an unknown total and rests while the overlay is hidden. The overlay is in no
 * layout, so an event filter on the page makes it follow the page's size.
 */
#include "desktop/widgets/archive/progress_overlay.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace veltaro {

namespace {
constexpr int kRing = 92;
constexpr int kCardWidth = 220;
constexpr int kCardHeight = 180;
} // namespace

ProgressOverlay::ProgressOverlay(QWidget* page) : QWidget(page), spin_(new QTimer(this))
{
    setObjectName(QStringLiteral("progressOverlay"));
    // Without this, mouse events the overlay leaves unhandled would travel on to the page beneath.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    spin_->setInterval(16);
    connect(spin_, &QTimer::timeout, this, [this] {
        // Sixty steps of 6 degrees make one turn, about 960 ms at 16 ms a step.
        angle_ = (angle_ + 6) % 360;
        update();
    });
    page->installEventFilter(this);
    setGeometry(page->rect());
    hide();
}

void ProgressOverlay::setProgress(int done, int total, const QString& label)
{
    done_ = done;
    total_ = total;
    label_ = label;
    // A hidden overlay leaves its timer alone; showEvent starts it if the total is still unknown.
    if (isVisible())
        total_ < 1 ? spin_->start() : spin_->stop();
    update();
}

std::optional<double> ProgressOverlay::fraction() const
{
    if (total_ < 1)
        return std::nullopt;
    return std::clamp(double(done_) / total_, 0.0, 1.0);
}

QString ProgressOverlay::percentText() const
{
    if (total_ < 1)
        return {};
    return QString::number(std::lround(double(done_) / total_ * 100)) + QLatin1Char('%');
}

QString ProgressOverlay::labelText() const { return label_.isEmpty() ? QStringLiteral("처리 중…") : label_; }

bool ProgressOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ProgressOverlay::showEvent(QShowEvent*)
{
    // Widgets added to the page after the overlay would otherwise be stacked above it.
    raise();
    setFocus();
    if (total_ < 1)
        spin_->start();
}

void ProgressOverlay::hideEvent(QHideEvent*) { spin_->stop(); }

void ProgressOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 102));

    const QRectF card(width() / 2.0 - kCardWidth / 2.0, height() / 2.0 - kCardHeight / 2.0, kCardWidth, kCardHeight);
    // Each layer is the card grown by i and moved 2 px down; the faint layers overlap, so the
    // shadow is darkest next to the card.
    for (int i = 3; i > 0; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), AppRadius::lgAll + i, AppRadius::lgAll + i);
        p.fillPath(shadow, QColor(0, 0, 0, 12));
    }
    QPainterPath body;
    body.addRoundedRect(card, AppRadius::lgAll, AppRadius::lgAll);
    p.fillPath(body, Qt::white);

    const QRectF ring(card.center().x() - kRing / 2.0, card.top() + 24, kRing, kRing);
    // The 7 px pen is centred on this line and reaches 3.5 px outwards, so an inset of 4 keeps it
    // inside the ring.
    const QRectF arc = ring.adjusted(4, 4, -4, -4);
    p.setPen(QPen(AppColors::border, 7));
    p.drawEllipse(arc);
    p.setPen(QPen(AppColors::primary, 7, Qt::SolidLine, Qt::RoundCap));
    if (const std::optional<double> part = fraction()) {
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. Starting
        // at 90 * 16 is twelve o'clock and a negative span runs clockwise: a fraction of 0.25
        // gives -1440, a quarter turn.
        p.drawArc(arc, 90 * 16, -int(std::lround(*part * 360 * 16)));
        QFont big = AppTheme::font(TextStyle::titleLarge);
        big.setBold(true);
        p.setFont(big);
        p.drawText(ring, Qt::AlignCenter, percentText());
    } else {
        p.drawArc(arc, -angle_ * 16, 90 * 16);
    }
    QFont text = AppTheme::font(TextStyle::bodyMedium);
    text.setWeight(QFont::DemiBold);
    p.setFont(text);
    p.setPen(AppColors::text);
    p.drawText(QRectF(card.left() + 8, ring.bottom() + 10, card.width() - 16, 28), Qt::AlignCenter, labelText());
}

} // namespace veltaro

#include "moc_progress_overlay.cpp"
