/*
 * Shows a searchable list of worker profiles beside a form that creates or edits one of them.
 * Service calls go through runAsync: the worker lambdas capture plain values and touch no widget,
 * and the callbacks then update profiles_ and the screen. refreshList() rebuilds the rows from
 * profiles_, the search text and the state of the form, so it has to follow a change to any of
 * these. Opening a profile while the form is open first goes through the leave check, and forget()
 * after each fill makes the new content the unchanged state.
 */
#include "desktop/screens/sites/worker_profile_tab_screen.h"
#include "widgets/clickable_frame.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/sites/worker_profile_dialogs.h"
#include "desktop/screens/sites/worker_profile_form.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "services/sites/site_service.h"
#include "services/sites/worker_profile_format.h"
#include "services/sites/worker_profile_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "utils/ime.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QHBoxLayout>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <algorithm>

namespace veltaro {

namespace {
const QColor kGreen(0x0C, 0x8A, 0x66);
const QColor kPale(0xE5, 0xE7, 0xEB);

// Returned without a parent; the layout it is added to takes it into the widget tree.
QFrame* line(QFrame::Shape shape)
{
    auto* divider = new QFrame;
    divider->setFrameShape(shape);
    setRole(divider, "workerDivider");
    return divider;
}

// The label goes into rich text as it is, so it must not contain markup; the callers pass fixed
// words. With present set, the label is followed by ○ in #0C8A66, otherwise by × in the hint
// colour.
QString presenceMark(const QString& label, bool present)
{
    // Upper-case hex, as the rich text has always been written.
    const QColor mark = present ? kGreen : AppColors::hint;
    return label
           + QStringLiteral(" <span style='color:%1'>%2</span>")
                 .arg(mark.name().toUpper(), present ? QStringLiteral("○") : QStringLiteral("×"));
}

// The tooltip spells out the state, so it does not depend on the colour alone: "사진" becomes "사진
// 있음" or "사진 없음".
QLabel* statusIcon(const QString& icon, const QString& label, bool present)
{
    auto* mark = new QLabel;
    mark->setPixmap(svgPixmap(icon, present ? kGreen : kPale, 20));
    mark->setToolTip(label + (present ? QStringLiteral(" 있음") : QStringLiteral(" 없음")));
    return mark;
}

QLabel* assignmentPill(bool assigned)
{
    return styledLabel(assigned ? QStringLiteral("배정됨") : QStringLiteral("대기"),
                       assigned ? "workerAssigned" : "workerWaiting");
}

// The tip is also the object name, so changing the wording changes the name the button can be
// found by.
QPushButton* flatIconButton(const QIcon& icon, const QString& tip)
{
    auto* button = new QPushButton(icon, QString());
    button->setFlat(true);
    button->setToolTip(tip);
    button->setObjectName(tip);
    return button;
}

// Missing and empty values are both skipped, which also makes the dereferences valid and leaves no
// stray separator: company "A" with no trade and a resident number gives "A · " and the masked
// number. The resident number goes into the list only in masked form.
QString detailLine(const WorkerProfile& p)
{
    QStringList parts;
    if (!p.companyName.value_or(QString()).isEmpty())
        parts << *p.companyName;
    if (!p.trade.value_or(QString()).isEmpty())
        parts << *p.trade;
    if (!p.residentNo.value_or(QString()).isEmpty())
        parts << WorkerProfileFormat::maskResident(*p.residentNo);
    return parts.join(QStringLiteral(" · "));
}
} // namespace

// The order matters at the end: form_ and listHolder_ have to exist before load(), because its
// callbacks rebuild the list and buildRow() asks the form whether it is open.
WorkerProfileTabScreen::WorkerProfileTabScreen(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar());
    // The 1 selects this page's own tab, so the callback needs no branch for index 1.
    tabs_ = new SubTabBar({QStringLiteral("목록"), QStringLiteral("근로자정보"), QStringLiteral("교육현황")}, 1,
                          [this](int index) {
                              if (index == 0)
                                  goTo(QStringLiteral("/desktop/edu"));
                              else if (index == 2)
                                  goTo(QStringLiteral("/desktop/edu/status"));
                          });
    layout->addWidget(tabs_);
    layout->addWidget(line(QFrame::HLine));

