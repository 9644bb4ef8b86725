/*
 * Checks the account page end to end: who sees which accounts, and how creating, editing,
 * switching, resetting and deleting work. Most tests prepare sites and accounts in an embedded
 * backend, choose the signed-in user, call open() and then act through the page and its side
 * panel. Results are read from the list, the toasts, the stored rows and the requests the backend
 * received. The session belongs to the whole process, so the user must be signed in before open(),
 * and reading the error log changes that user. The filter rules are tested apart, without a
 * backend.
 */
#include "desktop/screens/admin/password_dialogs.h"
#include "desktop/screens/admin/user_account_form.h"
#include "desktop/screens/admin/user_management_screen.h"
#include "desktop/widgets/kit/side_sheet.h"
#include "models/accounts/profile.h"
#include "platform/http/http_types.h"
#include "services/accounts/auth_service.h"
#include "services/sites/site_save_args.h"
#include "support/stored_rows.h"
#include "theme/app_theme.h"

#include "support/dialogs.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace veltaro {
namespace {

using test::toastText;

using test::waitUntil;

// Replaces the whole content. Qt emits textChanged for setText() but not textEdited, so only
// reactions to the former are exercised.
void type(QLineEdit* field, const QString& text) { field->setText(text); }

QStringList comboTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Gives the names left after the page's filter, in the page's order, so comparing two lists checks
// the order too.
QStringList shownNames(const UserManagementScreen& screen)
{
    QStringList names;
    for (const Profile& p : screen.shownAccounts())
        names << p.displayName;
    return names;
}

QJsonObject siteRow(const QString& id) { return test::storedRow(QStringLiteral("sites"), id); }

class UserManagementScreenTest : public ::testing::Test {
protected:
    // The page inside a window of its own, as the shell holds it.
    UserManagementScreen* open()
    {
        // Replacing the window deletes the one before together with its page, so a screen pointer
        // from an earlier open() must not be used after the next call. The style sheet is set
        // first, so the page is laid out under it.
        host = std::make_unique<QWidget>();
        host->setStyleSheet(AppTheme::desktopTheme().styleSheet);
        host->resize(1400, 900);
        auto* column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        // Adding the page to the layout makes the window its parent, and the window deletes it.
        // The returned pointer is only borrowed.
        auto* screen = new UserManagementScreen;
        column->addWidget(screen);
        host->show();
        EXPECT_TRUE(waitUntil([screen] { return !screen->isLoading(); }));
        return screen;
    }

    // Null when no panel is open or when it holds no account form. Tests use this after
    // openCreate() and openEdit() to reach the form.
    UserAccountForm* formOf(UserManagementScreen* screen)
    {
        return screen->sheet() ? screen->sheet()->findChild<UserAccountForm*>() : nullptr;
    }

    // Presses the panel's main button and waits until its submit has ended.
    void submit(UserAccountForm* form)
    {
        form->findChild<QPushButton*>(QStringLiteral("submitAccount"))->click();
        // An account write passes through the account function and several tables: beside a
        // full parallel test run it has taken over five seconds.
        // A create closes the panel, which deletes the form: watch it through a guarded pointer.
        const QPointer<UserAccountForm> watched = form;
        // A fatal assertion leaves only this helper, not the test that called it: after a timeout
        // the calling test goes on, with a failure recorded.
        ASSERT_TRUE(waitUntil([watched] { return !watched || !watched->isSubmitting(); }));
        test::settle();
    }

    QJsonArray errorLogsAsAdmin()
    {
        // Signs the administrator in and leaves that session in place. Call it only after
        // everything the test does as another user; repeated calls while waiting do no harm.
        sample.signInAdmin();
        return test::tableRows(QStringLiteral("error_logs"));
    }

