#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <optional>

class QLineEdit;

namespace veltaro {

// "비밀번호 초기화 — <name>": a generated password the user may change or draw again.
class PasswordResetDialog : public FormDialog {
    Q_OBJECT
public:
    PasswordResetDialog(QWidget* parent, const QString& name);
    QLineEdit* field() const { return field_; }
    // The field's text after "초기화"; nothing after "취소".
    static std::optional<QString> ask(QWidget* parent, const QString& name);

private:
    QLineEdit* field_ = nullptr;
};

// "초기화 완료": the new password once, selectable, with "복사" (the dialog stays) and "확인".
class PasswordShownDialog : public FormDialog {
    Q_OBJECT
public:
    PasswordShownDialog(QWidget* parent, const QString& name, const QString& password);
};

} // namespace veltaro