    // Pages are addressed by the order they are added: 0 is the spinner, 1 the content. load()
    // switches to index 1, so a page inserted before the content would break it.
    body_ = new QStackedWidget;
    auto* spinner = new BusySpinner(AppColors::primary, 32, 3);
    auto* loadingPage = new QWidget;
    auto* lp = new QVBoxLayout(loadingPage);
    lp->addWidget(spinner, 0, Qt::AlignCenter);
    body_->addWidget(loadingPage);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildListSection(), 1);
    formDivider_ = line(QFrame::VLine);
    row->addWidget(formDivider_);
    form_ = new WorkerProfileForm;
    row->addWidget(form_);
    // Hidden explicitly, since a child that was not hidden would appear together with the page.
    // formOpen() reads the same flag.
    formDivider_->hide();
    form_->hide();
    body_->addWidget(content);
    layout->addWidget(body_, 1);

    // What is typed, ticked or attached in the form is asked about before × or 취소, another
    // profile, a sub-tab or any way off the page drops it.
    formGuard_ = new FormGuard(
        form_, [this] { save(); }, [this] { closeForm(); });
    // Chips, toggles and attachments are held in the form's members and not in text fields, so the
    // guard gets them as strings. Each value keeps its own position in the list, and a new kind of
    // choice in the form needs an entry here, or a change to it would go unnoticed.
    formGuard_->setExtraState([form = form_] {
        // Unanswered gives "-", no gives "0" and yes gives "1", so going from no answer to no
        // counts as a change.
        const auto answer = [](const std::optional<bool>& value) {
            return value ? QString::number(int(*value)) : QStringLiteral("-");
        };
        return QStringList{form->chronicDiseases().join(QLatin1Char('|')),
                           form->symptoms().join(QLatin1Char('|')),
                           form->ppeItems().join(QLatin1Char('|')),
                           answer(form->drinking()),
                           answer(form->medication()),
                           form->idCardUrl().value_or(QString()),
                           form->eduCertUrl().value_or(QString()),
                           form->signatureUrl().value_or(QString()),
                           form->contractUrls().join(QLatin1Char('|')),
                           form->photoUrls().join(QLatin1Char('|'))};
    });
    connect(form_, &WorkerProfileForm::closeRequested, this, [this] { formGuard_->requestLeave({}); });
    connect(form_, &WorkerProfileForm::saveRequested, this, &WorkerProfileTabScreen::save);
    load();
}

QWidget* WorkerProfileTabScreen::buildAppBar()
{
    auto* bar = new QWidget;
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(8, 8, 16, 8);
    auto* back = new QPushButton(kitIcon(KitIcon::chevronLeft, AppColors::text), QString());
    back->setObjectName(QStringLiteral("backButton"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] { goTo(QStringLiteral("/desktop/forms")); });
    auto* title = new QLabel(QStringLiteral("교육일지"));
    setRole(title, "workerPageTitle");
    h->addWidget(back);
    h->addWidget(title, 1);
    return bar;
}

