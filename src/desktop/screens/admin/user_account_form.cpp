/*
 * Builds and runs the account form: the constructor assembles the sections, the chosen role
 * decides which site section shows, and submit() checks the input and sends it off through
 * runAsync. The widgets themselves hold what is typed; refusal() and fields() read them only when
 * a submit starts. A new site manager's account either joins a listed site of the same name or is
 * created together with a site, while editing one saves the site first and the account after it.
 * submitting_ blocks a second submit and cancelling until the success or failure callback clears
 * it.
 */
#include "desktop/screens/admin/user_account_form.h"

#include "desktop/screens/admin/user_management_screen.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "desktop/widgets/kit/side_sheet.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "services/admin/password_generator.h"
#include "services/admin/user_admin_service.h"
#include "services/monitor/monitor_service.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/switch_box.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

namespace {
// Surrounding spaces are dropped and a blank field becomes no value: " 과장 " gives "과장", "   "
// gives nullopt.
std::optional<QString> trimmedOrNone(const QLineEdit* field)
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// The box has no parent yet, so the caller must put it in a layout; the field becomes its child
// and is hidden and deleted with it.
QWidget* captioned(const QString& caption, QWidget* field)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(fieldCaption(caption));
    column->addWidget(field);
    return box;
}

// The site of a site manager's account: renamed when the account has one (its other stored
// columns written back as they are), otherwise made with the name.
QString managerSite(const std::optional<QString>& existing, const QString& name, const std::optional<Site>& known)
{
    // An empty id counts as no site. Saving without an id makes a new site, and the id it returns
    // is what the account gets linked to.
    if (!existing || existing->isEmpty())
        return SiteService::save(SiteSaveArgs{.name = name}).id;
    // The copy the form already holds spares a read; the service is asked only when the site was
    // not among the offered ones.
    const std::optional<Site> stored = known ? known : SiteService::getById(*existing);
    SiteSaveArgs args{.name = name, .id = *existing};
    if (stored) { // without it only the name is written and the rest stays
        // emplace sets the argument whatever the stored value is, so a column that is itself empty
        // is still passed on as given, not left out.
        args.address.emplace(stored->address);
        args.isActive.emplace(stored->isActive);
        args.constructionStart.emplace(stored->constructionStart);
        args.constructionEnd.emplace(stored->constructionEnd);
        args.dailyWorkHours.emplace(stored->dailyWorkHours);
    }
    SiteService::save(args);
    return *existing;
}
} // namespace

QLabel* fieldCaption(const QString& text) { return styledLabel(text, "adminFieldLabel"); }

// Hands the new line edit back through `field`, already filled with a generated password, so the
// form can be sent without typing one.
QWidget* passwordField(QLineEdit*& field)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    field = SettingsKit::input({}, PasswordGenerator::generate());
    field->setObjectName(QStringLiteral("passwordField"));
    // The button captures this copy of the pointer; capturing `field` by reference would tie the
    // click to the caller's variable.
    QLineEdit* target = field;
    QToolButton* again = iconButton(kitIcon(KitIcon::refresh, AppColors::primary, 18), QStringLiteral("자동 생성"),
                                    [target] { target->setText(PasswordGenerator::generate()); });
    again->setObjectName(QStringLiteral("generatePassword"));
    row->addWidget(field, 1);
    row->addWidget(again);
    return box;
}

