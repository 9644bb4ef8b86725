/*
 * Fills the shared cost editor with the environmental ledger's own parts: its page labels and
 * addresses, a table whose leaf rows take two typed amounts and show a computed total, and one
 * signer. The constructor builds the widgets first and then starts the read whose answer lands in
 * showForm. After that an edited amount leads to refreshSums, while writes() turns the fields into
 * a record by way of currentForm. The leaf numbers from envRows() index the field arrays, so table
 * and form must agree on them.
 */
#include "desktop/screens/cost/env_cost_write_screen.h"

#include "desktop/widgets/cost/seal_cell.h"
#include "models/cost/cost_money.h"
#include "models/sites/site.h" // openStatement holds the sites it reads
#include "platform/clock/clock.h"
#include "services/cost/cost_statement_services.h"
#include "services/cost/env_cost_pdf.h"
#include "theme/theme_roles.h"
#include "widgets/toast.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace veltaro {

namespace {
const QString kLegalBasis = QStringLiteral("「건설기술진흥법」 제66조 제3항 및 같은 법 시행규칙 제61조의 3항");

// 누계 and "계" stay empty at 0 on this page.
QString wonOrEmpty(double amount)
{
    // An amount of 0 gives an empty string, while 1500 gives the grouped number followed by 원.
    return amount == 0 ? QString() : costmoney::grouped(amount) + QStringLiteral("원");
}

const char* shadeOf(const EnvRow& row)
{
    return row.level == 1 ? "costLevel1" : row.level == 2 ? "costShade" : "costCell";
}

QWidget* envLabelCell(const EnvRow& row)
{
    static const char* roles[] = {"costLevel1Label", "costLevel2Label", "costLevel3Label", "costLevel4Label"};
    auto* frame = new QFrame;
    setRole(frame, shadeOf(row));
    frame->setMinimumHeight(38);
    auto* line = new QHBoxLayout(frame);
    // Indents by depth: level 1 starts at 8 pixels, level 3 at 2 * 16 + 8 = 40.
    line->setContentsMargins((row.level - 1) * 16 + 8, 9, 8, 9);
    // The level is clamped before it picks one of the four roles, so a level above 4 takes the
    // last role instead of reading past the array.
    QLabel* label = styledLabel(row.label, roles[qBound(1, row.level, 4) - 1]);
    if (row.label == QStringLiteral("계"))
        label->setAlignment(Qt::AlignCenter);
    line->addWidget(label);
    return frame;
}

QWidget* emptyCell(const char* role)
{
    auto* frame = new QFrame;
    setRole(frame, role);
    frame->setMinimumHeight(38);
    return frame;
}
} // namespace

// Built on the first call and kept for the program's life. It is static because the constructor
// passes it to the base class before this object's own members exist.
const CostLedger& EnvCostWriteScreen::ledger()
{
    static const CostLedger ledger{EnvCostPdf::docName,
                                   QStringLiteral("/desktop/env"),
                                   {QStringLiteral("사용내역서"), QStringLiteral("세부내역서"),
                                    QStringLiteral("증빙서류"), QStringLiteral("사진대지")},
                                   EnvironmentalCostService::table};
    return ledger;
}

// Widgets come before the read, because showForm writes into them. The accessor is called as
// this->round(), since the parameter of the same name hides it and has already been moved into the
// base. The lambda for the newest statement holds its own copy of the round and does not touch the
// widget.
EnvCostWriteScreen::EnvCostWriteScreen(std::optional<QString> id, QString round, QWidget* parent)
    : CostUsageEditor(ledger(), std::move(id), std::move(round), parent)
{
    QLabel* basis = styledLabel(kLegalBasis, "costNote");
    basis->setAlignment(Qt::AlignCenter);
    auto* amounts = new QWidget;
    auto* amountsColumn = new QVBoxLayout(amounts);
    amountsColumn->setContentsMargins(0, 0, 0, 0);
    amountsColumn->addWidget(amountsTable());
    amountsColumn->addWidget(styledLabel(QStringLiteral("금회 금액은 세부내역에서 자동 집계됩니다."), "costNote"));
    buildPage(QStringLiteral("월  환경관리비 사용내역서"), basis, amounts,
              signerTable({{QStringLiteral("안전보건관리책임자"), {reviewer_, reviewerSeal_}}}, {30, 44, 26}));
    // Carried over only from the newest statement of the same round.
    openStatement<EnvUsageForm, EnvironmentalCost>(
        &EnvironmentalCostService::getById,
        [round = this->round()](const QString& siteId) { return EnvironmentalCostService::latest(round, siteId); },
        [this](const EnvUsageForm& form) { showForm(form); });
}

