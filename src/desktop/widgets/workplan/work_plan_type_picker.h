#pragma once

#include "constants/workplan/work_plan_type.h"
#include "desktop/widgets/kit/form_dialog.h"

#include <QList>

class QPushButton;
class QToolButton;

namespace veltaro {

// The kind of a new work plan, chosen from the catalogue grouped by category. Answers the
// chosen kind, or null when closed with "닫기" or Escape.
const WorkPlanType* showWorkPlanTypePicker(QWidget* page);

class WorkPlanTypePicker : public FormDialog {
    Q_OBJECT
public:
    explicit WorkPlanTypePicker(QWidget* parent = nullptr);

    const WorkPlanType* chosen() const { return chosen_; }
    // The categories in the order shown, and the cards of each.
    QStringList groups() const { return groups_; }
    QList<QPushButton*> cards(const QString& category) const;
    QToolButton* closeButton() const { return close_; }

private:
    QWidget* buildBand();
    QWidget* buildGroups();

    const WorkPlanType* chosen_ = nullptr;
    QStringList groups_;
    QList<QPushButton*> cards_;
    QToolButton* close_ = nullptr;
};

} // namespace veltaro