    // Declared before the window, so it is destroyed after it: the page never outlives the backend
    // it talks to. The reference below is only a shorter name for the sample's own backend.
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    test::EmbeddedBackend& backend = sample.backend;
    std::unique_ptr<QWidget> host;
};

TEST(UserPageFilter, FiltersByRoleStatusSiteAndCaseFreeSearch)
{
    // The name doubles as the id. Without a title the job title stays unset, so three of the four
    // accounts below run the search over a missing value.
    const auto profile = [](const char* name, UserRole role, std::optional<QString> site, std::optional<bool> active,
                            const char* email, const char* title = nullptr) {
        Profile p;
        p.id = QString::fromUtf8(name);
        p.displayName = QString::fromUtf8(name);
        p.role = role;
        p.siteId = site;
        p.isActive = active;
        p.email = QString::fromUtf8(email);
        if (title)
            p.jobTitle = QString::fromUtf8(title);
        return p;
    };
    // The accounts differ so that each filter leaves a different set: KIM has no active flag, the
    // second is inactive and the only one with a title, the third is the only manager, and the
    // last has no site.
    const QList<Profile> all{
        profile("KIM", UserRole::worker, QStringLiteral("s1"), std::nullopt, "kim@a.test"),
        profile("이", UserRole::worker, QStringLiteral("s2"), false, "lee@a.test", "안전관리자"),
        profile("박", UserRole::siteManager, QStringLiteral("s1"), true, "park@a.test"),
        profile("최", UserRole::worker, std::nullopt, true, "choi@a.test"),
    };
    // The viewers need only a role and, for the manager, a site. The administrator has no site and
    // still sees all four accounts.
    Profile admin;
    admin.role = UserRole::admin;
    Profile manager;
    manager.role = UserRole::siteManager;
    manager.siteId = QStringLiteral("s1");
    const auto names = [](const QList<Profile>& list) {
        QStringList n;
        for (const Profile& p : list)
            n << p.displayName;
        return n;
    };
    struct Case {
        const char* what;
        UserFilter filter;
        std::optional<Profile> me;
        QStringList shown;
    };
    // "  kim " finds KIM, so the search is trimmed and ignores case. "안전" occurs only in a job
    // title and "CHOI@" only in an e-mail address, which shows that both are searched. The manager
    // of s1 gets KIM alone: the third account is on s1 but is no worker, and the second is a
    // worker of s2.
    const QList<Case> cases{
        {"everything", {}, admin, {"KIM", "이", "박", "최"}},
        {"small letters find capitals", {.search = QStringLiteral("  kim ")}, admin, {"KIM"}},
        {"e-mail and title", {.search = QStringLiteral("안전")}, admin, {"이"}},
        {"e-mail", {.search = QStringLiteral("CHOI@")}, admin, {"최"}},
        {"role", {.role = UserRole::siteManager}, admin, {"박"}},
        {"active (null counts)", {.status = UserFilter::Status::active}, admin, {"KIM", "박", "최"}},
        {"inactive", {.status = UserFilter::Status::inactive}, admin, {"이"}},
        {"미배정", {.site = UserFilter::noSite}, admin, {"최"}},
        {"one site", {.site = QStringLiteral("s1")}, admin, {"KIM", "박"}},
        {"a site manager sees the own site's workers", {}, manager, {"KIM"}},
        {"nobody signed in sees nothing", {}, std::nullopt, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(UserManagementScreen::filtered(all, c.filter, c.me)), c.shown) << c.what;
}

TEST_F(UserManagementScreenTest, ASiteManagerSeesTheOwnWorkersAndCreatesOneOnTheOwnSite)
{
    const test::SiteRef own = test::SampleSites::addSite(QStringLiteral("우리 현장"));
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("남의 현장"));
    backend.createUser(QStringLiteral("w1@site.test"), QStringLiteral("우리 근로자"), QStringLiteral("worker"), own.id);
    backend.createUser(QStringLiteral("w2@site.test"), QStringLiteral("남의 근로자"), QStringLiteral("worker"),
                       other.id);
    sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), own.id);
    // Ends the administrator's session, under which the accounts were made. The page opened next
    // has to work with the manager's rights.
    backend.signIn(QStringLiteral("mgr@site.test"));

    UserManagementScreen* screen = open();
    EXPECT_EQ(shownNames(*screen), QStringList{QStringLiteral("우리 근로자")});
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("userCount"))->text(), QStringLiteral("총 1명"))
        << "the own profile is read but neither listed nor counted";

    screen->openCreate();
    UserAccountForm* form = formOf(screen);
    ASSERT_TRUE(form);
    EXPECT_EQ(comboTexts(form->findChild<QComboBox*>(QStringLiteral("roleChoice"))),
              QStringList{QStringLiteral("현장근로자")});
    const auto* ownSite = form->findChild<QLineEdit*>(QStringLiteral("ownSiteField"));
    EXPECT_EQ(ownSite->text(), QStringLiteral("우리 현장"));
    EXPECT_EQ(ownSite->cursorPosition(), 0) << "a name longer than the field shows its start";
    // The panel starts with a password of ten characters already filled in, so typing the address
    // and the name is enough for the submit below.
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("passwordField"))->text().size(), 10);
    type(form->findChild<QLineEdit*>(QStringLiteral("emailField")), QStringLiteral("new@site.test"));
    type(form->findChild<QLineEdit*>(QStringLiteral("nameField")), QStringLiteral("새 근로자"));
    submit(form);
    // The end of the submit does not mean that the list has been read again, so the new name is
    // awaited on its own.
    ASSERT_TRUE(waitUntil([&] { return shownNames(*screen).contains(QStringLiteral("새 근로자")); }));
    EXPECT_EQ(toastText(screen), QStringLiteral("계정을 생성했습니다."));
    EXPECT_FALSE(screen->sheet()) << "the panel closes after a create";
}

TEST_F(UserManagementScreenTest, AManagerWithoutWorkersCountsNoneOverTheEmptyList)
{
    const test::SiteRef own = test::SampleSites::addSite(QStringLiteral("빈 현장"));
    sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), own.id);
    backend.signIn(QStringLiteral("mgr@site.test"));

    UserManagementScreen* screen = open();
    // The only account on this site is the manager's own, which is left out: the count is zero and
    // the empty note has to appear instead of a blank list.
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("userCount"))->text(), QStringLiteral("총 0명"));
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("adminEmpty"))->isVisibleTo(screen));
}