QWidget* EnvCostWriteScreen::amountsTable()
{
    auto* host = new QWidget;
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 12, 0, 0);
    grid->setSpacing(0);
    const QStringList heads{QStringLiteral("항목"), QStringLiteral("전회까지"), QStringLiteral("금회"),
                            QStringLiteral("누계")};
    for (int column = 0; column < 4; ++column) {
        grid->addWidget(labelCell(heads[column]), 0, column);
        // 46 + 3 * 18 = 100, so the stretch factors read as percentages of the width.
        grid->setColumnStretch(column, column == 0 ? 46 : 18);
    }
    // Grid row 0 holds the heads, so the first entry of envRows() goes to row 1.
    int line = 1;
    for (const EnvRow& row : envRows()) {
        grid->addWidget(envLabelCell(row), line, 0);
        // The leaf number, not the grid line, is the index into the arrays. The leaves must cover
        // 0 to leaves - 1 without a gap, or currentForm and refreshSums would meet a null field.
        if (row.leaf) {
            const int leaf = *row.leaf;
            prev_[leaf] = moneyField();
            month_[leaf] = moneyField();
            totals_[leaf] = styledLabel(QString(), "costSum");
            grid->addWidget(fieldCell(prev_[leaf]), line, 1);
            grid->addWidget(fieldCell(month_[leaf]), line, 2);
            grid->addWidget(readOnlyCell(totals_[leaf]), line, 3);
        } else if (row.label == QStringLiteral("계")) {
            for (int column = 0; column < 3; ++column) {
                sums_[column] = styledLabel(QString(), "costSumBold");
                grid->addWidget(readOnlyCell(sums_[column], "costLevel1"), line, column + 1);
            }
        } else {
            // A heading row takes no input, but its three cells are still filled so that the
            // shading runs across the table.
            for (int column = 1; column < 4; ++column)
                grid->addWidget(emptyCell(row.level == 1 ? "costLevel1" : "costShade"), line, column);
        }
        ++line;
    }
    return host;
}

// Starts from a fresh form and overlays what the widgets hold. Amounts are passed on as typed
// text; nothing is parsed here.
EnvUsageForm EnvCostWriteScreen::currentForm() const
{
    EnvUsageForm form = EnvUsageForm::fresh(Clock::instance().today(), round_, siteId_);
    readHeader(form);
    for (int i = 0; i < EnvUsageForm::leaves; ++i) {
        form.prevAmounts[i] = prev_[i]->text();
        form.monthAmounts[i] = month_[i]->text();
    }
    return form;
}

// value(i) yields an empty string past the end of a list, so a form with fewer amounts clears the
// remaining fields.
void EnvCostWriteScreen::showForm(const EnvUsageForm& form)
{
    for (int i = 0; i < EnvUsageForm::leaves; ++i) {
        prev_[i]->setText(form.prevAmounts.value(i));
        month_[i]->setText(form.monthAmounts.value(i));
    }
    showHeader(form);
}

void EnvCostWriteScreen::refreshSums()
{
    CostUsageEditor::refreshSums();
    // The total row creates sums_[2] last, so a null here means the table is still being built and
    // there is nothing to write into.
    if (!sums_[2])
        return;
    // With 1000 and 500 on one leaf and 0 on the others, that leaf's total is 1500 and the bottom
    // row gets 1000, 500 and 1500.
    double prevSum = 0, monthSum = 0;
    for (int i = 0; i < EnvUsageForm::leaves; ++i) {
        const double p = costmoney::acceptedWon(prev_[i]->text()), m = costmoney::acceptedWon(month_[i]->text());
        totals_[i]->setText(wonOrEmpty(p + m));
        prevSum += p;
        monthSum += m;
    }
    sums_[0]->setText(wonOrEmpty(prevSum));
    sums_[1]->setText(wonOrEmpty(monthSum));
    sums_[2]->setText(wonOrEmpty(prevSum + monthSum));
}

// The record is taken from the fields at this call and copied into the four functions, so they can
// run on a worker thread without reading widgets, and later typing does not reach them. A
// statement not stored yet goes in with an empty id.
CostUsageEditor::Writes EnvCostWriteScreen::writes() const
{
    return writesOf<EnvironmentalCostService, EnvCostPdf>(currentForm().toRecord(docId().value_or(QString())));
}

} // namespace veltaro

#include "moc_env_cost_write_screen.cpp"
