#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

class QCheckBox;
class QPushButton;

namespace veltaro {

// The answer of the output-section question. Callers use membership only: sections are
// merged in the order of their captions whatever the order here.
struct OutputSectionResult {
    QList<int> indexes;       // ticked section numbers, never empty, never an unavailable one
    bool printChosen = false; // "인쇄" (true) or "PDF 저장" (false)
};

// Asks which sections go into the merged PDF and whether to print or save it.
// Nothing is answered for "취소", Escape or a click outside.
std::optional<OutputSectionResult> showOutputSectionDialog(QWidget* caller, const QSet<int>& disabled,
                                                           const QStringList& labels);

class OutputSectionDialog : public FormDialog {
    Q_OBJECT
public:
    OutputSectionDialog(QWidget* parent, const QSet<int>& disabled, const QStringList& labels);

    QList<int> ticked() const { return ticked_; }
    std::optional<OutputSectionResult> answer() const { return answer_; }
    QCheckBox* checkBox(int section) const { return boxes_.value(section); }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* saveButton() const { return save_; }

private:
    void toggle(int section, bool on);
    void choose(bool print);
    void refreshButtons();

    QList<int> ticked_;
    QList<QCheckBox*> boxes_;
    QPushButton* cancel_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* save_ = nullptr;
    std::optional<OutputSectionResult> answer_;
};

} // namespace veltaro