UserAccountForm::UserAccountForm(AccountFormContext context, std::optional<Profile> edited, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), edited_(std::move(edited))
{
    setObjectName(QStringLiteral("userAccountForm"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    column->addWidget(buildRoleSection());
    column->addWidget(buildManagerSite());
    column->addWidget(buildWorkerSite());
    column->addWidget(buildIdentity());
    column->addWidget(buildPerson());
    aiTest_ = new SwitchBox(QStringLiteral("(테스트) AI 명령 탭 표시"));
    aiTest_->setObjectName(QStringLiteral("aiTestSwitch"));
    // An account with no stored choice shows the switch as on. fields() then passes the switch's
    // state, so saving turns the missing choice into a definite one.
    aiTest_->setChecked(edited_ ? edited_->aiTestEnabled.value_or(true) : true);
    aiSettings_ = new SwitchBox(QStringLiteral("AI 비서 설정 탭 표시"));
    aiSettings_->setObjectName(QStringLiteral("aiSettingsSwitch"));
    aiSettings_->setChecked(edited_ ? edited_->aiSettingsEnabled.value_or(true) : true);
    column->addWidget(aiTest_);
    column->addWidget(aiSettings_);
    column->addStretch();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(plainScrollArea(content), 1);
    outer->addWidget(buildFooter());
    // Connected only after every section exists, because showRoleSections() uses both site boxes
    // without a null check. Filling the combo box earlier therefore triggered nothing, which is
    // why the first call is made by hand.
    connect(role_, &QComboBox::currentIndexChanged, this, [this] { showRoleSections(); });
    showRoleSections();
}

// Defined here because the header only forward-declares ButtonBusy, and unique_ptr needs the
// complete type to delete it.
UserAccountForm::~UserAccountForm() = default;

QWidget* UserAccountForm::buildRoleSection()
{
    role_ = new QComboBox;
    role_->setObjectName(QStringLiteral("roleChoice"));
    QList<UserRole> roles = UserPageRights::creatableRoles(context_.me);
    // An edited account keeps its present role in the list even when the current user may not
    // create that role. Without it findData would give -1, no role would be chosen and submit()
    // would return without doing anything.
    if (edited_ && !roles.contains(edited_->role))
        roles.append(edited_->role);
    // The role travels as an int in the item data; findData below and chosenRole() both rely on
    // that same form.
    for (UserRole role : roles)
        role_->addItem(userRoleLabel(role), int(role));
    role_->setCurrentIndex(edited_ ? role_->findData(int(edited_->role)) : 0);
    return captioned(QStringLiteral("등급"), role_);
}

QWidget* UserAccountForm::buildManagerSite()
{
    siteName_ = SettingsKit::input(QStringLiteral("예: ○○아파트 신축공사"));
    siteName_->setObjectName(QStringLiteral("siteNameField"));
    // The name comes from the map that also holds deleted sites. An id missing there leaves the
    // field empty, and refusal() then asks for a name.
    if (edited_ && edited_->role == UserRole::siteManager && edited_->siteId)
        siteName_->setText(context_.siteNames.value(*edited_->siteId));
    managerSite_ = captioned(QStringLiteral("현장명 (계정 생성 시 현장 자동 등록)"), siteName_);
    QLabel* note = styledLabel(QStringLiteral("현장관리자 1명 = 현장 1개. 입력한 현장명으로 새 현장이 만들어집니다."),
                               "adminNote");
    note->setWordWrap(true);
    // Added to the box's own layout, so the note appears and disappears together with the field.
    managerSite_->layout()->addWidget(note);
    return managerSite_;
}

// Only an administrator gets a choice. For the others siteChoice_ stays null, and workerSite()
// uses exactly that to tell the two cases apart.
QWidget* UserAccountForm::buildWorkerSite()
{
    QWidget* field = nullptr;
    if (UserPageRights::isAdmin(context_.me)) {
        siteChoice_ = new QComboBox;
        siteChoice_->setObjectName(QStringLiteral("siteChoice"));
        siteChoice_->setPlaceholderText(QStringLiteral("현장 선택"));
        // As wide as the panel gives, never as the longest site name: the panel has no room
        // to scroll sideways.
        siteChoice_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        siteChoice_->setMinimumContentsLength(10);
        for (const Site& site : context_.sites)
            siteChoice_->addItem(site.name, site.id);
        // Shown only when the account's site is among the offered ones.
        siteChoice_->setCurrentIndex(edited_ && edited_->siteId ? siteChoice_->findData(*edited_->siteId) : -1);
        field = siteChoice_;
    } else {
        // For display only: workerSite() takes the id from the current user's profile, not from
        // this text. With no user, no site or an unknown name the fallback text stands in.
        const QString own = context_.siteNames.value(context_.me ? context_.me->siteId.value_or(QString()) : QString());
        auto* fixed = SettingsKit::input({}, own.isEmpty() ? QStringLiteral("(내 현장)") : own);
        fixed->setObjectName(QStringLiteral("ownSiteField"));
        fixed->setReadOnly(true);
        fixed->setCursorPosition(0); // a long name shows its start, not its tail
        field = fixed;
    }
    workerSiteBox_ = captioned(QStringLiteral("소속 현장"), field);
    return workerSiteBox_;
}

QWidget* UserAccountForm::buildIdentity()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    email_ = SettingsKit::input(QStringLiteral("예: hong@example.com"),
                                edited_ ? edited_->email.value_or(QString()) : QString());
    email_->setObjectName(QStringLiteral("emailField"));
    // The email can be typed only for a new account; an update is sent by the account's id and
    // carries no email.
    email_->setEnabled(!edited_);
    column->addWidget(captioned(QStringLiteral("아이디 (이메일)"), email_));
    // password_ stays null while editing, so each read of it must first make sure that an account
    // is being created.
    if (!edited_)
        column->addWidget(captioned(QStringLiteral("비밀번호"), passwordField(password_)));
    return box;
}

QWidget* UserAccountForm::buildPerson()
{
    // Picks a profile column by member pointer. A new account and a column without a value both
    // show as empty text, which trimmedOrNone() later turns back into no value.
    const auto value = [this](const std::optional<QString> Profile::*member) {
        return edited_ ? ((*edited_).*member).value_or(QString()) : QString();
    };
    name_ = SettingsKit::input({}, edited_ ? edited_->displayName : QString());
    name_->setObjectName(QStringLiteral("nameField"));
    phone_ = SettingsKit::input(QStringLiteral("010-0000-0000"), value(&Profile::phone));
    phone_->setObjectName(QStringLiteral("phoneField"));
    grade_ = SettingsKit::input(QStringLiteral("예: 과장"), value(&Profile::jobGrade));
    grade_->setObjectName(QStringLiteral("gradeField"));
    title_ = SettingsKit::input(QStringLiteral("예: 안전관리자"), value(&Profile::jobTitle));
    title_->setObjectName(QStringLiteral("titleField"));
    for (QLineEdit* field : {name_, phone_, grade_, title_})
        limitTypedText(field, TextBounds::formText);

    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(captioned(QStringLiteral("이름"), name_));
    column->addWidget(captioned(QStringLiteral("전화번호"), phone_));
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(captioned(QStringLiteral("직급"), grade_));
    pair->addWidget(captioned(QStringLiteral("직책"), title_));
    column->addLayout(pair);
    return box;
}

QWidget* UserAccountForm::buildFooter()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("userFormFooter"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(8);
    cancel_ = SettingsKit::outlinedButton(QStringLiteral("취소"), [this] {
        if (!submitting_)
            emit cancelRequested();
    });
    cancel_->setObjectName(QStringLiteral("cancelAccount"));
    submit_ =
        SettingsKit::filledButton(edited_ ? QStringLiteral("저장") : QStringLiteral("계정 생성"), [this] { submit(); });
    submit_->setObjectName(QStringLiteral("submitAccount"));
    submit_->setMinimumWidth(110);
    // Needs the finished submit button, and must exist before the first submit because
    // setSubmitting() uses it unchecked.
    busy_ = std::make_unique<SettingsKit::ButtonBusy>(submit_);
    row->addStretch();
    row->addWidget(cancel_);
    row->addWidget(submit_);
    return bar;
}

// Gives no value when nothing is selected (index -1), which is the case when the role list is
// empty.
std::optional<UserRole> UserAccountForm::chosenRole() const
{
    if (role_->currentIndex() < 0)
        return std::nullopt;
    return UserRole(role_->currentData().toInt());
}

void UserAccountForm::showRoleSections()
{
    // Without a role neither comparison holds, so both boxes are hidden. Hiding keeps the typed
    // content: switching from site manager to worker and back still shows the site name.
    const std::optional<UserRole> role = chosenRole();
    managerSite_->setVisible(role == UserRole::siteManager);
    workerSiteBox_->setVisible(role == UserRole::worker);
}

std::optional<QString> UserAccountForm::workerSite() const
{
    std::optional<QString> site;
    if (siteChoice_) {
        if (siteChoice_->currentIndex() >= 0)
            site = siteChoice_->currentData().toString();
    } else if (context_.me) {
        site = context_.me->siteId;
    }
    // An empty id is treated like no site, so refusal() stops a worker's account here instead of
    // sending a blank link.
    if (site && site->isEmpty())
        return std::nullopt;
    return site;
}

QString UserAccountForm::refusal() const
{
    // password_ is reached only behind the `!edited_` test, as it is null otherwise. Unlike the
    // other two, the password is not trimmed, here or when sent, so spaces in it count.
    if (!edited_
        && (email_->text().trimmed().isEmpty() || password_->text().isEmpty() || name_->text().trimmed().isEmpty()))
        return QStringLiteral("아이디·비밀번호·이름은 필수입니다.");
    if (edited_ && name_->text().trimmed().isEmpty())
        return QStringLiteral("이름은 필수입니다.");
    if (chosenRole() == UserRole::siteManager && siteName_->text().trimmed().isEmpty())
        return QStringLiteral("현장명을 입력하세요.");
    if (chosenRole() == UserRole::worker && !workerSite())
        return QStringLiteral("소속 현장을 선택하세요.");
    return {};
}

// Needs a chosen role, which submit() has checked before calling. Only a worker's site is filled
// in here; a site manager's is settled later, in the work submit() starts.
AccountFields UserAccountForm::fields() const
{
    AccountFields f;
    f.displayName = name_->text().trimmed();
    f.role = *chosenRole();
    f.phone = trimmedOrNone(phone_);
    f.jobGrade = trimmedOrNone(grade_);
    f.jobTitle = trimmedOrNone(title_);
    if (f.role == UserRole::worker)
        f.siteId = workerSite();
    f.aiTestEnabled = aiTest_->isChecked();
    f.aiSettingsEnabled = aiSettings_->isChecked();
    return f;
}

void UserAccountForm::submit()
{
    // Must come before refusal() and fields(): the first guards against a repeated click, the
    // second makes the dereference in fields() valid.
    if (submitting_ || !chosenRole())
        return;
    if (const QString refused = refusal(); !refused.isEmpty()) {
        Toast::show(this, refused);
        return;
    }
    const bool creating = !edited_;
    const std::optional<QString> existingSite = edited_ ? edited_->siteId : std::nullopt;
    std::optional<QString> adoptedSite;
    if (creating && chosenRole() == UserRole::siteManager) {
        // A site of the typed name already lives: the account goes there, or the name is mended;
        // a second site of one name is never made (the server refuses it too).
        const QString name = siteName_->text().trimmed();
        // Both names are compared trimmed but case-sensitively: a stored "A동 " matches a typed
        // "A동", while "a동" does not. The first match is taken.
        const auto same = std::find_if(context_.sites.cbegin(), context_.sites.cend(),
                                       [&](const Site& site) { return site.name.trimmed() == name; });
        if (same != context_.sites.cend()) {
            if (!ConfirmDialog::ask(this, QStringLiteral("등록된 현장"),
                                    QStringLiteral("\"%1\" 현장이 이미 있습니다.\n새 현장을 만들지 않고 이 현장의 "
                                                   "현장관리자 계정을 만들까요?")
                                        .arg(name),
                                    QStringLiteral("이 현장으로"), ConfirmDialog::Action::primary)) {
                // Declining leaves before setSubmitting(true), so the form stays open and usable
                // with the cursor led back to the name.
                focusFieldInError(siteName_);
                return;
            }
            adoptedSite = same->id;
        }
    }
    // Set before the work starts, so that no second submit or cancel can slip in while it runs.
    setSubmitting(true);
    std::optional<Site> known;
    // Stays empty for a new account, which has no existing site, and for an edited one whose site
    // is not in the list.
    for (const Site& site : context_.sites)
        if (existingSite && site.id == *existingSite)
            known = site;
    // The work holds copies and no `this`: its captures, fields() included, are evaluated here
    // before it runs, because Qt widgets may be used only on the GUI thread. It is mutable since
    // the site id is filled into its own copy of the fields.
    runAsync(
        this,
        [creating, id = edited_ ? edited_->id : QString(), email = email_->text().trimmed(),
         password = creating ? password_->text() : QString(), f = fields(), siteName = siteName_->text().trimmed(),
         existingSite, adoptedSite, known]() mutable {
            // The existing site is only linked, not saved, so its name and other columns stay
            // untouched.
            if (adoptedSite) {
                f.siteId = adoptedSite;
                UserAdminService::createUser({.email = email, .password = password, .fields = f});
                return;
            }
            if (creating && f.role == UserRole::siteManager && !existingSite) {
                UserAdminService::createSiteManager({.email = email, .password = password, .fields = f}, siteName);
                return;
            }
            // Reached only when editing, as both ways of creating a site manager have returned
            // above. The site is saved first because its id has to go into the account's fields.
            if (f.role == UserRole::siteManager)
                f.siteId = managerSite(existingSite, siteName, known);
            if (creating)
                UserAdminService::createUser({.email = email, .password = password, .fields = f});
            else
                UserAdminService::updateUser(id, f);
        },
        [this, creating] {
            // Released before the signal, so a receiver that closes the panel finds the sheet no
            // longer held.
            setSubmitting(false);
            emit saved(creating ? QStringLiteral("계정을 생성했습니다.") : QStringLiteral("수정했습니다."));
        },
        [this, creating](std::exception_ptr error) {
            // The form becomes usable again with its input kept, so the user can correct the
            // refused field and resend.
            setSubmitting(false);
            MonitorService::logError(creating ? QStringLiteral("계정 생성") : QStringLiteral("계정 수정"),
                                     errorText(error));
            Toast::show(this, errorText(error));
            focusFieldInError(fieldOf(UserAdminService::refusedField(error)));
        });
}

QLineEdit* UserAccountForm::fieldOf(const QString& column) const
{
    const QHash<QString, QLineEdit*> fields{{QStringLiteral("email"), email_},
                                            {QStringLiteral("display_name"), name_},
                                            {QStringLiteral("phone"), phone_},
                                            {QStringLiteral("job_grade"), grade_},
                                            {QStringLiteral("job_title"), title_}};
    // A column not in the table gives a null pointer, the default value of a QHash lookup.
    return fields.value(column);
}

void UserAccountForm::setSubmitting(bool on)
{
    submitting_ = on;
    busy_->set(on);
    cancel_->setEnabled(!on);
    // The form may also stand outside a side sheet; then there is nothing to hold and only the
    // buttons change.
    if (SideSheet* sheet = SideSheet::of(this))
        sheet->setHeld(on);
}

} // namespace veltaro

#include "moc_user_account_form.cpp"
