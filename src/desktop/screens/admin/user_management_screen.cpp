/*
 * Lists user accounts in a filterable table and runs the actions on them: create, edit, reset
 * password, flip switches, soft-delete. load() fetches accounts, site names and sites together,
 * stores them in members and hands over to showState(), which picks one of four stacked pages and
 * rebuilds the table from shownAccounts(). A filter change takes the shorter path through
 * takeFilters() to showState() with no new fetch. Writes go through UserAdminService in
 * runAsync(); the table changes only after a reload, started by the action itself or by the
 * service's revision counter. me_ is read once at construction and decides what is listed.
 */
#include "desktop/screens/admin/user_management_screen.h"

#include "desktop/screens/admin/password_dialogs.h"
#include "desktop/screens/admin/user_account_form.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "desktop/widgets/kit/side_sheet.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "services/accounts/auth_service.h"
#include "services/admin/user_admin_service.h"
#include "services/kit/revision_counter.h"
#include "services/monitor/monitor_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

namespace {
constexpr int sheetWidth = 440;
// Below this width the scroll area scrolls sideways instead of squeezing the seven columns.
constexpr int tableMinWidth = 1000;

// Carries the three results of one load as a unit, so the members are replaced together once all
// of them have arrived.
struct Loaded {
    QList<Profile> accounts;
    QHash<QString, QString> siteNames;
    QList<Site> sites;
};

// An unset flag counts as on in these three helpers. The filters, the table and flip() all read
// the flags through them, so an account with no stored value is shown as active and its first flip
// writes false.
bool isActive(const Profile& p) { return p.isActive.value_or(true); }
bool aiTestOn(const Profile& p) { return p.aiTestEnabled.value_or(true); }
bool aiSettingsOn(const Profile& p) { return p.aiSettingsEnabled.value_or(true); }

const char* roleKey(UserRole role)
{
    switch (role) {
    case UserRole::admin: return "admin";
    case UserRole::siteManager: return "siteManager";
    // Leaves the switch to reach the final return, which also gives a value outside the enum a
    // usable key.
    case UserRole::worker: break;
    }
    return "worker";
}

// Blank parts are dropped before joining, so no stray separator appears: grade "A" with title "B"
// gives "A / B", grade "A" with a title of spaces gives "A", and neither gives the dash.
QString gradeAndTitle(const Profile& p)
{
    QStringList parts;
    for (const std::optional<QString>& part : {p.jobGrade, p.jobTitle})
        if (part && !part->trimmed().isEmpty())
            parts << *part;
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" / "));
}

// The role serves as both style role and object name; tagged() can replace the name afterwards.
QLabel* cell(const QString& text, const char* role = "adminCell")
{
    QLabel* label = styledLabel(text, role);
    label->setObjectName(QLatin1String(role));
    return label;
}

// Overwrites the object name that cell() took from the role, so a label can be found by what it
// holds while it keeps its shared style.
QLabel* tagged(QLabel* label, const char* objectName)
{
    label->setObjectName(QLatin1String(objectName));
    return label;
}

// A small box holding `inner` at the left of its grid cell.
QWidget* leftAligned(QWidget* inner)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(inner, 0, Qt::AlignVCenter);
    row->addStretch();
    return box;
}

QToolButton* rowButton(const QIcon& icon, const QString& tooltip, const char* name, std::function<void()> onPressed)
{
    QToolButton* button = iconButton(icon, tooltip, std::move(onPressed), 18);
    button->setObjectName(QLatin1String(name));
    setRole(button, "adminRowButton");
    return button;
}
} // namespace

// No branch offers admin, and an empty list is what makes openCreate() refuse.
QList<UserRole> UserPageRights::creatableRoles(const std::optional<Profile>& me)
{
    if (!me)
        return {};
    if (me->role == UserRole::admin)
        return {UserRole::siteManager, UserRole::worker};
    if (me->role == UserRole::siteManager)
        return {UserRole::worker};
    return {};
}

