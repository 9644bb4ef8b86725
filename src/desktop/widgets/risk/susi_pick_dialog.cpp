/*
 * Lets the user tick a limited number of hazard lines from a searchable list and hands the chosen
 * lines to a callback. The set of picked pool indexes is the real state; the checkboxes are a view
 * of it, thrown away and rebuilt on each search. Every tick goes through setPicked(), which
 * enforces the limit, corrects the box and refreshes the counters. pickSusiItems() drives the
 * whole flow: load the pool, open the dialog, deliver the picks on accept.
 */
#include "desktop/widgets/risk/susi_pick_dialog.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/pick_dialog_parts.h"
#include "platform/async/async.h"
#include "services/tbm/tbm_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

namespace {
QString textOf(const std::optional<QString>& text) { return text.value_or(QString()); }
} // namespace

SusiPickDialog::SusiPickDialog(QList<RaSusiItem> pool, int maxPicks, QWidget* parent)
    : FormDialog(parent), pool_(std::move(pool)), max_(maxPicks)
{
    setWindowTitle(QStringLiteral("위험요인·대책 차출"));
    setFixedSize(680, 560);
    auto* layout = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    QLabel* title = styledLabel(QStringLiteral("위험요인·대책 차출"), "tbmDialogTitle");
    titleRow->addWidget(title);
    QLabel* limit = styledLabel(QStringLiteral("수시 위험성평가에서 최대 %1개").arg(max_), "tbmDialogHint");
    titleRow->addWidget(limit);
    titleRow->addStretch(1);
    count_ = styledLabel(QString(), "tbmDialogCount");
    titleRow->addWidget(count_);
    layout->addLayout(titleRow);

    search_ = textField(QStringLiteral("위험요인·대책·공종 검색"), 36);
    markSearchField(search_, 18);
    connect(search_, &QLineEdit::textChanged, this, &SusiPickDialog::setSearch);
    layout->addWidget(search_);
    QWidget* list = pickdialog::scrollOf(rows_);
    layout->addWidget(list, 1);
    guardPicks(list, [this] {
        QStringList picked;
        for (int index : picked_)
            picked << QString::number(index);
        return picked;
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = pickdialog::cancelButton(QStringLiteral("취소"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    confirm_ = pickdialog::confirmButton({});
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    makeConfirming(confirm_, cancel);
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);
    // These two calls use rows_, count_ and confirm_, so they come after all three are created.
    rebuild();
    refreshCount();
}

bool SusiPickDialog::passes(const RaSusiItem& line, const QString& query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return true;
    // The parts are joined with spaces, so a query can span two of them: "b c" finds a line whose
    // subWork ends in "b" and whose hazard starts with "c".
    const QString haystack = textOf(line.repWork) + QLatin1Char(' ') + textOf(line.subWork) + QLatin1Char(' ')
                             + line.hazard + QLatin1Char(' ') + textOf(line.measure);
    return haystack.contains(q, Qt::CaseSensitive);
}

void SusiPickDialog::setSearch(const QString& text)
{
    // Serves both outside callers and the field's own signal. A differing text is only written to
    // the field; the nested call then finds them equal and rebuilds, so the list is built once.
    if (search_->text() != text) {
        search_->setText(text); // comes back here through textChanged
        return;
    }
    rebuild();
}

QList<int> SusiPickDialog::shownIndexes() const
{
    QList<int> shown;
    for (int i = 0; i < pool_.size(); ++i)
        if (passes(pool_[i], search_->text()))
            shown << i;
    return shown;
}

// Indexes outside the pool are ignored. With a maximum of 3 and three lines picked, ticking a
// fourth leaves picked_ as it was, and the loop below clears the tick the user just made. An index
// hidden by the search has no box but is still picked or cleared.
void SusiPickDialog::setPicked(int index, bool picked)
{
    if (index < 0 || index >= pool_.size())
        return;
    if (picked && !picked_.contains(index) && picked_.size() < max_)
        picked_.insert(index);
    else if (!picked)
        picked_.remove(index);
    for (const auto& [i, box] : std::as_const(boxes_))
        if (i == index) {
            // Without the blocker, setChecked() would emit toggled and call setPicked() again.
            const QSignalBlocker quiet(box);
            box->setChecked(picked_.contains(index)); // a refused tick stays clear
        }
    refreshCount();
}

QList<RaSusiItem> SusiPickDialog::chosen() const
{
    QList<int> order(picked_.begin(), picked_.end());
    std::sort(order.begin(), order.end());
    QList<RaSusiItem> lines;
    for (int i : order)
        lines << pool_[i];
    return lines;
}

void SusiPickDialog::rebuild()
{
    pickdialog::clearRows(rows_);
    // boxes_ may hold only boxes of the current rows, since setPicked() writes to them.
    boxes_.clear();
    for (int i : shownIndexes()) {
        const RaSusiItem& line = pool_[i];
        auto* box = new QCheckBox;
        // Restored before toggled is connected, so redrawing an earlier pick does not count as a
        // new one.
        box->setChecked(picked_.contains(i));
        // `i` is the pool index, not the row, so it stays right when the search hides lines.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { setPicked(i, on); });
        boxes_.append({i, box});
        const QString where = pickdialog::joinFilled({textOf(line.repWork), textOf(line.subWork)});
        rows_->addWidget(pickdialog::checkRow(
            box, line.hazard, QStringLiteral("→ ") + textOf(line.measure) + QStringLiteral("   ") + where));
    }
    rows_->addStretch(1);
}

void SusiPickDialog::refreshCount()
{
    count_->setText(QStringLiteral("%1/%2").arg(picked_.size()).arg(max_));
    confirm_->setText(QStringLiteral("차출 (%1)").arg(picked_.size()));
    confirm_->setEnabled(!picked_.isEmpty());
}

void pickSusiItems(QWidget* page, const QString& siteId, int maxPicks, std::function<void(QList<RaSusiItem>)> onPicked)
{
    runAsync(
        page, [siteId] { return TbmService::getSusiPool(siteId); },
        [page, maxPicks, onPicked](QList<RaSusiItem> pool) {
            if (pool.isEmpty()) {
                Toast::show(page, QStringLiteral("이 현장의 수시 위험성평가 항목이 없습니다."));
                return;
            }
            auto* dialog = new SusiPickDialog(std::move(pool), maxPicks, page);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // open() returns at once, so the picks arrive through accepted. chosen() is read while
            // that signal is handled, before the closed dialog is deleted.
            QObject::connect(dialog, &QDialog::accepted, page, [dialog, onPicked] {
                if (const QList<RaSusiItem> picks = dialog->chosen(); !picks.isEmpty())
                    onPicked(picks);
            });
            dialog->open();
        },
        [page](std::exception_ptr error) { Toast::showFailure(page, QStringLiteral("수시 항목 불러오기"), error); });
}

} // namespace veltaro

#include "moc_susi_pick_dialog.cpp"
