#include "widgets/elided_label.h"

#include <QFontMetrics>
#include <QTextLayout>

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

void ElidedLabel::setMaxLines(int lines)
{
    maxLines_ = qMax(1, lines);
    refresh();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const
{
    if (maxLines_ == 1)
        return {0, QLabel::minimumSizeHint().height()};
    const QMargins m = contentsMargins();
    return {0, fontMetrics().lineSpacing() * maxLines_ + m.top() + m.bottom()};
}

QSize ElidedLabel::sizeHint() const
{
    return maxLines_ == 1 ? QLabel::sizeHint() : QSize(QLabel::sizeHint().width(), minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

namespace {
// The first `lines` lines of `text` wrapped at `width`, the last one cut with "…" when
// text is left over. Lines are joined with line breaks, which a plain-text label keeps.
QString elidedLines(const QString& text, const QFont& font, const QFontMetrics& fm, int width, int lines)
{
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList shown;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (shown.size() == lines - 1) {
            QString rest = flat.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            shown << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        shown << flat.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return shown.join(QLatin1Char('\n'));
}
} // namespace

void ElidedLabel::refresh()
{
    const int room = qMax(0, width() - contentsMargins().left() - contentsMargins().right());
    if (maxLines_ == 1)
        setText(fontMetrics().elidedText(fullText_, Qt::ElideRight, room));
    else
        setText(elidedLines(fullText_, font(), fontMetrics(), qMax(1, room), maxLines_));
}

} // namespace veltaro
