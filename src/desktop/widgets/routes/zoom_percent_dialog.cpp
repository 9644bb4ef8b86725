/*
 * Builds a small form around one text field and runs it modally through ask, which hands back the
 * raw text. Nothing is checked or converted here: whoever calls ask has to parse and limit the
 * number.
 */
#include "desktop/widgets/routes/zoom_percent_dialog.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "theme/app_theme.h"
#include "theme/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

ZoomPercentDialog::ZoomPercentDialog(QWidget* parent, long percent) : FormDialog(parent)
{
    setWindowTitle(QStringLiteral("확대 배율"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("확대 배율"));
    setTextStyle(title, TextStyle::titleMedium);
    column->addWidget(title);

    auto* row = new QHBoxLayout;
    field_ = new QLineEdit(QString::number(percent));
    field_->setObjectName(QStringLiteral("zoomPercentField"));
    // A hint for on-screen keyboards only; it does not stop other text from being typed or pasted.
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(field_, 1);
    auto* suffix = new QLabel(QStringLiteral("%"));
    setTextStyle(suffix, TextStyle::bodyLarge);
    row->addWidget(suffix);
    column->addLayout(row);
    auto* helper = new QLabel(QStringLiteral("50 ~ 300"));
    setTextStyle(helper, TextStyle::bodySmall);
    column->addWidget(helper);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    // Push buttons in a dialog are auto-default, so a focused cancel button would otherwise take
    // over Enter from the apply button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* apply = new QPushButton(QStringLiteral("적용"));
    apply->setObjectName(QStringLiteral("applyButton"));
    apply->setProperty("kind", QStringLiteral("filled"));
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(apply);
    column->addLayout(buttons);
    connect(field_, &QLineEdit::returnPressed, this, &QDialog::accept);
    // With the old value selected, typing replaces it at once.
    field_->selectAll();
    field_->setFocus();
}

std::optional<QString> ZoomPercentDialog::ask(QWidget* parent, long percent)
{
    // The page may close while the dialog is open; it then takes the dialog with it.
    QPointer<ZoomPercentDialog> dialog = new ZoomPercentDialog(parent, percent);
    const bool applied = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return std::nullopt;
    // The text is copied out first, because the field is a child of the dialog and goes with it.
    // From here on ask owns the deletion.
    const QString text = dialog->field()->text();
    delete dialog;
    return applied ? std::optional<QString>(text) : std::nullopt;
}

} // namespace veltaro

#include "moc_zoom_percent_dialog.cpp"
