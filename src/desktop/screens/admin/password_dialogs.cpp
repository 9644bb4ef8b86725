/*
 * Builds the two dialogs of a password reset: one asks for the new password, the other shows it so
 * it can be passed on. Both start from the same modal column with a heading and end in a row of
 * buttons. Neither changes an account; the caller takes the text from ask(), does the reset and
 * then opens the second dialog with the result.
 */
#include "desktop/screens/admin/password_dialogs.h"

#include "desktop/screens/admin/user_account_form.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// Sets up the parts both dialogs share and returns the column for the caller to fill from top to
// bottom. The layout belongs to the dialog, and widgets added to it become the dialog's children.
QVBoxLayout* dialogColumn(QDialog* dialog, const QString& title)
{
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setMinimumWidth(400);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    QLabel* heading = styledLabel(title, "dialogTitle");
    heading->setObjectName(QStringLiteral("dialogHeading"));
    column->addWidget(heading);
    return column;
}

QLabel* bodyText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextStyle(label, TextStyle::bodyMedium);
    return label;
}

// A null kind leaves the property unset, as for the cancel button, so the button keeps its default
// look.
QPushButton* dialogButton(const QString& text, const char* name, const char* kind)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    if (kind)
        button->setProperty("kind", QLatin1String(kind));
    return button;
}
} // namespace

PasswordResetDialog::PasswordResetDialog(QWidget* parent, const QString& name) : FormDialog(parent)
{
    QVBoxLayout* column = dialogColumn(this, QStringLiteral("비밀번호 초기화 — ") + name);
    column->addWidget(bodyText(QStringLiteral("새 비밀번호를 설정합니다. 초기화 후 사용자에게 전달하세요.")));
    column->addWidget(fieldCaption(QStringLiteral("새 비밀번호")));
    column->addWidget(passwordField(field_));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = dialogButton(QStringLiteral("취소"), "cancelButton", nullptr);
    QPushButton* reset = dialogButton(QStringLiteral("초기화"), "actionButton", "filled");
    buttons->addWidget(cancel);
    buttons->addWidget(reset);
    column->addLayout(buttons);
    makeConfirming(reset, cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, &QDialog::accept);
}

// Blocks until the dialog is closed. Esc and the window's close button reject a QDialog just as
// "취소" does, so they also give nullopt. An emptied field comes back as an empty string, which the
// caller must tell apart from nullopt.
std::optional<QString> PasswordResetDialog::ask(QWidget* parent, const QString& name)
{
    PasswordResetDialog dialog(parent, name);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is copied out before the dialog on the stack, and the field with it, is destroyed.
    return dialog.field_->text();
}

PasswordShownDialog::PasswordShownDialog(QWidget* parent, const QString& name, const QString& password)
    : FormDialog(parent)
{
    QVBoxLayout* column = dialogColumn(this, QStringLiteral("초기화 완료"));
    column->addWidget(bodyText(name + QStringLiteral(" 님의 새 비밀번호:")));
    QLabel* shown = styledLabel(password, "adminPassword");
    shown->setObjectName(QStringLiteral("newPassword"));
    // Selectable by mouse and keyboard, so the password can also be copied by hand without the
    // button.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(shown);
    column->addWidget(bodyText(QStringLiteral("이 비밀번호를 사용자에게 전달하세요.")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* copy = dialogButton(QStringLiteral("복사"), "copyButton", "outlined");
    QPushButton* done = dialogButton(QStringLiteral("확인"), "actionButton", "filled");
    buttons->addWidget(copy);
    buttons->addWidget(done);
    column->addLayout(buttons);
    done->setDefault(true);
    // The lambda holds its own copy of the password, because the constructor's reference may be
    // gone by the time the button is clicked.
    connect(copy, &QPushButton::clicked, this, [this, password] {
        QGuiApplication::clipboard()->setText(password);
        Toast::show(this, QStringLiteral("복사했습니다."));
    });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace veltaro

#include "moc_password_dialogs.cpp"