QWidget* WorkerProfileTabScreen::buildListSection()
{
    auto* section = new QWidget;
    auto* v = new QVBoxLayout(section);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* bar = new QWidget;
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(16, 10, 16, 10);
    search_ = new QLineEdit;
    search_->setFixedWidth(260);
    search_->setPlaceholderText(QStringLiteral("이름 검색"));
    markSearchField(search_, 24);
    // Filters the profiles already loaded on each change of the text, without a service call.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        searchText_ = text;
        refreshList();
    });
    qr_ = new QPushButton(svgIcon(QStringLiteral("qr_code"), AppColors::primary, 18), QStringLiteral("등록 QR"));
    setRole(qr_, "workerOutlinedAction");
    connect(qr_, &QPushButton::clicked, this, &WorkerProfileTabScreen::openRegQr);
    new_ = new QPushButton(svgIcon(QStringLiteral("person_add"), Qt::white, 18), QStringLiteral("새 근로자 등록"));
    setRole(new_, "workerNew");
    connect(new_, &QPushButton::clicked, this, &WorkerProfileTabScreen::openNew);
    h->addWidget(search_);
    h->addStretch();
    h->addWidget(qr_);
    h->addWidget(new_);
    v->addWidget(bar);
    v->addWidget(line(QFrame::HLine));
    auto* holder = new QWidget;
    // Holds one widget at a time, either the empty notice or the list view, which refreshList()
    // replaces.
    listHolder_ = new QVBoxLayout(holder);
    listHolder_->setContentsMargins(0, 0, 0, 0);
    v->addWidget(holder, 1);
    return section;
}

// Does nothing when the page has no router above it, for example when it is shown on its own.
void WorkerProfileTabScreen::goTo(const QString& address)
{
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->go(address);
}

// Only the name is searched, not the company or trade. " Kim " is trimmed and lowered to "kim" and
// so finds "Kimura". A profile without a name counts as an empty text: it is listed without a
// search and drops out during one.
QList<WorkerProfile> WorkerProfileTabScreen::filtered() const
{
    const QString needle = searchText_.trimmed().toLower();
    if (needle.isEmpty())
        return profiles_;
    QList<WorkerProfile> out;
    for (const WorkerProfile& p : profiles_)
        if (p.workerName.value_or(QString()).toLower().contains(needle))
            out << p;
    return out;
}

// Uses the form's own hidden flag and not isVisible(), which would be false whenever the page
// itself is not on screen, even with the form open.
bool WorkerProfileTabScreen::formOpen() const { return !form_->isHidden(); }

// Finds the row by the object name that buildRow() gives it, so both have to use the same prefix.
// A profile the search has filtered out gives null.
QWidget* WorkerProfileTabScreen::row(const QString& profileId) const
{
    return findChild<QWidget*>(QStringLiteral("profile-") + profileId);
}

