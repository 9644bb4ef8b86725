/*
 * Lets the user pick one special-education work by its number from a modal list.
 * showSpecialWorkPicker() runs the dialog; a click on a row reaches choose(), which stores the
 * number and accepts, and the function then hands it back. Closing the dialog any other way gives
 * no value, so the caller can tell a cancel from a choice.
 */
#include "desktop/screens/edu/special_work_picker.h"

#include "constants/edu/edu_legal_content.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "models/accounts/user_role.h"
#include "theme/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// With the 56 wide number, the spacing of 10 and margins of 10 on both sides, a row needs 486,
// which fits the dialog's 560.
constexpr int kNameWidth = 400;

QWidget* workRow(const EduSpecialWork& work)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 6, 10, 6);
    line->setSpacing(10);
    QLabel* number = styledLabel(QStringLiteral("제%1호").arg(work.no), "eduBlockTitle");
    number->setFixedWidth(56);
    number->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    number->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    line->addWidget(number);
    // At most three lines of the name.
    QStringList lines = work.name.split(QLatin1Char('\n'));
    // mid() copes with shorter names; one of five lines keeps its first three and gets the "…".
    QString name = lines.mid(0, 3).join(QLatin1Char('\n'));
    if (lines.size() > 3)
        name += QStringLiteral("…");
    QLabel* text = styledLabel(name, "eduContentLine");
    // Keeps characters such as "<" in a name from being read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // A fixed width, so the row's height follows the wrapped lines.
    text->setFixedWidth(kNameWidth);
    // Wrapping can add lines beyond those counted above, so the height is capped too: a line
    // spacing of 18 gives 58.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 3 + 4);
    line->addWidget(text, 1, Qt::AlignTop);
    return row;
}
} // namespace

SpecialWorkPicker::SpecialWorkPicker(QWidget* parent, std::optional<int> current) : FormDialog(parent)
{
    setWindowTitle(QStringLiteral("특별교육 작업(호수) 선택"));
    resize(560, 480);
    auto* column = new QVBoxLayout(this);
    column->addWidget(styledLabel(QStringLiteral("특별교육 작업(호수) 선택"), "dialogTitle"));
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("specialWorkList"));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const EduSpecialWork& work : EduContentStd1::specialWorks()) {
        auto* item = new QListWidgetItem(list_);
        // The click handler reads the number back from here, so it does not depend on the row's
        // position.
        item->setData(Qt::UserRole, work.no);
        QWidget* row = workRow(work);
        // Measured once in the list, under the page's style rules.
        list_->setItemWidget(item, row);
        item->setSizeHint(row->sizeHint());
        // An empty current equals no number, so nothing is preselected then.
        if (current == work.no)
            list_->setCurrentItem(item);
    }
    // Done after the loop, when all rows have their heights.
    if (QListWidgetItem* item = list_->currentItem())
        list_->scrollToItem(item);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(item->data(Qt::UserRole).toInt()); });
    column->addWidget(list_, 1);
    auto* close = new QPushButton(QStringLiteral("닫기"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    column->addLayout(buttons);
}

void SpecialWorkPicker::choose(int no)
{
    // Stored before accept() ends exec(), after which chosen() is read.
    chosen_ = no;
    accept();
}

std::optional<int> showSpecialWorkPicker(QWidget* parent, std::optional<int> current)
{
    SpecialWorkPicker picker(parent, current);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.chosen();
}

} // namespace veltaro

#include "moc_special_work_picker.cpp"