TEST_F(UserManagementScreenTest, AnAccountMadeBehindThePageShowsOnceItExists)
{
    // As when the first site of a fresh project rebuilds the page while its panel saves:
    // the new page's first read can come before the account exists.
    UserManagementScreen* screen = open();
    ASSERT_FALSE(shownNames(*screen).contains(QStringLiteral("뒤늦은 근로자")));
    // Goes straight to the service, past the page and its panel. The test presses no refresh
    // either, so the name can only appear if the page comes to read the accounts again by itself.
    UserAdminService::createUser(
        {.email = QStringLiteral("late@site.test"),
         .password = QStringLiteral("pw-123456"),
         .fields = {.displayName = QStringLiteral("뒤늦은 근로자"), .role = UserRole::worker}});
    EXPECT_TRUE(waitUntil([&] { return shownNames(*screen).contains(QStringLiteral("뒤늦은 근로자")); }));
}

TEST_F(UserManagementScreenTest, RefusalsComeBeforeAnyRequest)
{
    // Made without a site, so the panel has no site name to show and the account it would create
    // has no site to go to.
    sample.addManager(QStringLiteral("lonely@site.test"), QStringLiteral("무현장"));
    backend.signIn(QStringLiteral("lonely@site.test"));
    UserManagementScreen* screen = open();
    screen->openCreate();
    UserAccountForm* form = formOf(screen);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("ownSiteField"))->text(), QStringLiteral("(내 현장)"));
    // Taken after the page and the panel have loaded, so that the comparison below covers the two
    // refused submits and nothing else.
    const qsizetype before = backend.requests().size();
    // The checks run in a fixed order. The address and the name are still empty here, so the
    // required fields are named first; once they are filled, the missing site is reported.
    submit(form);
    EXPECT_EQ(toastText(form), QStringLiteral("아이디·비밀번호·이름은 필수입니다."));
    type(form->findChild<QLineEdit*>(QStringLiteral("emailField")), QStringLiteral("x@site.test"));
    type(form->findChild<QLineEdit*>(QStringLiteral("nameField")), QStringLiteral("이름"));
    submit(form);
    EXPECT_EQ(toastText(form), QStringLiteral("소속 현장을 선택하세요."));
    EXPECT_EQ(backend.requests().size(), before);
    // The panel is closed and pending events are run before the session changes and the next
    // open() deletes this window.
    screen->sheet()->dismiss();
    test::settle();

    backend.createUser(QStringLiteral("worker@site.test"), QStringLiteral("근로자"), QStringLiteral("worker"));
    backend.signIn(QStringLiteral("worker@site.test"));
    UserManagementScreen* workerPage = open();
    workerPage->openCreate();
    // A worker is refused earlier than the manager was: no panel opens, and the message appears on
    // the page itself.
    EXPECT_FALSE(workerPage->sheet());
    EXPECT_EQ(toastText(workerPage), QStringLiteral("계정 생성 권한이 없습니다."));
}

TEST_F(UserManagementScreenTest, ARefusedCreateShowsTheServerTextKeepsThePanelAndIsLogged)
{
    const test::SiteRef own = test::SampleSites::addSite(QStringLiteral("우리 현장"));
    sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), own.id);
    backend.signIn(QStringLiteral("mgr@site.test"));
    UserManagementScreen* screen = open();
    // Returning nothing hands the request on to the embedded backend. Only the account function
    // gets the prepared answer, so the page's reads and the write to the error log work as usual.
    backend.intercept([](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (r.url.path() != QStringLiteral("/functions/v1/create-user"))
            return std::nullopt;
        return HttpResponse{400, {{"Content-Type", "application/json"}}, R"({"error":"이미 등록된 아이디입니다"})"};
    });
    screen->openCreate();
    UserAccountForm* form = formOf(screen);
    type(form->findChild<QLineEdit*>(QStringLiteral("emailField")), QStringLiteral("taken@site.test"));
    type(form->findChild<QLineEdit*>(QStringLiteral("nameField")), QStringLiteral("중복"));
    submit(form);
    EXPECT_EQ(toastText(form), QStringLiteral("이미 등록된 아이디입니다"));
    ASSERT_TRUE(screen->sheet()) << "the panel stays with its contents";
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("nameField"))->text(), QStringLiteral("중복"));
    backend.intercept({});

    QJsonArray logs;
    // The log entry may arrive after the toast, so the table is read until it is there. The lambda
    // also keeps the last result for the checks below. The entry names the manager although the
    // administrator reads it, because it was written in the manager's session.
    ASSERT_TRUE(waitUntil([&] { return !(logs = errorLogsAsAdmin()).isEmpty(); }));
    EXPECT_EQ(logs.first()[QStringLiteral("context")].toString(), QStringLiteral("계정 생성"));
    EXPECT_EQ(logs.first()[QStringLiteral("message")].toString(), QStringLiteral("이미 등록된 아이디입니다"));
    EXPECT_EQ(logs.first()[QStringLiteral("user_name")].toString(), QStringLiteral("김현장"));
}