// Rebuilds the whole list. Pointers obtained from row() are invalid after this call, because the
// old widgets are deleted at once.
void WorkerProfileTabScreen::refreshList()
{
    // takeAt() hands over the layout item, and deleting the item does not delete its widget, so
    // both are deleted here, the widget first while the item can still name it.
    while (QLayoutItem* item = listHolder_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<WorkerProfile> shown = filtered();
    // The same notice appears when profiles exist but the search matches none of them.
    if (shown.isEmpty()) {
        listHolder_->addWidget(DocListKit::empty(QStringLiteral("등록된 근로자정보가 없습니다.")));
        return;
    }
    // The filtered list is captured by value, so an index still fits its profile if a row is built
    // after profiles_ has changed.
    listHolder_->addWidget(
        DocListKit::listView([this, shown](int i) { return buildRow(shown.at(i)); }, static_cast<int>(shown.size())));
}

QWidget* WorkerProfileTabScreen::buildRow(const WorkerProfile& p)
{
    // The click handlers of the row and its buttons hold their own copy of the profile, so they do
    // not depend on profiles_, which is replaced after a save or a clone.
    auto* row = new ClickableFrame([this, p] { openEdit(p); });
    row->setObjectName(QStringLiteral("profile-") + p.id);
    // Both tests are needed: closeForm() only hides the form, and without formOpen() the row
    // edited last could stay marked. For a new profile the id is empty and equals no row's id.
    const bool editing = formOpen() && form_->editingId() == p.id;
    setRole(row, editing ? "workerRowEditing" : "workerRow");
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(16, 10, 12, 10);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* nameLine = new QLabel;
    const QString detail = detailLine(p);
    nameLine->setText(QStringLiteral("<span style='font-size:15px; font-weight:700'>%1</span>")
                          .arg(p.workerName.value_or(QStringLiteral("(이름 없음)")).toHtmlEscaped())
                      + (detail.isEmpty()
                             ? QString()
                             : QStringLiteral("&nbsp;&nbsp;<span style='font-size:13px; color:%1'>%2</span>")
                                   .arg(AppColors::secondaryText.name().toUpper(), detail.toHtmlEscaped())));
    nameLine->setObjectName(QStringLiteral("nameLine"));
    nameLine->setTextFormat(Qt::RichText); // our markup around escaped values
    // A long name or company gives way to the row's buttons (cut at the edge, whole in the tooltip).
    nameLine->setToolTip(p.workerName.value_or(QString())
                         + (detail.isEmpty() ? QString() : QStringLiteral("  ") + detail));
    nameLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* setKey = new QLabel(WorkerProfileFormat::setKeyLabel(p));
    setKey->setObjectName(QStringLiteral("setKey"));
    setKey->setToolTip(setKey->text());
    setKey->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setRole(setKey, "workerNote");
    // The ID card and the certificate count as present when their optional holds a value, the
    // contract when there is at least one URL.
    auto* marks =
        new QLabel(presenceMark(QStringLiteral("신분증"), p.idCardUrl.has_value()) + QStringLiteral("  ·  ")
                   + presenceMark(QStringLiteral("이수증"), p.eduCertUrl.has_value()) + QStringLiteral("  ·  ")
                   + presenceMark(QStringLiteral("계약서"), !p.contractUrls.isEmpty()));
    marks->setTextFormat(Qt::RichText);
    marks->setObjectName(QStringLiteral("marks"));
    setRole(marks, "workerNote");
    texts->addWidget(nameLine);
    texts->addWidget(setKey);
    texts->addWidget(marks);
    h->addLayout(texts, 1);

    h->addWidget(statusIcon(QStringLiteral("photo"), QStringLiteral("사진"), !p.photoUrls.isEmpty()));
    h->addWidget(statusIcon(QStringLiteral("draw"), QStringLiteral("서명"), p.signatureUrl.has_value()));
    // A profile counts as assigned as soon as it carries the id of an education log.
    h->addWidget(assignmentPill(p.educationLogId.has_value()), 0, Qt::AlignVCenter);
    auto* clone = flatIconButton(kitIcon(KitIcon::copy, AppColors::secondaryText), QStringLiteral("복제"));
    auto* edit = flatIconButton(kitIcon(KitIcon::edit, AppColors::secondaryText), QStringLiteral("수정"));
    auto* remove = flatIconButton(kitIcon(KitIcon::bin, AppColors::error), QStringLiteral("삭제"));
    connect(clone, &QPushButton::clicked, this, [this, p] { openClone(p); });
    connect(edit, &QPushButton::clicked, this, [this, p] { openEdit(p); });
    connect(remove, &QPushButton::clicked, this, [this, p] { deleteProfile(p); });
    h->addWidget(clone);
    h->addWidget(edit);
    h->addWidget(remove);
    return row;
}

// The spinner shows only for the first load: nothing here sets loading_ or the page index back, so
// a later call swaps the list in place. loaded() is emitted after a failure too, so a listener
// cannot take it as a sign of success.
void WorkerProfileTabScreen::load()
{
    runAsync(
        this, [] { return WorkerProfileService::list(scopedSiteIds()); },
        [this](QList<WorkerProfile> profiles) {
            profiles_ = std::move(profiles);
            loading_ = false;
            body_->setCurrentIndex(1);
            refreshList();
            emit loaded();
        },
        [this](std::exception_ptr) {
            profiles_.clear(); // a failed load shows the empty list, without a message
            loading_ = false;
            body_->setCurrentIndex(1);
            refreshList();
            emit loaded();
        });
}

void WorkerProfileTabScreen::openNew()
{
    // An open form is left first, and the continuation then calls this method again. closeForm()
    // has to come before that call, as formOpen() would otherwise still be true and the leave
    // check would start over. The QPointer covers the page being deleted before the continuation
    // runs.
    if (formOpen())
        return leaveFormsIn(form_, [self = QPointer<WorkerProfileTabScreen>(this)] {
            if (self) {
                self->closeForm();
                self->openNew();
            }
        });
    // The new profile belongs to the first scoped site: with sites A and B it gets A. The lookup
    // runs first and the form appears only in its callback, so formOpen() is still false right
    // after openNew() returns.
    runAsync(
        this,
        []() -> std::optional<QString> {
            try {
                const QList<Site> sites = SiteService::getScoped();
                return sites.isEmpty() ? std::nullopt : std::optional<QString>(sites.first().id);
            } catch (...) {
                return std::nullopt; // the form opens all the same, for no site
            }
        },
        [this](std::optional<QString> siteId) {
            // Fill, then forget(), then show: called before the fill, forget() would take the
            // form's previous content as the unchanged state.
            form_->openNew(siteId, Clock::instance().today());
            formGuard_->forget(); // as opened
            form_->show();
            formDivider_->show();
            refreshList();
        },
        [](std::exception_ptr) {});
}

// Needs no lookup, unlike openNew(), so with no form in the way it opens before the call returns.
// The continuation takes a copy of the profile, because the row that passed the reference may be
// gone by the time it runs.
void WorkerProfileTabScreen::openEdit(const WorkerProfile& profile)
{
    if (formOpen())
        return leaveFormsIn(form_, [self = QPointer<WorkerProfileTabScreen>(this), profile] {
            if (self) {
                self->closeForm();
                self->openEdit(profile);
            }
        });
    form_->openEdit(profile);
    formGuard_->forget(); // as stored
    form_->show();
    formDivider_->show();
    // Comes after show(), since buildRow() marks the edited row only while the form is open.
    refreshList();
}

// Closes without asking; a close that may lose input has to go through the guard or leaveFormsIn()
// first. The form keeps its content until the next openNew() or openEdit() fills it. The refresh
// comes after hide() so that the row loses its mark.
void WorkerProfileTabScreen::closeForm()
{
    form_->hide();
    formDivider_->hide();
    refreshList();
}

// Errors are caught here because the write before it has already succeeded; letting them through
// would reach the failure callback and report a saved or cloned profile as failed. It is static,
// so it can run in the worker without touching the page.
QList<WorkerProfile> WorkerProfileTabScreen::reloadAfterWrite()
{
    // Like load(): a failed reload leaves an empty list without a message.
    try {
        return WorkerProfileService::list(scopedSiteIds());
    } catch (...) {
        return {};
    }
}

void WorkerProfileTabScreen::save()
{
    // Text still being composed in the input method, such as an unfinished Korean syllable, is not
    // part of the field's text yet. It is committed first so that build() reads the complete
    // input.
    commitIme(this, [this] {
        const WorkerProfileForm::Built built = form_->build();
        // Returns before setSaving(true), so a validation message leaves the form ready for
        // correction.
        if (!built.record) {
            Toast::show(this, built.error);
            return;
        }
        form_->setSaving(true);
        // Record and id are copied before the work starts, so the worker reads nothing from the
        // form.
        const WorkerProfile record = *built.record;
        const std::optional<QString> editingId = form_->editingId();
        runAsync(
            this,
            [record, editingId] {
                // The id decides: with one the stored profile is updated, without one a new
                // profile is created.
                if (editingId)
                    WorkerProfileService::update(*editingId, record);
                else
                    WorkerProfileService::create(record);
                return reloadAfterWrite();
            },
            [this](QList<WorkerProfile> profiles) {
                profiles_ = std::move(profiles);
                form_->setSaving(false);
                // The form closes, or the page goes where a leave that waited for this save asked.
                formGuard_->saved(QStringLiteral("저장했습니다."), [this](const QString& message) {
                    closeForm();
                    Toast::show(this, message);
                });
                emit saved();
            },
            [this](std::exception_ptr error) {
                // The form stays open with its input so the save can be repeated. The guard is
                // told as well, since a leave may be waiting for this save.
                form_->setSaving(false);
                formGuard_->saveFailed();
                Toast::showFailure(this, QStringLiteral("저장"), error);
            });
    });
}

// Nothing happens unless the question is confirmed. After the service call succeeds the profile is
// taken out of the local list instead of loading all of them again; after a failure the list stays
// as it was.
void WorkerProfileTabScreen::deleteProfile(const WorkerProfile& profile)
{
    const QString name = profile.workerName.value_or(QStringLiteral("근로자"));
    if (!ConfirmDialog::ask(this, QStringLiteral("삭제"), name + QStringLiteral(" 프로필을 삭제할까요?")))
        return;
    // The worker and the callback can run after this method has returned, when the reference to
    // the profile may no longer be valid, so they carry a copy of the id.
    const QString id = profile.id;
    runAsync(
        this, [id] { WorkerProfileService::softDelete(id); },
        [this, id] {
            profiles_.erase(std::remove_if(profiles_.begin(), profiles_.end(),
                                           [&id](const WorkerProfile& p) { return p.id == id; }),
                            profiles_.end());
            // A form that still edits the deleted profile is closed without the leave question, as
            // there is no longer a listed profile to save it to. A form open on another profile
            // stays.
            if (formOpen() && form_->editingId() == id)
                closeForm();
            // Needed for the cases where closeForm(), which also refreshes, was not called.
            refreshList();
            emit deleted();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

// The copy is made from the profile as listed, not from what is typed in the form, and an open
// form is left as it is.
void WorkerProfileTabScreen::openClone(const WorkerProfile& profile)
{
    WorkerCloneDialog dialog(profile, Clock::instance().today(), this);
    if (dialog.exec() != QDialog::Accepted || !dialog.choice())
        return;
    // Copied out because the dialog lives on the stack and is gone before the worker has to read
    // the choice.
    const WorkerCloneDialog::Choice c = *dialog.choice();
    runAsync(
        this,
        [profile, c] {
            WorkerProfileService::clone(profile, c.companyName, c.docNo, c.kind, std::nullopt, c.specialWorkNo, c.date);
            return reloadAfterWrite();
        },
        [this](QList<WorkerProfile> profiles) {
            profiles_ = std::move(profiles);
            refreshList();
            Toast::show(this, QStringLiteral("복제했습니다."));
            emit cloned();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("복제"), error); });
}

void WorkerProfileTabScreen::openRegQr()
{
    // An empty site means there is none to register for, and the token is then not used.
    struct Target {
        std::optional<Site> site;
        QString token;
    };
    runAsync(
        this,
        []() -> Target {
            QList<Site> sites;
            // Only the site lookup is caught here. A failure in ensureQrToken() goes on to the
            // failure callback, so a missing site and a failed token give different messages.
            try {
                sites = SiteService::getScoped();
            } catch (...) {
                sites.clear(); // counts as no site
            }
            if (sites.isEmpty())
                return {};
            return {sites.first(), SiteService::ensureQrToken(sites.first().id)};
        },
        [this](Target target) {
            if (!target.site) {
                Toast::show(this, QStringLiteral("현장이 없습니다"));
                return;
            }
            // At most one QR dialog stays open. The dialog deletes itself on closing, and the
            // QPointer then turns null, so this test does not see a dangling pointer.
            if (qrDialog_)
                qrDialog_->close();
            qrDialog_ = new WorkerRegQrDialog(*target.site, target.token, this);
            qrDialog_->setAttribute(Qt::WA_DeleteOnClose);
            // open() returns at once, unlike exec(), so qrOpened() is emitted while the dialog is
            // still showing.
            qrDialog_->open();
            emit qrOpened();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("QR 토큰 발급"), error); });
}

} // namespace veltaro

#include "moc_worker_profile_tab_screen.cpp"
