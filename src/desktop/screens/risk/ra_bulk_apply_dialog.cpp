/*
 * Builds a small modal form in which two check boxes each enable one input, and packs the state of
 * all four into a RaBulkValue. The dialog changes no rows itself. It ends accepted or rejected,
 * and the code that ran it reads value() afterwards.
 */
#include "desktop/screens/risk/ra_bulk_apply_dialog.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "widgets/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

RaBulkApplyDialog::RaBulkApplyDialog(const QStringList& workTypes, int ticked, QWidget* parent) : FormDialog(parent)
{
    setWindowTitle(QStringLiteral("선택 %1행에 적용").arg(ticked));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(RaKit::label(windowTitle(), "raDialogTitle"));
    auto* typeLine = new QHBoxLayout;
    workTypeBox = new QCheckBox(QStringLiteral("대표공종"));
    workTypeBox->setChecked(true);
    workTypePicker = new QComboBox;
    workTypePicker->addItems(workTypes);
    workTypePicker->setMinimumWidth(220);
    typeLine->addWidget(workTypeBox);
    typeLine->addWidget(workTypePicker, 1);
    auto* subLine = new QHBoxLayout;
    subWorkBox = new QCheckBox(QStringLiteral("세부작업"));
    subWorkField = textField(QStringLiteral("세부작업 입력"), 34);
    subWorkField->setEnabled(false);
    subLine->addWidget(subWorkBox);
    subLine->addWidget(subWorkField, 1);
    // The connections act on later toggles only, so the starting state is set by hand above: the
    // work type box is ticked and its picker left enabled, the sub-work box is unticked and its
    // field disabled.
    connect(workTypeBox, &QCheckBox::toggled, workTypePicker, &QWidget::setEnabled);
    connect(subWorkBox, &QCheckBox::toggled, subWorkField, &QWidget::setEnabled);
    layout->addLayout(typeLine);
    layout->addLayout(subLine);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton* apply = RaKit::button(KitIcon::edit, QStringLiteral("적용"), true, [this] { accept(); });
    apply->setObjectName(QStringLiteral("acceptButton"));
    makeConfirming(apply, cancel);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    setFixedWidth(360 + 48);
}

// Fills both values whatever the boxes say, so a caller must test applyWorkType and applySubWork
// before using them. workType is empty when the picker has no current entry, as with an empty work
// type list. subWork is trimmed and may be "" even when its box is ticked.
RaBulkValue RaBulkApplyDialog::value() const
{
    return {
        .applyWorkType = workTypeBox->isChecked(),
        .workType = workTypePicker->currentIndex() >= 0 ? std::optional(workTypePicker->currentText()) : std::nullopt,
        .applySubWork = subWorkBox->isChecked(),
        .subWork = subWorkField->text().trimmed(),
    };
}

} // namespace veltaro

#include "moc_ra_bulk_apply_dialog.cpp"
