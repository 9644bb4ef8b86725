#include "widgets/growing_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace veltaro {

GrowingTextEdit::GrowingTextEdit(const QString& text, const QString& hint, QWidget* parent) : QPlainTextEdit(parent)
{
    setPlainText(text);
    setPlaceholderText(hint);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fitHeight);
    fitHeight();
}

QSize GrowingTextEdit::sizeHint() const
{
    const QMarginsF margins = contentsMargins();
    double lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const double height = std::max(1.0, lines) * fontMetrics().lineSpacing() + 2 * document()->documentMargin()
                          + margins.top() + margins.bottom() + 2;
    return {QPlainTextEdit::sizeHint().width(), int(std::ceil(height))};
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

void GrowingTextEdit::fitHeight()
{
    const int height = sizeHint().height();
    if (height != this->height()) {
        setFixedHeight(height);
        updateGeometry();
    }
}

} // namespace veltaro
