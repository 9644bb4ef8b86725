/*
 * Shows one site's work types on a page with a site dropdown, an entry row and a list with delete
 * buttons. init() reads the sites, then the types of the first one; build() puts up a spinner, a
 * notice or the full page according to loading_ and sites_, while showTypes() replaces just the
 * list and its count. Adding, deleting and choosing another site end in loadTypes(), which rereads
 * the list. readGeneration_ numbers the reads, so an answer overtaken by a newer read does not
 * replace types_.
 */
#include "desktop/screens/risk/ra_work_type_tab.h"

#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "platform/async/async.h"
#include "services/risk/risk_assessment_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {

QWidget* workTypeRow(const RaWorkType& type, std::function<void()> onDelete)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("raWorkTypeRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 8, 6);
    line->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(svgIcon(QStringLiteral("category"), AppColors::primary, 20).pixmap(20, 20));
    line->addWidget(icon);
    line->addWidget(RaKit::label(type.name, "raBody"), 1);
    QToolButton* remove = iconButton(kitIcon(KitIcon::bin, AppColors::secondaryText, 20), QStringLiteral("삭제"),
                                     std::move(onDelete), 20);
    remove->setObjectName(QStringLiteral("raWorkTypeDelete"));
    line->addWidget(remove);
    return row;
}

// Exact, case-sensitive match; add() trims the typed name before asking.
bool listed(const QList<RaWorkType>& types, const QString& name)
{
    for (const RaWorkType& type : types) {
        if (type.name == name)
            return true;
    }
    return false;
}

} // namespace

RaWorkTypeTab::RaWorkTypeTab(QWidget* parent) : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    build();
    init();
}

// Two reads in a row, with the spinner up until the second ends. With no sites the second is
// skipped, and either failure ends the loading through the same handler.
void RaWorkTypeTab::init()
{
    loading_ = true;
    build();
    const auto failed = [this](std::exception_ptr error) {
        Toast::show(this, QStringLiteral("현장 목록을 불러오지 못했습니다: ") + errorText(error));
        loading_ = false;
        build();
    };
    runAsync(
        this, [] { return SiteService::getScoped(); },
        [this, failed](QList<Site> sites) {
            sites_ = std::move(sites);
            selectedSiteId_ = sites_.isEmpty() ? std::nullopt : std::optional(sites_.first().id);
            if (!selectedSiteId_) {
                loading_ = false;
                build();
                return;
            }
            const int read = ++readGeneration_;
            runAsync(
                this, [siteId = *selectedSiteId_] { return RiskAssessmentService::listWorkTypes(siteId); },
                [this, read](QList<RaWorkType> types) {
                    // A newer read may have begun meanwhile; then this answer leaves types_ alone
                    // but still ends the loading, since loadTypes() does not take the spinner
                    // down.
                    if (read == readGeneration_)
                        types_ = std::move(types);
                    loading_ = false;
                    build();
                },
                failed);
        },
        failed);
}

void RaWorkTypeTab::build()
{
    if (face_)
        face_->deleteLater();
    // These widgets belong to the old face and go with it. Null tells showTypes() and add() that
    // no page is up, and the spinner and notice below leave them so.
    listHolder_ = nullptr;
    siteDropdown_ = nullptr;
    name_ = nullptr;
    addButton_ = nullptr;
    count_ = nullptr;
    if (loading_) {
        face_ = new QWidget;
        auto* centre = new QVBoxLayout(face_);
        centre->addStretch(1);
        centre->addWidget(new BusySpinner(AppColors::primary, 28, 3.0), 0, Qt::AlignCenter);
        centre->addStretch(1);
        layout_->addWidget(face_);
        return;
    }
    if (sites_.isEmpty()) {
        face_ = RaKit::emptyText(QStringLiteral("먼저 현장을 등록하세요."));
        layout_->addWidget(face_);
        return;
    }
    face_ = new QWidget;
    auto* page = new QVBoxLayout(face_);
    page->setContentsMargins(24, 16, 24, 8);
    page->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    siteDropdown_ = RaKit::addSiteDropdown(top, sites_, selectedSiteId_);
    // activated comes from the user's choice alone, so setting the dropdown in code starts no
    // read.
    connect(siteDropdown_, &QComboBox::activated, this, [this](int index) { selectSite(index); });
    top->addStretch(1);
    page->addLayout(top);

    auto* entryRow = new QWidget;
    auto* entry = new QHBoxLayout(entryRow);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(8);
    name_ = textField(QStringLiteral("공종명 입력 (예: 가설, 굴착·발파)"));
    name_->setFixedWidth(280);
    connect(name_, &QLineEdit::returnPressed, this, [this] { add(); });
    entry->addWidget(name_);
    addButton_ = RaKit::button(KitIcon::add, QStringLiteral("등록"), true, [this] { add(); });
    entry->addWidget(addButton_);
    entry->addStretch(1);
    page->addWidget(entryRow);
    guardAddRow(entryRow, [this] { add(); }); // a name typed and not yet registered

    count_ = RaKit::label(QString(), "raMuted");
    page->addWidget(count_);
    listHolder_ = new QVBoxLayout;
    listHolder_->setContentsMargins(0, 0, 0, 0);
    page->addLayout(listHolder_, 1);
    layout_->addWidget(face_);
    showTypes();
}