bool UserPageRights::sees(const std::optional<Profile>& me, const Profile& account)
{
    if (isAdmin(me))
        return true;
    // A missing profile and a profile without a site both end up as an empty string here. The
    // emptiness test below then keeps such a user from matching accounts whose own site id is
    // empty.
    const QString ownSite = me ? me->siteId.value_or(QString()) : QString();
    return !ownSite.isEmpty() && account.role == UserRole::worker && account.siteId == ownSite;
}

// Each account must pass the rights check first and then every filter that is set; an unset filter
// lets everything through. It reads only its arguments, and the input order is kept.
QList<Profile> UserManagementScreen::filtered(const QList<Profile>& accounts, const UserFilter& filter,
                                              const std::optional<Profile>& me)
{
    const QString needle = filter.search.trimmed().toLower();
    QList<Profile> shown;
    for (const Profile& p : accounts) {
        if (!UserPageRights::sees(me, p))
            continue;
        if (filter.role && p.role != *filter.role)
            continue;
        // Compares two booleans: with "inactive" chosen the right side is false, so an active
        // account (true) differs and is skipped.
        if (filter.status != UserFilter::Status::all && isActive(p) != (filter.status == UserFilter::Status::active))
            continue;
        // A null and an empty site id both mean unassigned, as in siteText(). With the noSite
        // filter an account with siteId "" is therefore kept, while any other filter value must
        // equal the id exactly.
        const bool noSite = !p.siteId || p.siteId->isEmpty();
        if (filter.site && (*filter.site == UserFilter::noSite ? !noSite : p.siteId != *filter.site))
            continue;
        // The fields are joined by spaces into one lower-case text, so a search may run across two
        // of them: name "Worker A" and email "wa01" give "worker a wa01", which "a wa" finds. The
        // needle was lowered and trimmed above to match.
        const QString haystack = QStringList{p.displayName, p.email.value_or(QString()), p.jobTitle.value_or(QString()),
                                             p.jobGrade.value_or(QString())}
                                     .join(QLatin1Char(' '))
                                     .toLower();
        if (!needle.isEmpty() && !haystack.contains(needle))
            continue;
        shown.append(p);
    }
    return shown;
}