// A name past the bound of a profile's text is refused by the server, which names the field:
// the panel keeps what was typed, points at the name and no account is made.
TEST_F(UserManagementScreenTest, ANamePastItsBoundIsRefusedAtTheNameAndMakesNoAccount)
{
    const test::SiteRef own = test::SampleSites::addSite(QStringLiteral("우리 현장"));
    sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), own.id);
    backend.signIn(QStringLiteral("mgr@site.test"));
    UserManagementScreen* screen = open();
    screen->openCreate();
    UserAccountForm* form = formOf(screen);
    ASSERT_TRUE(form);
    auto* name = form->findChild<QLineEdit*>(QStringLiteral("nameField"));
    // Twice the bound named in the message, yet below the 32767 characters a QLineEdit takes by
    // default, so the field does not shorten it and the whole text reaches the check.
    const QString longName(20000, QChar(u'가'));
    type(form->findChild<QLineEdit*>(QStringLiteral("emailField")), QStringLiteral("long@site.test"));
    type(name, longName);
    submit(form);
    EXPECT_EQ(toastText(form), QStringLiteral("이름은 10000자까지 입력할 수 있습니다"));
    ASSERT_TRUE(screen->sheet()) << "the panel stays with its contents";
    EXPECT_EQ(name->text(), longName);
    // Asks the window for its focus child, which Qt keeps even while the window is not the active
    // one, so the check does not depend on the desktop giving it focus.
    EXPECT_EQ(host->focusWidget(), name);
    sample.signInAdmin();
    // Guards the loop below: with an empty result it would pass without comparing a single
    // address.
    EXPECT_TRUE(test::tableRows(QStringLiteral("profiles"), QStringLiteral("email")).size() > 0);
    for (const QJsonValue& row : test::tableRows(QStringLiteral("profiles"), QStringLiteral("email")))
        EXPECT_NE(row[QStringLiteral("email")].toString(), QStringLiteral("long@site.test"));
}

// A site name at its 60-character bound, on the page as a 1366-pixel window holds it: the
// name is cut with "…" in its row, and neither the site filter nor the panel's site choice
// grows with it (the search field keeps its room; the panel needs no sideways scrolling).
TEST_F(UserManagementScreenTest, ALongSiteNameIsCutInItsRowAndWidensNoControl)
{
    const QString longName = QStringLiteral(
        "한빛종합건설 부산광역시 해운대구 우동 초고층 주상복합 신축공사 제2공구 B현장 지하주차장 및 부대토목공사 구");
    // Makes sure the name still has exactly 60 characters, since a shorter one might fit its cell
    // and leave nothing to cut.
    ASSERT_EQ(longName.size(), 60);
    const test::SiteRef site = test::SampleSites::addSite(longName);
    sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("박현장"), site.id);
    UserManagementScreen* screen = open();
    // Leaves 1118 pixels for the page, narrower than the 1400 of open(). The accounts are then
    // loaded again, so the rows are judged at this width.
    host->resize(1366 - 248, 768);
    screen->load(); // as after a save
    ASSERT_TRUE(waitUntil([screen] { return !screen->isLoading(); }));
    test::settle();

    const auto* search = screen->findChild<QLineEdit*>(QStringLiteral("userSearch"));
    auto* siteFilter = screen->findChild<QComboBox*>(QStringLiteral("siteFilter"));
    // The shell restyles a routed page after it was built: the combo measures itself again.
    QEvent restyled(QEvent::StyleChange);
    // sendEvent() delivers at once, so the event may live on the stack. The combo has handled it
    // before the widths are compared; settling then lets a changed layout take effect.
    QCoreApplication::sendEvent(siteFilter, &restyled);
    test::settle();
    EXPECT_GE(search->width(), siteFilter->width()) << "the search keeps its room";
    screen->openCreate();
    UserAccountForm* form = formOf(screen);
    auto* role = form->findChild<QComboBox*>(QStringLiteral("roleChoice"));
    // A new account starts with the site manager's role, which asks for a site name as text. The
    // worker's role is chosen so that the panel is measured with its site choice.
    role->setCurrentIndex(role->findText(QStringLiteral("현장근로자")));
    test::settle();
    // A maximum of zero means that the scroll bar has nowhere to go, so the content is no wider
    // than its view.
    for (const QScrollArea* area : form->findChildren<QScrollArea*>())
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << "the panel fits its width";

    const QLabel* siteCell = nullptr;
    // The cell is found by its tooltip, which holds the full name. The shown text is cut and would
    // not match.
    for (const QLabel* label : screen->findChildren<QLabel*>(QStringLiteral("userSite")))
        if (label->toolTip() == longName)
            siteCell = label;
    ASSERT_NE(siteCell, nullptr);
    EXPECT_TRUE(siteCell->text().endsWith(QStringLiteral("…"))) << siteCell->text().toStdString();
    // Measures the shortened text in the label's own font: ending in "…" alone would not prove
    // that it fits the cell.
    EXPECT_LE(siteCell->fontMetrics().horizontalAdvance(siteCell->text()), siteCell->width());
}

