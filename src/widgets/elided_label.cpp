#include "widgets/elided_label.h"

#include <QFontMetrics>

namespace veltaro {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    fullText_ = text;
    setToolTip(text);
    refresh();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void ElidedLabel::refresh()
{
    const int room = width() - contentsMargins().left() - contentsMargins().right();
    setText(fontMetrics().elidedText(fullText_, Qt::ElideRight, qMax(0, room)));
}

} // namespace veltaro