// The header and filter bar are built before states_ exists, so nothing in them may call
// showState() while it is being built; the final load() needs all the widgets in place.
UserManagementScreen::UserManagementScreen(QWidget* parent) : QWidget(parent), me_(AuthService::currentProfile())
{
    setObjectName(QStringLiteral("page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(buildHeader());
    column->addWidget(buildFilters());

    states_ = new QStackedWidget;
    auto* failure = new QWidget;
    auto* failureColumn = new QVBoxLayout(failure);
    failureColumn->addStretch();
    auto* sign = new QLabel;
    sign->setPixmap(svgPixmap(QStringLiteral("error"), AppColors::error, 40));
    failureColumn->addWidget(sign, 0, Qt::AlignHCenter);
    errorText_ = cell({}, "adminLoadError");
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    failureColumn->addWidget(errorText_);
    QPushButton* retry = SettingsKit::outlinedButton(QStringLiteral("다시 시도"), [this] { load(); });
    retry->setObjectName(QStringLiteral("retryLoad"));
    failureColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failureColumn->addStretch();
    QLabel* empty = cell(QStringLiteral("표시할 사용자가 없습니다."), "adminEmpty");
    empty->setAlignment(Qt::AlignCenter);
    tableHost_ = new QWidget;
    tableHost_->setObjectName(QStringLiteral("userTable"));
    tableHost_->setAttribute(Qt::WA_StyledBackground);
    tableHost_->setMinimumWidth(tableMinWidth);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("userTableScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(tableHost_);
    // The order of these four calls fixes the page numbers used by load() and showState(): 0 busy,
    // 1 failure, 2 empty, 3 table. Inserting a page means changing those numbers too.
    states_->addWidget(busyPage());
    states_->addWidget(failure);
    states_->addWidget(empty);
    states_->addWidget(scroll);
    column->addWidget(states_, 1);
    // An account written by a panel whose page was rebuilt meanwhile shows here too.
    connect(&UserAdminService::revision(), &RevisionCounter::changed, this, [this] { load(); });
    load();
}

// Defined here because the header only forward-declares Site, and destroying the QList<Site>
// member needs the complete type.
UserManagementScreen::~UserManagementScreen() = default;

QWidget* UserManagementScreen::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel* title = cell(UserPageRights::isAdmin(me_) ? QStringLiteral("ID/PW 생성") : QStringLiteral("근로자 계정"),
                         "adminPageTitle");
    row->addWidget(title);
    counter_ = cell(QStringLiteral("총 0명"), "listCount");
    // Replaces the name cell() gave; showState() rewrites the text with the number of listable
    // accounts.
    counter_->setObjectName(QStringLiteral("userCount"));
    row->addWidget(counter_, 0, Qt::AlignBottom);
    row->addStretch();
    QPushButton* add = SettingsKit::filledButton(QStringLiteral("새 사용자 추가"), [this] { openCreate(); });
    add->setObjectName(QStringLiteral("addUser"));
    add->setIcon(kitIcon(KitIcon::add, Qt::white, 18));
    row->addWidget(add);
    return header;
}

QWidget* UserManagementScreen::buildFilters()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    search_ = SettingsKit::input(QStringLiteral("이름·아이디·직책 검색"));
    search_->setObjectName(QStringLiteral("userSearch"));
    search_->setMinimumWidth(240);
    search_->setProperty("formStateSkip", true); // a search: nobody's work
    roleFilter_ = new QComboBox;
    roleFilter_->setObjectName(QStringLiteral("roleFilter"));
    // The "all" entry carries no data; takeFilters() recognises it by index 0, and the site box
    // works the same way.
    roleFilter_->addItem(QStringLiteral("등급 전체"));
    for (UserRole role : {UserRole::admin, UserRole::siteManager, UserRole::worker})
        roleFilter_->addItem(userRoleLabel(role), int(role));
    siteFilter_ = new QComboBox;
    siteFilter_->setObjectName(QStringLiteral("siteFilter"));
    siteFilter_->setMinimumWidth(180);
    // Measured by a few characters, not by the longest site name (60 characters take the
    // search field's room); the open list shows the names whole.
    siteFilter_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    siteFilter_->setMinimumContentsLength(10);
    statusFilter_ = new QComboBox;
    statusFilter_->setObjectName(QStringLiteral("statusFilter"));
    // Unlike the other two boxes, every entry here carries its value, so takeFilters() can convert
    // the current data without checking the index.
    statusFilter_->addItem(QStringLiteral("상태 전체"), int(UserFilter::Status::all));
    statusFilter_->addItem(QStringLiteral("활성"), int(UserFilter::Status::active));
    statusFilter_->addItem(QStringLiteral("비활성"), int(UserFilter::Status::inactive));
    // Filled before the signals are connected below, while siteNames_ is still empty; load() fills
    // it again with the real names.
    rebuildSiteFilter();
    QToolButton* refresh = iconButton(kitIcon(KitIcon::refresh, AppColors::secondaryText, 20),
                                      QStringLiteral("새로고침"), [this] { load(); });
    refresh->setObjectName(QStringLiteral("refreshUsers"));
    row->addWidget(search_, 1);
    row->addWidget(roleFilter_);
    row->addWidget(siteFilter_);
    row->addWidget(statusFilter_);
    row->addWidget(refresh);
    connect(search_, &QLineEdit::textChanged, this, [this] { takeFilters(); });
    for (QComboBox* box : {roleFilter_, siteFilter_, statusFilter_})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { takeFilters(); });
    return bar;
}

