/*
 * Keeps a plain text input as tall as its wrapped text. Both a text change and a resize lead to
 * fitHeight, since a new width can change how many lines the same text takes.
 */
#include "widgets/growing_text_edit.h"

#include "widgets/controls.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

#include <cmath>

namespace veltaro {

GrowingTextEdit::GrowingTextEdit(const QString& hint, int minHeight, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), minHeight_(minHeight), maxLines_(maxLines)
{
    setPlaceholderText(hint);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(maxLines_ > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fitHeight);
    limitTypedText(this);
    fitHeight();
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

void GrowingTextEdit::fitHeight()
{
    // Count the laid-out lines of every block: wrapped lines count too.
    int lines = 0;
    // An empty block, or one without laid-out lines, still counts as one line.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    if (maxLines_ > 0)
        lines = qMin(lines, maxLines_);
    const int lineHeight = fontMetrics().lineSpacing();
    const QMargins margins = contentsMargins();
    // Three lines of 17 pixels with a document margin of 4 and no contents margins want 51 + 8 + 4
    // = 63 pixels.
    const int wanted =
        lines * lineHeight + int(std::ceil(document()->documentMargin() * 2)) + margins.top() + margins.bottom() + 4;
    const int height = qMax(minHeight_, wanted);
    // Setting the height brings another resizeEvent and so another call here; the comparison ends
    // that loop once the height settles.
    if (height != this->height())
        setFixedHeight(height);
}

} // namespace veltaro

#include "moc_growing_text_edit.cpp"
