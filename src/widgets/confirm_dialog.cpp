/*
 * Builds a modal column of title, message and button row, and reports the answer as the dialog's
 * result code. The methods that adjust it afterwards find the message and the button row by object
 * name and insert by position, so those names and the order of the items must stay in step with
 * the constructor. ask covers the plain yes-or-no case in one call.
 */
#include "widgets/confirm_dialog.h"

#include "theme/text_style.h"
#include "theme/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// The value for the button's "kind" property; primary leaves the switch and shares the fallback
// "filled".
QString kindOf(ConfirmDialog::Action action)
{
    switch (action) {
    case ConfirmDialog::Action::destructive: return QStringLiteral("danger");
    case ConfirmDialog::Action::destructiveFilled: return QStringLiteral("dangerFilled");
    case ConfirmDialog::Action::primary: break;
    }
    return QStringLiteral("filled");
}
} // namespace

ConfirmDialog::ConfirmDialog(QWidget* parent, const QString& title, const QString& message, const QString& actionWord,
                             Action action)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);

    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("confirmTitle"));
    setRole(titleLabel, "dialogTitle");
    layout->addWidget(titleLabel);

    auto* messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(QStringLiteral("confirmMessage"));
    messageLabel->setWordWrap(true);
    setTextStyle(messageLabel, TextStyle::bodyLarge);
    layout->addWidget(messageLabel);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("confirmButtons"));
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* confirm = new QPushButton(actionWord, this);
    confirm->setObjectName(QStringLiteral("actionButton"));
    // Set directly, without a repolish, because the new button has not been polished yet.
    confirm->setProperty("kind", kindOf(action));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

// Replaces the bodyLarge role from the constructor, since text styles and roles share one
// property.
void ConfirmDialog::setMessageRole(const char* role)
{
    if (auto* message = findChild<QLabel*>(QStringLiteral("confirmMessage")))
        setRole(message, role);
}

void ConfirmDialog::addNote(const QString& text, const char* role)
{
    auto* note = new QLabel(text, this);
    note->setObjectName(QStringLiteral("confirmNote"));
    note->setWordWrap(true);
    setRole(note, role);
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The button row is the column's last item: with title, message and buttons the count is 3 and
    // the note goes in at 2. A second note lands below the first.
    column->insertWidget(column->count() - 1, note); // above the buttons
}

QPushButton* ConfirmDialog::addAlternative(const QString& word, int result)
{
    auto* button = new QPushButton(word, this);
    auto* buttons = findChild<QHBoxLayout*>(QStringLiteral("confirmButtons"));
    // The row starts as stretch, cancel, action, so the first alternative goes in at 2 and later
    // ones follow it.
    buttons->insertWidget(buttons->count() - 1, button); // before the action word
    // exec() returns this number, so a caller offering an alternative runs the dialog itself and
    // compares the result.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

bool ConfirmDialog::ask(QWidget* parent, const QString& title, const QString& message, const QString& actionWord,
                        Action action)
{
    // Escape or closing the window counts as a rejection and gives false, like the cancel button.
    ConfirmDialog dialog(parent, title, message, actionWord, action);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace veltaro

#include "moc_confirm_dialog.cpp"