// Reads all four widgets again at any change, so filter_ always mirrors the whole bar and no
// handler needs to know which widget moved.
void UserManagementScreen::takeFilters()
{
    // Refilling the site box changes its index as well. Without this return, clear() would report
    // index -1, which reads as "no site filter", and the choice that rebuildSiteFilter() wants to
    // restore would be lost.
    if (fillingFilters_)
        return;
    filter_.search = search_->text();
    filter_.role =
        roleFilter_->currentIndex() > 0 ? std::optional(UserRole(roleFilter_->currentData().toInt())) : std::nullopt;
    filter_.site =
        siteFilter_->currentIndex() > 0 ? std::optional(siteFilter_->currentData().toString()) : std::nullopt;
    filter_.status = UserFilter::Status(statusFilter_->currentData().toInt());
    showState();
}

// "현장 전체", "미배정", then every site by name; the choice is kept while its site exists.
void UserManagementScreen::rebuildSiteFilter()
{
    // Held until the old choice is selected again, so takeFilters() ignores the index changes made
    // in between.
    fillingFilters_ = true;
    siteFilter_->clear();
    siteFilter_->addItem(QStringLiteral("현장 전체"));
    siteFilter_->addItem(QStringLiteral("미배정"), UserFilter::noSite);
    // The hash has no useful order, so the names are copied into pairs with the name first.
    // Sorting then goes by name and falls back to the id for equal names.
    QList<std::pair<QString, QString>> byName;
    for (auto it = siteNames_.begin(); it != siteNames_.end(); ++it)
        byName.append({it.value(), it.key()});
    std::sort(byName.begin(), byName.end());
    for (const auto& [name, id] : byName)
        siteFilter_->addItem(name.isEmpty() ? QStringLiteral("(이름없음)") : name, id);
    // findData() gives -1 for an id that is not in the list, and the clamp below turns that into
    // 0, the "all" entry. The noSite value is found at index 1.
    const int kept = filter_.site ? siteFilter_->findData(*filter_.site) : 0;
    siteFilter_->setCurrentIndex(std::max(kept, 0));
    fillingFilters_ = false;
}

// Can be called at any time: at construction, by the refresh and retry buttons, after an action
// and on the revision signal. The previous accounts stay in accounts_ until new ones arrive, so a
// failed load leaves them and their count in place behind the error page.
void UserManagementScreen::load()
{
    loading_ = true;
    loadError_.reset();
    states_->setCurrentIndex(0);
    runAsync(
        this,
        [] {
            Loaded loaded;
            // Each task writes its own field of the local struct, so they do not get in each
            // other's way.
            runTogether({[&] { loaded.accounts = UserAdminService::listUsers(); },
                         [&] { loaded.siteNames = UserAdminService::listSiteNames(); },
                         [&] { loaded.sites = SiteService::getAllUnfiltered(); }});
            return loaded;
        },
        [this](Loaded loaded) {
            accounts_ = std::move(loaded.accounts);
            siteNames_ = std::move(loaded.siteNames);
            sites_ = std::move(loaded.sites);
            // A filter on a site that is gone must be dropped here. rebuildSiteFilter() would show
            // "all" for it but leaves filter_ alone, so the list would stay narrowed to an id
            // nobody can see. noSite is no key of siteNames_ and is therefore exempt.
            if (filter_.site && *filter_.site != UserFilter::noSite && !siteNames_.contains(*filter_.site))
                filter_.site.reset();
            rebuildSiteFilter();
            // Cleared before showState(), which would otherwise keep the busy page up.
            loading_ = false;
            showState();
            emit loadFinished();
        },
        [this](std::exception_ptr error) {
            loadError_ = errorText(error);
            loading_ = false;
            showState();
            emit loadFinished();
        });
}

