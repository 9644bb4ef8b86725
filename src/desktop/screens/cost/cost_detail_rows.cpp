// The detail table's line rows: a line's cells, its grid and the reason of a refused figure.
#include "desktop/screens/cost/cost_detail_rows.h"

#include "desktop/screens/cost/cost_detail_page.h"
#include "desktop/widgets/cost/money_field.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
constexpr int kCellInset = 4;

QLineEdit* lineField(Qt::Alignment alignment)
{
    auto* field = new QLineEdit;
    setRole(field, "costDetailField");
    field->setAlignment(alignment | Qt::AlignVCenter);
    return field;
}

CostNumberField* numberField(CostNumberField::Kind kind, Qt::Alignment alignment)
{
    auto* field = new CostNumberField(kind);
    setRole(field, "costDetailField");
    field->setAlignment(alignment | Qt::AlignVCenter);
    return field;
}

} // namespace

// The row paints its own grid (a rule right of each cell and below the row, the amount cell
// shaded): 200 lines are 200 rows of seven controls, not of fourteen framed widgets. Under
// its cells, the reason of a refused price or quantity takes the row's own space.
DetailLineRow::DetailLineRow(const CostDetailPage::Line& line, bool plainCells, QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(detailgrid::lineHeight);
    const Qt::Alignment text = plainCells ? Qt::AlignLeft : Qt::AlignHCenter;
    const Qt::Alignment number = plainCells ? Qt::AlignRight : Qt::AlignHCenter;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 3);
    column->setSpacing(0);
    cells_ = new QWidget;
    cells_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column->addWidget(cells_);
    auto* row = new QHBoxLayout(cells_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto addCell = [row](QWidget* content, int width) {
        row->addSpacing(kCellInset);
        if (width > 0)
            content->setFixedWidth(width - 2 * kCellInset - 1);
        row->addWidget(content, width > 0 ? 0 : 1);
        row->addSpacing(kCellInset + 1);
        return content;
    };

    dateButton = new QPushButton;
    dateButton->setCursor(Qt::PointingHandCursor);
    showDate(line.usedDate);
    addCell(dateButton, detailgrid::dateWidth);

    description = lineField(text);
    description->setText(line.description);
    description->setCursorPosition(0); // a text longer than its cell shows its start
    addCell(description, 0);

    unitPrice = numberField(plainCells ? CostNumberField::Kind::typedWon : CostNumberField::Kind::won, number);
    unitPrice->setText(line.unitPrice);
    addCell(unitPrice, detailgrid::priceWidth);

    quantity = numberField(CostNumberField::Kind::quantity, number);
    quantity->setText(line.quantity);
    addCell(quantity, detailgrid::quantityWidth);

    amount = styledLabel(QString(), "costSum");
    amount->setAlignment(number | Qt::AlignVCenter);
    addCell(amount, detailgrid::amountWidth);

    note = lineField(text);
    note->setText(line.note);
    note->setCursorPosition(0);
    addCell(note, detailgrid::noteWidth);

    bin = new QToolButton;
    bin->setIcon(kitIcon(KitIcon::bin, AppColors::error, 18));
    bin->setAutoRaise(true);
    bin->setToolTip(QStringLiteral("삭제"));
    bin->setCursor(Qt::PointingHandCursor);
    keepOffTypingPath(bin);
    addCell(bin, detailgrid::binWidth);

    refusalNote = addRefusalNote(column, {unitPrice, quantity}, Qt::AlignRight);
    // One line, its right edge under the quantity's: the line is as wide as the row.
    refusalNote->setWordWrap(false);
    refusalNote->setContentsMargins(0, 0, detailgrid::amountWidth + detailgrid::noteWidth + detailgrid::binWidth, 0);
}

void DetailLineRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The cells' rules stop above a reason shown under them.
    const int cellsEnd = refusalNote->isVisible() ? cells_->geometry().bottom() + 1 : height() - 1;
    const QRect shade(amount->x() - kCellInset, 0, amount->width() + 2 * kCellInset, cellsEnd);
    painter.fillRect(shade, AppColors::pageBackground);
    painter.setPen(AppColors::border);
    for (const QWidget* cell :
         {static_cast<QWidget*>(dateButton), static_cast<QWidget*>(description), static_cast<QWidget*>(unitPrice),
          static_cast<QWidget*>(quantity), static_cast<QWidget*>(amount), static_cast<QWidget*>(note),
          static_cast<QWidget*>(bin)}) {
        const int x = cell->geometry().right() + kCellInset + 1;
        painter.drawLine(x, 0, x, cellsEnd);
    }
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void DetailLineRow::showDate(const std::optional<QDate>& date)
{
    dateButton->setText(date ? date->toString(QStringLiteral("MM-dd")) : QStringLiteral("날짜"));
    setRole(dateButton, date ? "costDetailDate" : "costDetailNoDate");
}

} // namespace veltaro
