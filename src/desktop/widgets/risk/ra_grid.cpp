/*
 * Implements a multi-line text box that sizes itself to its text, a three-item score picker, and
 * builders for a grid's header row. The text box has one sizing routine, fitHeight(), which runs
 * on text changes, on resizes and when the line cap changes. The header band pairs each title with
 * a column and leaves the cell widths to RaKit::addCell.
 */
#include "desktop/widgets/risk/ra_grid.h"

#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>

#include <algorithm>

namespace veltaro {

RaGrowingText::RaGrowingText(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent)
{
    setObjectName(QStringLiteral("raGridText"));
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { fitHeight(); });
    limitTypedText(this);
    // The height follows the font and padding the style sheet gives.
    ensurePolished();
    // The initial text was set by the base constructor, before the contentsChanged connection
    // existed, so the first fit must be made here.
    fitHeight();
}

void RaGrowingText::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width can rewrap the text, so lines are counted again after the base class has laid it
    // out.
    fitHeight();
}

void RaGrowingText::setMaxLines(int lines)
{
    maxLines_ = lines;
    fitHeight();
}

void RaGrowingText::fitHeight()
{
    // QPlainTextEdit's document reports its height in lines, not pixels.
    int lines = std::max(1, int(document()->size().height()));
    if (maxLines_ > 0 && lines > maxLines_) {
        lines = maxLines_;
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    const int lineHeight = fontMetrics().lineSpacing();
    const int frame = contentsMargins().top() + contentsMargins().bottom() + int(document()->documentMargin() * 2) + 6;
    const int height = std::max(34, lines * lineHeight + frame);
    // setFixedHeight() leads back here through resizeEvent(); skipping an unchanged height ends
    // that loop.
    if (height != this->height())
        setFixedHeight(height);
}

RaScoreChoice::RaScoreChoice(int value, QWidget* parent) : QComboBox(parent)
{
    setRole(this, "raScoreChoice");
    for (int score = 1; score <= 3; ++score)
        addItem(QString::number(score), score);
    setValue(value);
}

// Out-of-range scores are clamped: 0 selects 1 and 7 selects 3, at index 2. value() relies on
// items ascending from 1.
void RaScoreChoice::setValue(int value) { setCurrentIndex(std::clamp(value, 1, 3) - 1); }

namespace RaGrid {

QLabel* headerCell(const QString& text)
{
    auto* cell = new QLabel(text);
    cell->setAlignment(Qt::AlignCenter);
    setRole(cell, "raGridHead");
    return cell;
}

QWidget* headerBand(const QStringList& titles, const QList<RaKit::Column>& columns)
{
    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("raGridHeader"));
    band->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    // Stops at the shorter list, so a title without a column is left out.
    for (qsizetype i = 0; i < titles.size() && i < columns.size(); ++i)
        RaKit::addCell(row, headerCell(titles.at(i)), columns.at(i));
    return band;
}

} // namespace RaGrid

} // namespace veltaro

#include "moc_ra_grid.cpp"
