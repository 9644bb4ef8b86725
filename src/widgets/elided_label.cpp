#include "widgets/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextLayout>

#include <climits>
#include <cmath>

namespace veltaro {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    // Preferred, not Ignored: a row without a stretch for the label still gives it its text's
    // width, and the zero minimum lets it shrink to whatever is left.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    fullText_ = text;
    setToolTip(text);
    refresh();
    updateGeometry();
}

void ElidedLabel::setMaxLines(int lines)
{
    maxLines_ = lines == allLines ? allLines : qMax(1, lines);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(maxLines_ == allLines);
    setSizePolicy(policy);
    refresh();
    updateGeometry();
}

int ElidedLabel::fullTextWidth() const
{
    // Rounded up, and a pixel more: eliding measures in fractions and cuts a text that is
    // a fraction wider than its room.
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& line : fullText_.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return int(std::ceil(widest)) + 1;
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const int lines = maxLines_ == allLines ? 1 : maxLines_;
    if (lines == 1)
        return {0, qMax(QLabel::minimumSizeHint().height(), fontMetrics().height() + m.top() + m.bottom())};
    return {0, fontMetrics().lineSpacing() * lines + m.top() + m.bottom()};
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The shown text may already be cut (or empty while the label had no width): the hint
    // comes from the full text, or a row that gives the label only its hint hides it.
    int width = fullTextWidth() + m.left() + m.right();
    if (maxLines_ > 1)
        width = fullTextWidth() / maxLines_ + m.left() + m.right();
    if (maxLines_ == allLines)
        return {width, heightForWidth(width)};
    return {width, minimumSizeHint().height()};
}

bool ElidedLabel::hasHeightForWidth() const { return maxLines_ == allLines; }

int ElidedLabel::heightForWidth(int width) const
{
    if (maxLines_ != allLines)
        return QLabel::heightForWidth(width);
    const QMargins m = contentsMargins();
    const int lines = qMax(1, int(wrappedLines(qMax(1, width - m.left() - m.right()), INT_MAX).size()));
    return fontMetrics().lineSpacing() * lines + m.top() + m.bottom();
}

// The text is fitted once the label has its own font (a style sheet gives it at the polish)
// and again whenever its font or width changes.
bool ElidedLabel::event(QEvent* event)
{
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange)
        refresh();
    return handled;
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

// The first `lines` lines of the text wrapped at `width`, the last one cut with "…" when
// text is left over.
QStringList ElidedLabel::wrappedLines(int width, int lines) const
{
    QString flat = fullText_;
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font());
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
            shown << fontMetrics().elidedText(rest, Qt::ElideRight, width);
            break;
        }
        shown << flat.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return shown;
}

void ElidedLabel::refresh()
{
    // Fitted with the font it has before its polish, the text would be measured in a face and
    // size it never shows (each a font of its own to load) and fitted again at once.
    if (!testAttribute(Qt::WA_WState_Polished))
        return;
    const int room = qMax(0, width() - contentsMargins().left() - contentsMargins().right());
    if (maxLines_ == 1)
        setText(fontMetrics().elidedText(fullText_, Qt::ElideRight, room));
    else
        // Lines are joined with line breaks, which a plain-text label keeps.
        setText(wrappedLines(qMax(1, room), maxLines_ == allLines ? INT_MAX : maxLines_).join(QLatin1Char('\n')));
}

QString cutToChars(const QString& text, int maxChars)
{
    return text.size() > maxChars ? text.left(maxChars) + QChar(u'…') : text;
}

} // namespace veltaro

#include "moc_elided_label.cpp"
