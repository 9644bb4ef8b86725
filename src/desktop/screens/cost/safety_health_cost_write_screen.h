/*
 * Declares the editor page that adds named categories and a second signer to the shared cost
 * editor. The base class drives it through two overrides: writes() supplies the record to store or
 * print, and refreshSums() recomputes the labels from the typed amounts.
 */
#pragma once

#include "desktop/screens/cost/cost_usage_editor.h"

#include <array>

namespace veltaro {

// Page 1 of a safety-and-health cost statement: the nine categories with 전월, 금월 and the
// computed 누계, and two signers ("안전관리자", "안전보건관리책임자").
class SafetyHealthCostWriteScreen : public CostUsageEditor {
    Q_OBJECT
public:
    static const CostLedger& ledger();

    SafetyHealthCostWriteScreen(std::optional<QString> id, QString round, QWidget* parent = nullptr);

    // Reads the widgets at the moment of the call, so it belongs on the GUI thread and after
    // construction.
    ShcUsageForm currentForm() const;
    QLineEdit* nameField(int category) const { return names_[category]; }
    QLineEdit* prevField(int category) const { return prev_[category]; }
    QLineEdit* monthAmountField(int category) const { return month_[category]; }
    QLabel* totalLabel(int category) const { return totals_[category]; }
    // "계": 0 전월, 1 금월, 2 누계.
    QLabel* sumLabel(int column) const { return sums_[column]; }
    QLineEdit* writerField() const { return writer_; }
    SealCell* writerSeal() const { return writerSeal_; }

protected:
    Writes writes() const override;
    void refreshSums() override;

private:
    QWidget* amountsTable();
    void showForm(const ShcUsageForm& form);

    // These arrays share one index, the category from 0. The pointers stay null until
    // amountsTable() fills them.
    std::array<QLineEdit*, ShcUsageForm::categories> names_{};
    std::array<QLineEdit*, ShcUsageForm::categories> prev_{};
    std::array<QLineEdit*, ShcUsageForm::categories> month_{};
    std::array<QLabel*, ShcUsageForm::categories> totals_{};
    std::array<QLabel*, 3> sums_{};
    QLineEdit* writer_ = nullptr;
    SealCell* writerSeal_ = nullptr;
};

} // namespace veltaro