// The order of the tests matters: a running load hides an old result, and an error hides accounts
// kept from an earlier load. The empty page stands both for no accounts at all and for filters
// that match none.
void UserManagementScreen::showState()
{
    // The accounts this page may list, before its filters: a site manager's own account is
    // read with the rest but never listed, so it is not counted either.
    const auto listable = std::count_if(accounts_.cbegin(), accounts_.cend(),
                                        [this](const Profile& p) { return UserPageRights::sees(me_, p); });
    counter_->setText(QStringLiteral("총 %1명").arg(listable));
    if (loading_) {
        states_->setCurrentIndex(0);
    } else if (loadError_) {
        errorText_->setText(QStringLiteral("불러오기 실패\n") + *loadError_);
        states_->setCurrentIndex(1);
    } else if (shownAccounts().isEmpty()) {
        states_->setCurrentIndex(2);
    } else {
        rebuildTable();
        states_->setCurrentIndex(3);
    }
}

void UserManagementScreen::rebuildTable()
{
    // A widget accepts a new layout only once the old one is gone, and deleting a layout leaves
    // its widgets alive, so the children are deleted separately.
    delete tableHost_->layout();
    // Direct children only: each deletion takes its own descendants along, and a recursive list
    // would go on to hold pointers to widgets already deleted.
    for (QWidget* child : tableHost_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    auto* grid = new QGridLayout(tableHost_);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(0);
    const QStringList heads{QStringLiteral("이름"),      QStringLiteral("아이디"), QStringLiteral("등급"),
                            QStringLiteral("직급/직책"), QStringLiteral("현장"),   QStringLiteral("상태"),
                            QStringLiteral("관리")};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(cell(heads.at(c), "adminHeadCell"), 0, c);
    // Row 0 holds the headings and each account takes two rows, a divider and its cells. Three
    // accounts use dividers 1, 3, 5 and cells 2, 4, 6, which leaves row at 7.
    int row = 1;
    for (const Profile& account : shownAccounts()) {
        auto* line = new QFrame;
        line->setObjectName(QStringLiteral("adminRowDivider"));
        line->setFixedHeight(1);
        grid->addWidget(line, row++, 0, 1, heads.size());
        addRow(grid, row++, account);
    }
    // The unused row after the last account takes the spare height, so a short list stays at the
    // top.
    grid->setRowStretch(row, 1);
    // Name, email, grade and site share the spare width; role, status and actions do not stretch.
    for (int c : {0, 1, 3, 4})
        grid->setColumnStretch(c, 1);
}

// Tells three cases apart: no site gives the "unassigned" text, a known id its name, and an id
// absent from siteNames_ a dash.
QString UserManagementScreen::siteText(const Profile& account) const
{
    if (!account.siteId || account.siteId->isEmpty())
        return QStringLiteral("미배정");
    return siteNames_.contains(*account.siteId) ? siteNames_.value(*account.siteId) : QStringLiteral("—");
}

void UserManagementScreen::addRow(QGridLayout* grid, int row, const Profile& account)
{
    grid->addWidget(tagged(cell(account.displayName, "adminCellStrong"), "userName"), row, 0);
    grid->addWidget(
        tagged(cell(account.email.value_or(QString()).isEmpty() ? QStringLiteral("—") : *account.email), "userEmail"),
        row, 1);
    QLabel* badge = tagged(cell(userRoleLabel(account.role), "adminRoleBadge"), "userRole");
    // A style sheet can select on this property, which keeps badge styling independent of the
    // translated label text.
    badge->setProperty("account", QLatin1String(roleKey(account.role)));
    // Wrapped so the badge keeps its own width instead of filling the column.
    grid->addWidget(leftAligned(badge), row, 2);
    grid->addWidget(tagged(cell(gradeAndTitle(account)), "userGrade"), row, 3);
    // A long site name is cut with "…" (whole in its tooltip) instead of squeezing the other columns.
    auto* site = new ElidedLabel(siteText(account));
    setRole(site, "adminCell");
    site->setObjectName(QStringLiteral("userSite"));
    grid->addWidget(site, row, 4);
    auto* status = new QWidget;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    QLabel* dot = cell({}, "adminStatusDot");
    dot->setProperty("active", isActive(account));
    dot->setFixedSize(8, 8);
    statusRow->addWidget(dot);
    statusRow->addWidget(
        tagged(cell(isActive(account) ? QStringLiteral("활성") : QStringLiteral("비활성")), "userStatus"));
    statusRow->addStretch();
    grid->addWidget(status, row, 5);
    grid->addWidget(actionCell(account), row, 6);
}

// Every handler captures its own copy of the account, so it does not depend on accounts_, which a
// later load replaces. The copy also fixes the state flip() starts from: the one this row was
// drawn with.
QWidget* UserManagementScreen::actionCell(const Profile& account)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("userActions"));
    box->setMinimumHeight(48);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // On the signed-in user's own row the activation and delete buttons are disabled, so the
    // account in use is not switched off or removed from here.
    const bool own = AuthService::currentUserId() == account.id;
    const QColor idle = AppColors::secondaryText;
    row->addWidget(rowButton(svgIcon(QStringLiteral("autorenew"), idle, 18), QStringLiteral("비밀번호 초기화"),
                             "resetButton", [this, account] { resetPassword(account); }));
    row->addWidget(rowButton(kitIcon(KitIcon::edit, idle, 18), QStringLiteral("수정"), "editButton",
                             [this, account] { openEdit(account); }));
    // The colour shows the present state and the tooltip names what a click will do, so the two
    // read as opposites.
    const bool aiTest = aiTestOn(account);
    row->addWidget(rowButton(svgIcon(QStringLiteral("forum"), aiTest ? AppColors::primary : idle, 18),
                             aiTest ? QStringLiteral("AI 명령 탭 끄기") : QStringLiteral("AI 명령 탭 켜기"),
                             "aiTestButton", [this, account] { flip(account, Switch::aiTest); }));
    const bool aiSettings = aiSettingsOn(account);
    row->addWidget(
        rowButton(svgIcon(QStringLiteral("star"), aiSettings ? AppColors::primary : idle, 18),
                  aiSettings ? QStringLiteral("AI 비서 설정 탭 끄기") : QStringLiteral("AI 비서 설정 탭 켜기"),
                  "aiSettingsButton", [this, account] { flip(account, Switch::aiSettings); }));
    const bool active = isActive(account);
    QToolButton* activation =
        rowButton(svgIcon(active ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), idle, 18),
                  active ? QStringLiteral("비활성화") : QStringLiteral("활성화"), "activeButton",
                  [this, account] { flip(account, Switch::active); });
    activation->setEnabled(!own);
    row->addWidget(activation);
    QToolButton* remove = rowButton(kitIcon(KitIcon::bin, AppColors::error, 18), QStringLiteral("삭제"), "deleteButton",
                                    [this, account] { deleteAccount(account); });
    remove->setEnabled(!own);
    row->addWidget(remove);
    row->addStretch();
    return box;
}