TEST_F(UserManagementScreenTest, EditingAnAdministratorOffersItsRoleAndClearsTheSite)
{
    const test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));
    // The administrator is given a site on purpose. Saving the form unchanged must take it away,
    // which the null site_id at the end shows.
    const QString other = backend.createUser(QStringLiteral("admin2@hq.test"), QStringLiteral("둘째 관리자"),
                                             QStringLiteral("admin"), site.id);
    UserManagementScreen* screen = open();
    // Takes a copy, so the account stays valid when the page reads its list again. The iterator is
    // used without a check, which relies on the account made above being in the loaded list.
    const Profile account = *std::find_if(screen->accounts().begin(), screen->accounts().end(),
                                          [&](const Profile& p) { return p.id == other; });
    screen->openEdit(account);
    UserAccountForm* form = formOf(screen);
    EXPECT_EQ(comboTexts(form->findChild<QComboBox*>(QStringLiteral("roleChoice"))),
              (QStringList{QStringLiteral("현장관리자"), QStringLiteral("현장근로자"), QStringLiteral("개발자")}));
    EXPECT_EQ(form->chosenRole(), UserRole::admin);
    // The address cannot be changed once the account exists, and an edit has no password field at
    // all, unlike a create.
    EXPECT_FALSE(form->findChild<QLineEdit*>(QStringLiteral("emailField"))->isEnabled());
    EXPECT_FALSE(form->findChild<QLineEdit*>(QStringLiteral("passwordField")));
    submit(form);
    ASSERT_TRUE(waitUntil([&] { return !screen->sheet() && !screen->isLoading(); }));
    EXPECT_EQ(toastText(screen), QStringLiteral("수정했습니다."));
    const QJsonObject row = test::storedRow("profiles", other);
    EXPECT_TRUE(row.value("site_id").isNull());
}

TEST_F(UserManagementScreenTest, SavingASiteManagerRenamesTheSiteAndKeepsItsOtherColumns)
{
    // Each column gets a value of its own, among them 9.5 hours and a site that is not active. A
    // save that sent only the new name and left the rest to defaults would show up in the checks
    // at the end.
    SiteSaveArgs args{.name = QStringLiteral("옛 이름")};
    args.address = QStringLiteral("서울 중구");
    args.constructionStart = QDate(2026, 1, 2);
    args.constructionEnd = QDate(2026, 12, 31);
    args.dailyWorkHours = 9.5;
    args.isActive = std::optional<bool>(false);
    const test::SiteRef site = test::SampleSites::addSite(args);
    const QString manager = sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), site.id);
    UserManagementScreen* screen = open();
    for (const Profile& p : screen->accounts())
        if (p.id == manager)
            screen->openEdit(p);
    UserAccountForm* form = formOf(screen);
    QLineEdit* siteName = form->findChild<QLineEdit*>(QStringLiteral("siteNameField"));
    EXPECT_EQ(siteName->text(), QStringLiteral("옛 이름"));
    EXPECT_TRUE(siteName->isVisibleTo(form));
    // The blanks around the new name are there to be trimmed: the row must hold "새 이름" exactly.
    type(siteName, QStringLiteral("  새 이름 "));
    type(form->findChild<QLineEdit*>(QStringLiteral("phoneField")), QStringLiteral("010-2222-3333"));
    test::saveShot(host.get(), QStringLiteral("user_page_panel.png"));
    submit(form);
    ASSERT_TRUE(waitUntil([&] { return !screen->sheet(); }));
    const QJsonObject row = siteRow(site.id);
    EXPECT_EQ(row.value("name").toString(), QStringLiteral("새 이름"));
    EXPECT_EQ(row.value("address").toString(), QStringLiteral("서울 중구"));
    EXPECT_EQ(row.value("construction_start").toString(), QStringLiteral("2026-01-02"));
    EXPECT_EQ(row.value("construction_end").toString(), QStringLiteral("2026-12-31"));
    EXPECT_EQ(row.value("daily_work_hours").toDouble(), 9.5);
    // Compared as a JSON value, because toBool() would read a null or missing column as false too
    // and hide its loss.
    EXPECT_EQ(row.value("is_active"), QJsonValue(false));
}

