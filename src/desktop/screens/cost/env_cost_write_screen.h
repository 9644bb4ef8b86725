#pragma once

#include "desktop/screens/cost/cost_usage_editor.h"

#include <array>

namespace veltaro {

// Page 1 of an environmental cost statement: the fifteen rows of the table with 전회까지 and
// 금회 on the ten leaves, the computed 누계 and "계", and one signer.
class EnvCostWriteScreen : public CostUsageEditor {
    Q_OBJECT
public:
    static const CostLedger& ledger();

    EnvCostWriteScreen(std::optional<QString> id, QString round, QWidget* parent = nullptr);

    EnvUsageForm currentForm() const;
    QLineEdit* prevField(int leaf) const { return prev_[leaf]; }
    QLineEdit* monthAmountField(int leaf) const { return month_[leaf]; }
    QLabel* totalLabel(int leaf) const { return totals_[leaf]; }
    // "계": 0 전회까지, 1 금회, 2 누계.
    QLabel* sumLabel(int column) const { return sums_[column]; }

protected:
    Writes writes() const override;
    void refreshSums() override;

private:
    QWidget* amountsTable();
    void showForm(const EnvUsageForm& form);

    std::array<QLineEdit*, EnvUsageForm::leaves> prev_{};
    std::array<QLineEdit*, EnvUsageForm::leaves> month_{};
    std::array<QLabel*, EnvUsageForm::leaves> totals_{};
    std::array<QLabel*, 3> sums_{};
};

} // namespace veltaro