void UserManagementScreen::openCreate()
{
    if (UserPageRights::creatableRoles(me_).isEmpty()) {
        Toast::show(this, QStringLiteral("계정 생성 권한이 없습니다."));
        return;
    }
    openSheet(std::nullopt);
}

void UserManagementScreen::openEdit(const Profile& account) { openSheet(account); }

// Creates when edited is empty, otherwise edits that account. One sheet at most is tracked: an
// open one is dismissed first.
void UserManagementScreen::openSheet(const std::optional<Profile>& edited)
{
    if (sheet_)
        sheet_->dismiss();
    sheet_ = SideSheet::open(this, edited ? QStringLiteral("사용자 수정") : QStringLiteral("새 사용자 추가"), {},
                             sheetWidth);
    auto* form = new UserAccountForm({.me = me_, .sites = sites_, .siteNames = siteNames_}, edited);
    sheet_->setBody(form);
    // The question's 저장 submits; a submit that succeeds closes the sheet below.
    sheet_->formGuard()->setSave([form] { form->submit(); });
    connect(this, &QObject::destroyed, sheet_, &SideSheet::dismiss); // the sheet sits on the window
    connect(form, &UserAccountForm::cancelRequested, sheet_, &SideSheet::requestClose);
    connect(form, &UserAccountForm::saved, this, [this](const QString& message) {
        // sheet_ is a QPointer and turns null when the sheet is destroyed, so this covers a sheet
        // that has already gone.
        if (sheet_)
            sheet_->dismiss();
        Toast::show(this, message); // the list reloads on the service's counter
    });
}