TEST_F(UserManagementScreenTest, AFailedCreateOfASiteManagerLeavesNoNewSite)
{
    UserManagementScreen* screen = open();
    // Only the account function is refused. Writes to the sites table go through, so a site made
    // for this account would remain if it were not taken back after the failure.
    backend.refuseWhen(
        [](const HttpRequest& r) { return r.url.path() == QStringLiteral("/functions/v1/create-user"); });
    screen->openCreate();
    UserAccountForm* form = formOf(screen);
    EXPECT_EQ(form->chosenRole(), UserRole::siteManager);
    // The three submits walk through the checks in order: first the required fields, then the site
    // name that a site manager needs, and only the last one gets as far as the refused request.
    submit(form);
    EXPECT_EQ(toastText(form), QStringLiteral("아이디·비밀번호·이름은 필수입니다."));
    type(form->findChild<QLineEdit*>(QStringLiteral("emailField")), QStringLiteral("boss@site.test"));
    type(form->findChild<QLineEdit*>(QStringLiteral("nameField")), QStringLiteral("소장"));
    submit(form);
    EXPECT_EQ(toastText(form), QStringLiteral("현장명을 입력하세요."));
    type(form->findChild<QLineEdit*>(QStringLiteral("siteNameField")), QStringLiteral("신규 현장"));
    submit(form);
    EXPECT_FALSE(toastText(form).isEmpty());
    EXPECT_FALSE(toastText(form).contains(QStringLiteral("Exception")));
    EXPECT_TRUE(screen->sheet());
    backend.refuseWhen({});
    EXPECT_TRUE(test::rowsWhere(QStringLiteral("sites"), QStringLiteral("name"), QStringLiteral("신규 현장")).isEmpty())
        << "the site made for the failed account is gone";
}

// "ID/PW 생성" with the name of a live site: the account goes to that site when the person
// says so, and never makes a second site of the name.
TEST_F(UserManagementScreenTest, ASiteManagerForATakenSiteNameIsOfferedThatSite)
{
    const test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));
    UserManagementScreen* screen = open();
    screen->openCreate();
    UserAccountForm* form = formOf(screen);
    ASSERT_EQ(form->chosenRole(), UserRole::siteManager);
    // Typed with blanks around it, while the question below quotes the name without them: the
    // match with the existing site is made on the trimmed text.
    type(form->findChild<QLineEdit*>(QStringLiteral("siteNameField")), QStringLiteral(" 한빛 현장 "));
    type(form->findChild<QLineEdit*>(QStringLiteral("emailField")), QStringLiteral("boss@site.test"));
    type(form->findChild<QLineEdit*>(QStringLiteral("nameField")), QStringLiteral("소장"));

    // Both answers are given to the same panel. After the cancel it must still hold what was
    // typed, since the second round submits it again without filling in anything.
    for (const char* answer : {"cancelButton", "actionButton"}) {
        SCOPED_TRACE(answer);
        // Starts empty in each round. If no dialog appeared, it would stay empty and the check of
        // the question would fail.
        QString asked;
        test::onNextDialog<QDialog>([&asked, answer](QDialog* dialog) {
            asked = dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
            dialog->findChild<QPushButton*>(QString::fromLatin1(answer))->click();
        });
        submit(form);
        EXPECT_TRUE(asked.startsWith(QStringLiteral("\"한빛 현장\" 현장이 이미 있습니다."))) << asked.toStdString();
        if (QString::fromLatin1(answer) == QLatin1String("cancelButton")) {
            EXPECT_TRUE(screen->sheet()) << "the panel stays for the name to be mended";
            EXPECT_TRUE(
                test::rowsWhere(QStringLiteral("profiles"), QStringLiteral("email"), QStringLiteral("boss@site.test"))
                    .isEmpty());
        }
    }
    // Runs after the second round only, when the offer was accepted: the panel has to close and
    // the list has to be read again.
    ASSERT_TRUE(waitUntil([&] { return !screen->sheet() && !screen->isLoading(); }));
    const QJsonArray made =
        test::rowsWhere(QStringLiteral("profiles"), QStringLiteral("email"), QStringLiteral("boss@site.test"));
    // Stops the test unless there is exactly one row, because the lines below index the first one.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].toObject().value("site_id").toString(), site.id);
    EXPECT_EQ(made[0].toObject().value("role").toString(), QStringLiteral("site_manager"));
    EXPECT_EQ(test::tableRows(QStringLiteral("sites")).size(), 1) << "no second site";
}

