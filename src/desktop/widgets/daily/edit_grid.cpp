/*
 * Keeps the table's texts in rows_ and draws them as line edits in one grid layout. Adding,
 * removing or replacing rows changes rows_ first and then rebuilds all the widgets, while typing
 * writes straight into rows_ without a rebuild. Pointers from input() and removeButton() therefore
 * hold only until the next change of rows.
 */
#include "desktop/widgets/daily/edit_grid.h"

#include "theme/theme_roles.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace veltaro {

namespace {
constexpr int kNumberWidth = 40;
constexpr int kRemoveWidth = 30;

QLabel* headCell(const QString& text)
{
    QLabel* head = styledLabel(text, "dailyGridHead");
    head->setAlignment(Qt::AlignCenter);
    return head;
}
} // namespace

EditGrid::EditGrid(QList<GridColumn> columns, Options options, QWidget* parent)
    : QFrame(parent), columns_(std::move(columns)), options_(options)
{
    setRole(this, "dailyGrid");
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    setRows({});
}

void EditGrid::setRows(const QList<Row>& rows)
{
    rows_ = rows;
    if (rows_.isEmpty() && options_.keepOne)
        rows_.append(Row{});
    rebuild();
}

void EditGrid::addRow(const Row& row)
{
    rows_.append(row);
    rebuild();
}

void EditGrid::removeRow(int index)
{
    // With keepOne the last row is refused here too, so the rule also holds for callers other than
    // the disabled button.
    if (index < 0 || index >= rows_.size() || (options_.keepOne && rows_.size() <= 1))
        return;
    rows_.removeAt(index);
    rebuild();
}

// value() gives an empty list or a null pointer outside the range, so an unknown row or column
// returns null.
QLineEdit* EditGrid::input(int row, int column) const { return inputs_.value(row).value(column); }

QToolButton* EditGrid::removeButton(int row) const { return removeButtons_.value(row); }

void EditGrid::rebuild()
{
    while (QLayoutItem* item = grid_->takeAt(0)) {
        // A rebuild can start in the clicked signal of a remove button that is itself in this
        // grid, so the widgets are deleted later and not during their own signal.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    inputs_.clear();
    removeButtons_.clear();

    const int first = options_.numbered ? 1 : 0;
    const int removeColumn = first + int(columns_.size());
    if (options_.numbered) {
        grid_->addWidget(headCell(QStringLiteral("No")), 0, 0);
        grid_->setColumnMinimumWidth(0, kNumberWidth);
    }
    for (int c = 0; c < columns_.size(); ++c) {
        const GridColumn& column = columns_[c];
        if (!column.head.isEmpty()) {
            int span = 1;
            // Heads "A", "", "B" give A a span of 2 and B a span of 1; in a numbered grid A starts
            // at grid column 1 and B at 3. A column with an empty head adds no cell itself.
            while (c + span < columns_.size() && columns_[c + span].head.isEmpty())
                ++span;
            grid_->addWidget(headCell(column.head), 0, first + c, 1, span);
        }
        grid_->setColumnStretch(first + c, column.width > 0 ? 0 : column.stretch);
        if (column.width > 0)
            grid_->setColumnMinimumWidth(first + c, column.width);
    }
    grid_->addWidget(headCell({}), 0, removeColumn);
    grid_->setColumnMinimumWidth(removeColumn, kRemoveWidth);

    for (int r = 0; r < rows_.size(); ++r) {
        if (options_.numbered) {
            QLabel* number = styledLabel(QString::number(r + 1), "dailyGridNumber");
            number->setAlignment(Qt::AlignCenter);
            grid_->addWidget(number, r + 1, 0);
        }
        QList<QLineEdit*> line;
        for (int c = 0; c < columns_.size(); ++c) {
            auto* input = new QLineEdit(rows_[r].values.value(c));
            input->setPlaceholderText(columns_[c].hint);
            setRole(input, "dailyGridCell");
            if (columns_[c].width > 0)
                input->setFixedWidth(columns_[c].width);
            // The captured r and c stay right because each added or removed row rebuilds the
            // inputs with new indexes.
            connect(input, &QLineEdit::textChanged, this, [this, r, c](const QString& text) {
                // A row may hold fewer values than there are columns: typing in column 2 of an
                // empty row first pads it to three values, then sets the third.
                while (rows_[r].values.size() <= c)
                    rows_[r].values.append(QString());
                rows_[r].values[c] = text;
            });
            grid_->addWidget(input, r + 1, first + c);
            line << input;
        }
        inputs_ << line;
        auto* remove = new QToolButton;
        remove->setText(QStringLiteral("×"));
        remove->setToolTip(QStringLiteral("삭제"));
        setRole(remove, "dailyGridRemove");
        remove->setFixedWidth(kRemoveWidth);
        remove->setEnabled(!options_.keepOne || rows_.size() > 1);
        connect(remove, &QToolButton::clicked, this, [this, r] { removeRow(r); });
        grid_->addWidget(remove, r + 1, removeColumn);
        removeButtons_ << remove;
    }
}

} // namespace veltaro

#include "moc_edit_grid.cpp"