// Shared error end of reset, flip and delete. actionFinished() is emitted here too, so a listener
// hears the end of an action whether or not it worked.
void UserManagementScreen::failed(const QString& context, const std::exception_ptr& error)
{
    MonitorService::logError(context, errorText(error));
    Toast::show(this, errorText(error));
    emit actionFinished();
}

void UserManagementScreen::resetPassword(const Profile& account)
{
    const std::optional<QString> password = PasswordResetDialog::ask(this, account.displayName);
    // A cancelled or empty entry ends here with nothing written and no actionFinished().
    if (!password || password->isEmpty())
        return;
    runAsync(
        this, [id = account.id, p = *password] { UserAdminService::resetPassword(id, p); },
        [this, name = account.displayName, p = *password] {
            // Emitted before the dialog, because exec() returns only once the dialog is closed. No
            // load() follows, as no column shows a password.
            emit actionFinished();
            PasswordShownDialog(this, name, p).exec();
        },
        [this](std::exception_ptr error) { failed(QStringLiteral("비밀번호 초기화"), error); });
}

// Writes the opposite of the state in the given account, not of the stored one: a profile whose
// flag is unset reads as on, so false is written. The switch prepares the write and its log
// context; the run and its callbacks are common to all three.
void UserManagementScreen::flip(const Profile& account, Switch which)
{
    std::function<void()> write;
    QString context;
    switch (which) {
    case Switch::active:
        write = [id = account.id, on = !isActive(account)] { UserAdminService::setActive(id, on); };
        context = QStringLiteral("계정 활성전환");
        break;
    case Switch::aiTest:
        write = [id = account.id, on = !aiTestOn(account)] { UserAdminService::setAiTestEnabled(id, on); };
        context = QStringLiteral("AI 명령 탭 전환");
        break;
    case Switch::aiSettings:
        write = [id = account.id, on = !aiSettingsOn(account)] { UserAdminService::setAiSettingsEnabled(id, on); };
        context = QStringLiteral("AI 비서 설정 탭 전환");
        break;
    }
    runAsync(
        this, std::move(write),
        [this] {
            emit actionFinished();
            // Icons, tooltips and the status cell are drawn from the loaded profiles, so the new
            // state shows only after this reload.
            load();
        },
        [this, context](std::exception_ptr error) { failed(context, error); });
}

// Nothing happens until the question is confirmed. The row disappears through the reload, not by
// being removed from the table directly.
void UserManagementScreen::deleteAccount(const Profile& account)
{
    const QString question =
        QStringLiteral("\"%1\" 계정을 삭제할까요?\n(목록에서 숨겨지며 복구는 DB에서 가능)").arg(account.displayName);
    if (!ConfirmDialog::ask(this, QStringLiteral("계정 삭제"), question))
        return;
    runAsync(
        this, [id = account.id] { UserAdminService::softDelete(id); },
        [this] {
            load();
            Toast::show(this, QStringLiteral("삭제했습니다."));
            emit actionFinished();
        },
        [this](std::exception_ptr error) { failed(QStringLiteral("계정 삭제"), error); });
}

} // namespace veltaro

#include "moc_user_management_screen.cpp"
