#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace veltaro {

// What the bulk-apply dialog answers.
struct RaBulkValue {
    bool applyWorkType = true;
    std::optional<QString> workType;
    bool applySubWork = false;
    QString subWork;
};

// "선택 n행에 적용": a work type (ticked at first) and a sub-work (unticked at first).
class RaBulkApplyDialog : public FormDialog {
    Q_OBJECT
public:
    RaBulkApplyDialog(const QStringList& workTypes, int ticked, QWidget* parent = nullptr);
    RaBulkValue value() const;
    QCheckBox* workTypeBox = nullptr;
    QComboBox* workTypePicker = nullptr;
    QCheckBox* subWorkBox = nullptr;
    QLineEdit* subWorkField = nullptr;
};

} // namespace veltaro
