/*
 * Paints a check box as a label and a switch, leaving the checked state to the base class; the
 * size hint, the track and the knob all follow from the same constants.
 */
#include "widgets/switch_box.h"

#include "theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace veltaro {

namespace {
constexpr qreal kTrackWidth = 44;
constexpr qreal kTrackHeight = 24;
constexpr qreal kKnobInset = 3;
} // namespace

SwitchBox::SwitchBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize SwitchBox::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // A label 60 wide asks for 60 + 16 + 44 = 120, and the height is never below 24 + 8 = 32.
    return {textWidth + 16 + int(kTrackWidth), qMax(int(kTrackHeight) + 8, fontMetrics().height() + 8)};
}

QRectF SwitchBox::trackRect() const
{
    return {width() - kTrackWidth - 1, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight};
}

// The base class accepts only the area its style gives the indicator and label, which is not where
// the switch is drawn.
bool SwitchBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void SwitchBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(isEnabled() ? AppColors::text : AppColors::hint);
    painter.drawText(rect().adjusted(0, 0, -int(kTrackWidth) - 12, 0), Qt::AlignLeft | Qt::AlignVCenter, text());

    const QRectF track = trackRect();
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, kTrackHeight / 2, kTrackHeight / 2);
    const QColor on = isEnabled() ? AppColors::primary : AppColors::disabledBackground;
    painter.fillPath(trackPath, isChecked() ? on : AppColors::border);

    // The knob is 24 - 2 * 3 = 18 across; its left edge sits 3 from the track's left when off and
    // 44 - 3 - 18 = 23 when on.
    const qreal knob = kTrackHeight - 2 * kKnobInset;
    const qreal x = isChecked() ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + kKnobInset, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(AppColors::primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), kTrackHeight / 2 + 2, kTrackHeight / 2 + 2);
    }
}

} // namespace veltaro

#include "moc_switch_box.cpp"