void RaWorkTypeTab::showTypes()
{
    // With the spinner or the notice up there is no list to fill; types_ is kept and drawn by the
    // next build() that makes the page.
    if (!listHolder_)
        return;
    // After a build() this can still be the list under the old face; a second deleteLater() does
    // no harm.
    if (list_)
        list_->deleteLater();
    count_->setText(QStringLiteral("등록된 공종 %1개").arg(types_.size()));
    if (types_.isEmpty()) {
        list_ = RaKit::emptyText(QStringLiteral("등록된 공종이 없습니다."));
    } else {
        QVBoxLayout* rows = nullptr;
        QScrollArea* scroll = RaKit::rowsScroll(rows);
        // The lambda keeps its own copy of the type, so a click does not depend on types_, which a
        // reload replaces.
        for (const RaWorkType& type : types_)
            rows->addWidget(workTypeRow(type, [this, type] { remove(type); }));
        rows->addStretch(1);
        list_ = scroll;
    }
    listHolder_->addWidget(list_);
}

QList<QToolButton*> RaWorkTypeTab::deleteButtons() const
{
    return list_ ? list_->findChildren<QToolButton*>(QStringLiteral("raWorkTypeDelete")) : QList<QToolButton*>();
}

QString RaWorkTypeTab::messageText() const
{
    if (!face_)
        return {};
    // A notice in place of the whole page comes first; the cast relies on that object name being
    // given to a QLabel.
    if (face_->objectName() == QStringLiteral("emptyText"))
        return static_cast<QLabel*>(face_.data())->text();
    // The cast gives null for the scroll area, so a filled list has no message.
    const auto* label = list_ ? qobject_cast<QLabel*>(list_.data()) : nullptr;
    return label ? label->text() : QString();
}

void RaWorkTypeTab::loadTypes(std::function<void(std::exception_ptr)> onError)
{
    // Taken before the site check, so a read still under way is dropped too when no site is
    // selected. If read 4 is for site A and read 5 for site B, a late answer to 4 finds the
    // counter at 5 and is ignored.
    const int read = ++readGeneration_;
    if (!selectedSiteId_) {
        types_.clear();
        showTypes();
        return;
    }
    runAsync(
        this, [siteId = *selectedSiteId_] { return RiskAssessmentService::listWorkTypes(siteId); },
        [this, read](QList<RaWorkType> types) {
            if (read != readGeneration_)
                return;
            types_ = std::move(types);
            showTypes();
        },
        [onError = std::move(onError)](std::exception_ptr error) {
            // A failed reload keeps the list shown before.
            if (onError)
                onError(error);
        });
}

void RaWorkTypeTab::selectSite(int index)
{
    // index is a position in sites_, which the dropdown was filled from; -1 means no item.
    if (index < 0 || index >= sites_.size())
        return;
    selectedSiteId_ = sites_.at(index).id;
    loadTypes();
}

void RaWorkTypeTab::add()
{
    if (!name_)
        return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty())
        return;
    if (!selectedSiteId_) {
        Toast::show(this, QStringLiteral("먼저 현장을 선택하세요."));
        return;
    }
    // Checked against the list last read, so a name added elsewhere since then is left to the
    // service.
    if (listed(types_, name)) {
        Toast::show(this, QStringLiteral("이미 등록된 공종입니다."));
        return;
    }
    runAsync(
        this, [name, siteId = selectedSiteId_] { return RiskAssessmentService::addWorkType(name, siteId); },
        [this](RaWorkType) {
            rowAdded(name_);
            // The new row appears by rereading the list, in the place the service gives it.
            loadTypes([this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("등록"), error); });
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("등록"), error); });
}

void RaWorkTypeTab::remove(const RaWorkType& type)
{
    if (!ConfirmDialog::ask(this, QStringLiteral("공종 삭제"),
                            QStringLiteral("\"%1\" 공종을 삭제할까요?").arg(type.name)))
        return;
    runAsync(
        this, [id = type.id] { RiskAssessmentService::deleteWorkType(id); },
        [this] {
            loadTypes([this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

} // namespace veltaro

#include "moc_ra_work_type_tab.cpp"
