/*
 * Fills the shared cost editor with the safety-and-health ledger's parts: a table of numbered
 * categories with editable names and two typed amounts each, and a second signer beside the
 * reviewer the base provides. The constructor creates the widgets and then opens the statement,
 * whose form arrives in showForm. Edits lead to refreshSums, and writes() collects the fields
 * through currentForm. One category index runs through the widget arrays and the form's lists
 * alike.
 */
#include "desktop/screens/cost/safety_health_cost_write_screen.h"

#include "desktop/widgets/cost/seal_cell.h"
#include "models/cost/cost_money.h"
#include "models/sites/site.h" // openStatement holds the sites it reads
#include "platform/clock/clock.h"
#include "services/cost/cost_statement_services.h"
#include "services/cost/safety_health_cost_pdf.h"
#include "theme/theme_roles.h"
#include "widgets/toast.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace veltaro {

namespace {
} // namespace

// Created once, on the first call, and static so that the constructor can hand it to the base
// class before this part of the object exists. The base keeps its own copy.
const CostLedger& SafetyHealthCostWriteScreen::ledger()
{
    static const CostLedger ledger{SafetyHealthCostPdf::docName,
                                   QStringLiteral("/desktop/shc"),
                                   {QStringLiteral("사용내역서"), QStringLiteral("상세내역서"),
                                    QStringLiteral("증빙서류"), QStringLiteral("사진대지")},
                                   SafetyHealthCostService::table};
    return ledger;
}

SafetyHealthCostWriteScreen::SafetyHealthCostWriteScreen(std::optional<QString> id, QString round, QWidget* parent)
    : CostUsageEditor(ledger(), std::move(id), std::move(round), parent)
{
    // The writer's field and seal must exist before signerTable receives their pointers below; the
    // reviewer's pair has to come from the base class.
    writer_ = new QLineEdit;
    setRole(writer_, "costField");
    writer_->setAlignment(Qt::AlignCenter);
    writer_->setPlaceholderText(QStringLiteral("성명"));
    writerSeal_ = new SealCell;
    buildPage(QStringLiteral("월  산업안전보건관리비 사용내역서"), nullptr, amountsTable(),
              signerTable({{QStringLiteral("안전관리자"), {writer_, writerSeal_}},
                           {QStringLiteral("안전보건관리책임자"), {reviewer_, reviewerSeal_}}},
                          {34, 40, 26}));
    // A new statement is carried over from the site's latest one whatever its round, unlike the
    // environmental screen, which asks for the same round. The form is shown in fields that
    // buildPage has already placed.
    openStatement<ShcUsageForm, SafetyHealthCost>(
        &SafetyHealthCostService::getById,
        [](const QString& siteId) { return SafetyHealthCostService::latest(siteId); },
        [this](const ShcUsageForm& form) { showForm(form); });
}

QWidget* SafetyHealthCostWriteScreen::amountsTable()
{
    auto* host = new QWidget;
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 12, 0, 0);
    grid->setSpacing(0);
    const QStringList heads{QStringLiteral("항목"), QStringLiteral("전월"), QStringLiteral("금월"),
                            QStringLiteral("누계")};
    for (int column = 0; column < 4; ++column) {
        grid->addWidget(labelCell(heads[column]), 0, column);
        // 40 + 3 * 20 = 100, so the name column takes two fifths of the width.
        grid->setColumnStretch(column, column == 0 ? 40 : 20);
    }
    for (int i = 0; i < ShcUsageForm::categories; ++i) {
        names_[i] = new QLineEdit;
        setRole(names_[i], "costField");
        // The number is a separate label before the field, not part of the name: category 0 shows
        // "1. " and currentForm reads the bare name.
        QWidget* nameCell =
            fieldCell(names_[i], nullptr, styledLabel(QString::number(i + 1) + QStringLiteral(". "), "costSum"));
        prev_[i] = moneyField();
        month_[i] = moneyField();
        totals_[i] = styledLabel(QString(), "costSum");
        grid->addWidget(nameCell, i + 1, 0);
        grid->addWidget(fieldCell(prev_[i]), i + 1, 1);
        grid->addWidget(fieldCell(month_[i]), i + 1, 2);
        grid->addWidget(readOnlyCell(totals_[i]), i + 1, 3);
    }
    // The heads use row 0 and the categories rows 1 to `categories`, which puts the total row at
    // `categories` + 1.
    grid->addWidget(labelCell(QStringLiteral("계")), ShcUsageForm::categories + 1, 0);
    for (int column = 0; column < 3; ++column) {
        sums_[column] = styledLabel(QString(), "costSumBold");
        grid->addWidget(readOnlyCell(sums_[column]), ShcUsageForm::categories + 1, column + 1);
    }
    return host;
}

// Starts from a fresh form for today, then takes the header, the writer and the categories from
// the widgets. Amounts stay text as typed.
ShcUsageForm SafetyHealthCostWriteScreen::currentForm() const
{
    ShcUsageForm form = ShcUsageForm::fresh(Clock::instance().today(), round_, siteId_);
    readHeader(form);
    form.writer = writer_->text();
    form.sealWriter = writerSeal_->value();
    for (int i = 0; i < ShcUsageForm::categories; ++i) {
        form.names[i] = names_[i]->text();
        form.prevAmounts[i] = prev_[i]->text();
        form.monthAmounts[i] = month_[i]->text();
    }
    return form;
}

void SafetyHealthCostWriteScreen::showForm(const ShcUsageForm& form)
{
    for (int i = 0; i < ShcUsageForm::categories; ++i) {
        names_[i]->setText(form.names.value(i));
        // setText leaves the cursor at the end, which would scroll a long name to its tail; moving
        // it back shows the beginning.
        names_[i]->setCursorPosition(0);
        prev_[i]->setText(form.prevAmounts.value(i));
        month_[i]->setText(form.monthAmounts.value(i));
    }
    writer_->setText(form.writer);
    writerSeal_->setValue(form.sealWriter);
    showHeader(form);
}

void SafetyHealthCostWriteScreen::refreshSums()
{
    CostUsageEditor::refreshSums();
    // sums_[2] is the last label amountsTable creates, so once it is set the category fields and
    // their totals exist too.
    if (!sums_[2])
        return;
    // Amounts of 2000 and 300 in one category, with 0 elsewhere, give 2300 on its row and 2000,
    // 300, 2300 at the bottom. A zero goes through won() as well and is not blanked here.
    double prevSum = 0, monthSum = 0;
    for (int i = 0; i < ShcUsageForm::categories; ++i) {
        const double p = costmoney::acceptedWon(prev_[i]->text()), m = costmoney::acceptedWon(month_[i]->text());
        totals_[i]->setText(costmoney::won(p + m));
        prevSum += p;
        monthSum += m;
    }
    sums_[0]->setText(costmoney::won(prevSum));
    sums_[1]->setText(costmoney::won(monthSum));
    sums_[2]->setText(costmoney::won(prevSum + monthSum));
}

// Takes a snapshot of the fields on the calling side; the returned functions hold copies of it and
// need no widget. Calling again picks up later edits.
CostUsageEditor::Writes SafetyHealthCostWriteScreen::writes() const
{
    return writesOf<SafetyHealthCostService, SafetyHealthCostPdf>(currentForm().toRecord(docId().value_or(QString())));
}

} // namespace veltaro

#include "moc_safety_health_cost_write_screen.cpp"