TEST_F(UserManagementScreenTest, SiteFilterOffersUnassignedAndFallsBackWhenItsSiteIsGone)
{
    // Created out of alphabetical order and with one nameless site, so the expected list shows
    // that the filter sorts the names and puts a substitute text for the empty one, ahead of the
    // others.
    const test::SiteRef kept = test::SampleSites::addSite(QStringLiteral("나 현장"));
    const test::SiteRef doomed = test::SampleSites::addSite(QStringLiteral("가 현장"));
    const test::SiteRef unnamed = test::SampleSites::addSite(QString());
    backend.createUser(QStringLiteral("w@site.test"), QStringLiteral("배정"), QStringLiteral("worker"), kept.id);
    backend.createUser(QStringLiteral("n@site.test"), QStringLiteral("미배정 근로자"), QStringLiteral("worker"));
    UserManagementScreen* screen = open();
    auto* siteFilter = screen->findChild<QComboBox*>(QStringLiteral("siteFilter"));
    EXPECT_EQ(comboTexts(siteFilter),
              (QStringList{QStringLiteral("현장 전체"), QStringLiteral("미배정"), QStringLiteral("(이름없음)"),
                           QStringLiteral("가 현장"), QStringLiteral("나 현장")}));
    Q_UNUSED(unnamed);
    // The second entry stands for accounts without a site. The administrator has none either and
    // is listed beside the unassigned worker.
    siteFilter->setCurrentIndex(1);
    EXPECT_EQ(shownNames(*screen), (QStringList{QStringLiteral("미배정 근로자"), QStringLiteral("관리자")}));

    // Chosen by the site's id, which the combo keeps as item data. No account belongs to this
    // site, so the list is empty and the note appears although accounts exist.
    siteFilter->setCurrentIndex(siteFilter->findData(doomed.id));
    EXPECT_EQ(screen->filter().site, doomed.id);
    EXPECT_TRUE(screen->shownAccounts().isEmpty());
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("adminEmpty"))->isVisibleTo(screen));
    // The row vanishes behind the page while its filter still points to it. After the refresh the
    // filter has to return to all sites, which brings back the two workers and the administrator;
    // otherwise the list would stay empty.
    test::removeRows(QStringLiteral("sites"), QStringLiteral("id"), doomed.id);
    screen->findChild<QToolButton*>(QStringLiteral("refreshUsers"))->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_FALSE(screen->filter().site);
    EXPECT_EQ(siteFilter->currentText(), QStringLiteral("현장 전체"));
    EXPECT_EQ(shownNames(*screen).size(), 3);
}

TEST_F(UserManagementScreenTest, TheOwnRowCannotBeSwitchedOffOrDeletedAndTheSwitchesFlip)
{
    const QString other =
        backend.createUser(QStringLiteral("w@site.test"), QStringLiteral("근로자"), QStringLiteral("worker"));
    UserManagementScreen* screen = open();
    const QList<QWidget*> rows = screen->findChildren<QWidget*>(QStringLiteral("userActions"));
    ASSERT_EQ(rows.size(), 2);
    // Only the switch for the active state and the delete button are locked on the own row. The
    // other four stay usable there, so an administrator can still edit the own account.
    for (QWidget* row : rows) {
        const bool own = row == rows.last(); // the administrator is the oldest account
        EXPECT_EQ(row->findChild<QToolButton*>(QStringLiteral("activeButton"))->isEnabled(), !own);
        EXPECT_EQ(row->findChild<QToolButton*>(QStringLiteral("deleteButton"))->isEnabled(), !own);
        for (const char* name : {"resetButton", "editButton", "aiTestButton", "aiSettingsButton"})
            EXPECT_TRUE(row->findChild<QToolButton*>(QLatin1String(name))->isEnabled()) << name;
    }
    QToolButton* aiTest = rows.first()->findChild<QToolButton*>(QStringLiteral("aiTestButton"));
    EXPECT_EQ(aiTest->toolTip(), QStringLiteral("AI 명령 탭 켜기"))
        << "an account made outside the page starts with it off";
    aiTest->click();
    // The button is looked up anew on each try and must show the opposite tooltip. The pointers
    // taken before the click are not used again, since the rows can be replaced when the accounts
    // are loaded again.
    ASSERT_TRUE(waitUntil([&] {
        return !screen->isLoading()
               && screen->findChildren<QToolButton*>(QStringLiteral("aiTestButton")).first()->toolTip()
                      == QStringLiteral("AI 명령 탭 끄기");
    }));
    // The first row is the worker's, as the newest account comes first. The administrator's row,
    // where this button is locked, is the last.
    screen->findChildren<QToolButton*>(QStringLiteral("activeButton")).first()->click();
    ASSERT_TRUE(waitUntil([&] {
        return !screen->isLoading()
               && screen->findChildren<QLabel*>(QStringLiteral("userStatus")).first()->text()
                      == QStringLiteral("비활성");
    }));

    // Refuses only the update of a profile, so the switch fails while reading still works. The
    // failure has to show in a toast and leave a log entry under the name of the switch.
    backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, QStringLiteral("profiles"), "PATCH"); });
    screen->findChildren<QToolButton*>(QStringLiteral("aiSettingsButton")).first()->click();
    ASSERT_TRUE(waitUntil([&] { return !toastText(screen).isEmpty(); }));
    backend.refuseWhen({});
    QJsonArray logs;
    ASSERT_TRUE(waitUntil([&] { return !(logs = errorLogsAsAdmin()).isEmpty(); }));
    EXPECT_EQ(logs.first()[QStringLiteral("context")].toString(), QStringLiteral("AI 비서 설정 탭 전환"));
    Q_UNUSED(other);
}

