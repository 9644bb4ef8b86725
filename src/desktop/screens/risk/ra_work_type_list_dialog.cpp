/*
 * Lets the user keep a site's list of work types: a name typed in the entry row is added, and
 * ticked rows are deleted. The constructor shows the list it is given, without reading it again. A
 * change goes to RiskAssessmentService through runAsync, and on success reload() reads the site's
 * list afresh, so the rows show what is stored rather than a local guess. The state is types_, the
 * ticked ids in ticked_ and busy_; showTypes() redraws the rows, the count and the delete button
 * from the first two.
 */
#include "desktop/screens/risk/ra_work_type_list_dialog.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "platform/async/async.h"
#include "services/risk/risk_assessment_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

RaWorkTypeListDialog::RaWorkTypeListDialog(const QString& siteId, QList<RaWorkType> types, QWidget* parent)
    : FormDialog(parent), siteId_(siteId), types_(std::move(types))
{
    setObjectName(QStringLiteral("raWorkTypeListDialog"));
    setWindowTitle(QStringLiteral("대표공종 목록"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(RaKit::label(windowTitle(), "raDialogTitle"));
    auto* body = new QWidget;
    // The fixed size keeps the dialog still when the list is swapped for a longer one or for the
    // empty text.
    body->setFixedSize(380, 420);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* entry = new QHBoxLayout;
    name_ = textField(QStringLiteral("공종명 입력"));
    connect(name_, &QLineEdit::returnPressed, this, [this] { addTyped(); });
    add_ = RaKit::button(KitIcon::add, QStringLiteral("추가"), true, [this] { addTyped(); });
    entry->addWidget(name_, 1);
    entry->addWidget(add_);
    column->addLayout(entry);
    auto* ticks = new QHBoxLayout;
    all_ = new QCheckBox(QStringLiteral("전체 선택"));
    all_->setProperty("formStateSkip", true);
    // clicked comes from the user alone, while showTypes() sets this box by setChecked(), which
    // sends toggled; so redrawing cannot wipe ticked_.
    connect(all_, &QCheckBox::clicked, this, [this](bool on) {
        ticked_.clear();
        if (on) {
            for (const RaWorkType& type : types_)
                ticked_ << type.id;
        }
        showTypes();
    });
    tickedLabel_ = RaKit::label(QString(), "raStrong");
    delete_ = new QPushButton(kitIcon(KitIcon::bin, AppColors::error, 18), QStringLiteral("선택 삭제"));
    delete_->setFlat(true);
    connect(delete_, &QPushButton::clicked, this, [this] { deleteTicked(); });
    ticks->addWidget(all_);
    ticks->addWidget(tickedLabel_);
    ticks->addStretch(1);
    ticks->addWidget(delete_);
    column->addLayout(ticks);
    auto* divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    listHolder_ = new QVBoxLayout;
    column->addLayout(listHolder_, 1);
    layout->addWidget(body);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    foot->addWidget(close);
    layout->addLayout(foot);
    showTypes();
}

QList<QCheckBox*> RaWorkTypeListDialog::ticks() const
{
    return list_ ? list_->findChildren<QCheckBox*>() : QList<QCheckBox*>();
}

void RaWorkTypeListDialog::showTypes()
{
    // deleteLater() because this can run from the toggled signal of a box inside the old list, and
    // that box must outlive its own signal.
    if (list_)
        list_->deleteLater();
    // Without the empty check, 0 ticks of 0 types would count as everything ticked. With 3 types,
    // 2 ticks leave the box clear and 3 set it.
    all_->setChecked(!types_.isEmpty() && ticked_.size() == types_.size());
    tickedLabel_->setText(ticked_.isEmpty() ? QString() : QStringLiteral("%1개").arg(ticked_.size()));
    delete_->setEnabled(!ticked_.isEmpty());
    setRole(delete_, ticked_.isEmpty() ? "" : "raDangerText");
    if (types_.isEmpty()) {
        list_ = RaKit::emptyText(QStringLiteral("등록된 공종이 없습니다."));
    } else {
        QVBoxLayout* rows = nullptr;
        QScrollArea* scroll = RaKit::rowsScroll(rows, -1);
        for (const RaWorkType& type : types_) {
            auto* box = new QCheckBox(type.name);
            setRole(box, "raCheckText");
            // Set before the connect below, so restoring a tick does not call showTypes() again
            // from inside itself.
            box->setChecked(ticked_.contains(type.id));
            connect(box, &QCheckBox::toggled, this, [this, id = type.id](bool on) {
                // Removing first keeps an id in ticked_ at most once, which the size comparison
                // for the select-all box relies on.
                ticked_.removeAll(id);
                if (on)
                    ticked_ << id;
                showTypes();
            });
            rows->addWidget(box);
        }
        rows->addStretch(1);
        list_ = scroll;
    }
    // The list is stored at once and its ticks pick what to delete: nobody's work. The name
    // typed and not yet added is.
    list_->setProperty("formStateSkip", true);
    listHolder_->addWidget(list_);
}

void RaWorkTypeListDialog::showMessage(const QString& text) { Toast::show(this, text); }

void RaWorkTypeListDialog::setBusy(bool busy)
{
    busy_ = busy;
    add_->setEnabled(!busy);
}

void RaWorkTypeListDialog::reload()
{
    runAsync(
        this, [siteId = siteId_] { return RiskAssessmentService::listWorkTypes(siteId); },
        [this](QList<RaWorkType> types) {
            types_ = std::move(types);
            // Ticks survive a reload just for types that still exist: with a and b ticked and a
            // list of b and c coming back, b stays ticked and the count is 1.
            QStringList kept;
            for (const RaWorkType& type : types_) {
                if (ticked_.contains(type.id))
                    kept << type.id;
            }
            ticked_ = kept;
            setBusy(false);
            showTypes();
        },
        [this](std::exception_ptr) { setBusy(false); });
}

void RaWorkTypeListDialog::addTyped()
{
    const QString name = name_->text().trimmed();
    if (name.isEmpty() || busy_)
        return;
    for (const RaWorkType& type : types_) {
        if (type.name == name) {
            showMessage(QStringLiteral("이미 등록된 공종입니다."));
            return;
        }
    }
    // Stays set through the reload() that follows a successful add, so a second Enter cannot send
    // the name before the new list can be checked for it.
    setBusy(true);
    runAsync(
        this, [name, siteId = siteId_] { return RiskAssessmentService::addWorkType(name, siteId); },
        [this](RaWorkType) {
            name_->clear();
            reload();
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("등록"), error);
        });
}

void RaWorkTypeListDialog::deleteTicked()
{
    if (ticked_.isEmpty() || busy_)
        return;
    if (!ConfirmDialog::ask(this, QStringLiteral("공종 삭제"),
                            QStringLiteral("선택한 %1개 공종을 삭제할까요?").arg(ticked_.size())))
        return;
    setBusy(true);
    runAsync(
        this,
        [ids = ticked_] {
            // One call per id, in order; an exception ends the loop. If b of a, b, c fails, a is
            // already gone and c untried, which is why the failure handler reads the list again.
            for (const QString& id : ids)
                RiskAssessmentService::deleteWorkType(id);
        },
        [this] {
            ticked_.clear();
            reload();
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("삭제"), error);
            reload();
        });
}

} // namespace veltaro

#include "moc_ra_work_type_list_dialog.cpp"
