#include "widgets/long_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace veltaro {

namespace {
// A break inside a line is made at the last space this near its end, else anywhere.
constexpr int kSpaceReach = 80;
} // namespace

LongTextView::LongTextView(const QString& text, int maxHeight, QWidget* parent)
    : QPlainTextEdit(parent), maxHeight_(maxHeight)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setFullText(text);
}

QString LongTextView::inPieces(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / paragraphChars + 1);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            out += QStringView(text).mid(lineStart, i - lineStart + 1);
            lineStart = i + 1;
            continue;
        }
        if (i - lineStart + 1 < paragraphChars)
            continue;
        // The piece ends at the last space in reach (kept on this line), else here.
        qsizetype end = i;
        for (qsizetype j = i; j > i - kSpaceReach && j > lineStart; --j) {
            if (text[j].isSpace()) {
                end = j;
                break;
            }
        }
        out += QStringView(text).mid(lineStart, end - lineStart + 1);
        out += QLatin1Char('\n');
        lineStart = end + 1;
        i = end;
    }
    out += QStringView(text).mid(lineStart);
    return out;
}

void LongTextView::setFullText(const QString& text)
{
    fullText_ = text;
    setPlainText(text.size() > paragraphChars ? inPieces(text) : text);
    fitHeight();
}

QSize LongTextView::sizeHint() const { return {QPlainTextEdit::sizeHint().width(), height()}; }

QSize LongTextView::minimumSizeHint() const { return {fontMetrics().averageCharWidth() * 8, height()}; }

void LongTextView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

// Short text: as tall as its wrapped lines, laid out whole (a few hundred characters).
// Long text: the most height allowed, its blocks laid out as they scroll into view.
void LongTextView::fitHeight()
{
    const int lineHeight = fontMetrics().lineSpacing();
    int wanted = maxHeight_;
    if (fullText_.size() <= paragraphChars * 4) {
        qreal height = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            height += document()->documentLayout()->blockBoundingRect(block).height();
        const QMargins margins = contentsMargins();
        wanted = std::min(maxHeight_, int(std::ceil(height)) + margins.top() + margins.bottom() + 2);
    }
    wanted = std::max(wanted, lineHeight + 2);
    if (height() != wanted)
        setFixedHeight(wanted);
}

} // namespace veltaro

#include "moc_long_text_view.cpp"
