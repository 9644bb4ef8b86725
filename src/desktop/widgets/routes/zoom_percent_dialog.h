#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <optional>

class QLineEdit;

namespace veltaro {

// "확대 배율": one number field in percent ("50 ~ 300"), "취소" and "적용"; Enter applies.
class ZoomPercentDialog : public FormDialog {
    Q_OBJECT
public:
    ZoomPercentDialog(QWidget* parent, long percent);
    QLineEdit* field() const { return field_; }

    // The entered text on "적용", nothing on "취소" or when closed.
    static std::optional<QString> ask(QWidget* parent, long percent);

private:
    QLineEdit* field_;
};

} // namespace veltaro