TEST_F(UserManagementScreenTest, PasswordResetSendsOnlyAChosenPasswordAndShowsItOnce)
{
    backend.createUser(QStringLiteral("w@site.test"), QStringLiteral("근로자"), QStringLiteral("worker"));
    UserManagementScreen* screen = open();
    // The worker is the newest account and so comes first. The copy stays valid while the page
    // loads its list again.
    const Profile worker = screen->shownAccounts().first();
    // Adds the result of each comparison as 0 or 1, which counts the reset requests among those
    // the backend has received.
    const auto resetCalls = [&] {
        int n = 0;
        for (const HttpRequest& r : backend.requests())
            n += r.url.path() == QStringLiteral("/functions/v1/reset-password");
        return n;
    };

    // Two ways to end without a request: cancelling, and confirming with an emptied field. The
    // count afterwards must still be zero.
    test::answerNextDialog("cancelButton");
    screen->resetPassword(worker);
    test::onNextDialog<PasswordResetDialog>([](PasswordResetDialog* d) {
        d->field()->clear();
        d->findChild<QPushButton*>(QStringLiteral("actionButton"))->click();
    });
    screen->resetPassword(worker);
    test::settle();
    EXPECT_EQ(resetCalls(), 0);

    QString chosen;
    // The second handler is set from within the first, after the generated password has been
    // stored, so it can compare the shown text with it. Both capture by reference, which holds
    // because the test waits for the action to end before it returns.
    test::onNextDialog<PasswordResetDialog>([&](PasswordResetDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("비밀번호 초기화 — 근로자"));
        d->findChild<QToolButton*>(QStringLiteral("generatePassword"))->click();
        chosen = d->field()->text();
        d->findChild<QPushButton*>(QStringLiteral("actionButton"))->click();
        test::onNextDialog<PasswordShownDialog>([&](PasswordShownDialog* shown) {
            EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("newPassword"))->text(), chosen);
            shown->findChild<QPushButton*>(QStringLiteral("copyButton"))->click();
            EXPECT_TRUE(shown->isVisible()) << "copying keeps the dialog";
            EXPECT_EQ(toastText(shown), QStringLiteral("복사했습니다."));
            shown->findChild<QPushButton*>(QStringLiteral("actionButton"))->click();
        });
    });
    // Connected before the call, so the signal is not missed even if it comes before
    // resetPassword() returns.
    bool done = false;
    QObject::connect(screen, &UserManagementScreen::actionFinished, [&] { done = true; });
    screen->resetPassword(worker);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    test::settle();
    // Counts over all three attempts of this test, so the cancelled one and the empty one are
    // covered again.
    EXPECT_EQ(resetCalls(), 1);
    EXPECT_EQ(chosen.size(), 10);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), chosen);
    // Signs in with the generated password itself: the shown and copied text is worth something
    // only if the backend has stored the same one.
    AuthService::signIn(QStringLiteral("w@site.test"), chosen);
    EXPECT_EQ(AuthService::currentProfile()->displayName, QStringLiteral("근로자"));
}

TEST_F(UserManagementScreenTest, DeleteAsksThenHidesTheAccount)
{
    backend.createUser(QStringLiteral("w@site.test"), QStringLiteral("퇴사자"), QStringLiteral("worker"));
    UserManagementScreen* screen = open();
    const Profile worker = screen->shownAccounts().first();
    // The question must name the account and say that it is only hidden. The handler is set first,
    // because deleteAccount() brings the dialog up.
    test::onNextDialog<QDialog>([](QDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(),
                  QStringLiteral("\"퇴사자\" 계정을 삭제할까요?\n(목록에서 숨겨지며 복구는 DB에서 가능)"));
        d->findChild<QPushButton*>(QStringLiteral("actionButton"))->click();
    });
    screen->deleteAccount(worker);
    // Waits for the load and the missing name together: while the list is still being read, a
    // missing name would not prove the deletion.
    ASSERT_TRUE(
        waitUntil([&] { return !screen->isLoading() && !shownNames(*screen).contains(QStringLiteral("퇴사자")); }));
    EXPECT_EQ(toastText(screen), QStringLiteral("삭제했습니다."));
}

TEST_F(UserManagementScreenTest, AFailedLoadOffersToTryAgain)
{
    // Set before open(), so that the very first load fails and the page has no earlier list to
    // fall back on.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, QStringLiteral("profiles")); });
    UserManagementScreen* screen = open();
    ASSERT_TRUE(screen->loadError());
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("adminLoadError"))
                    ->text()
                    .startsWith(QStringLiteral("불러오기 실패\n")));
    // Lifted before the button is pressed, as the retry would otherwise meet the same refusal.
    // Afterwards the error must be gone and the one existing account listed.
    backend.refuseWhen({});
    screen->findChild<QPushButton*>(QStringLiteral("retryLoad"))->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_FALSE(screen->loadError());
    EXPECT_EQ(shownNames(*screen), QStringList{QStringLiteral("관리자")});
}

} // namespace
} // namespace veltaro
