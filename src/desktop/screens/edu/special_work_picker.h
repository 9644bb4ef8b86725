#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <optional>

class QListWidget;

namespace veltaro {

// "특별교육 작업(호수) 선택": the 39 works in the order of their numbers, the current one
// highlighted; a click answers its number, "닫기" nothing.
class SpecialWorkPicker : public FormDialog {
    Q_OBJECT
public:
    SpecialWorkPicker(QWidget* parent, std::optional<int> current);

    std::optional<int> chosen() const { return chosen_; }
    QListWidget* list() const { return list_; }
    void choose(int no);

private:
    QListWidget* list_ = nullptr;
    std::optional<int> chosen_;
};

std::optional<int> showSpecialWorkPicker(QWidget* parent, std::optional<int> current);

} // namespace veltaro
