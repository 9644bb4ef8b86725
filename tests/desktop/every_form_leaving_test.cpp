// Every form of the program against every way out of it. Whatever a person types into a page
// is either guarded (a document editor, or a FormGuard over a plain form, a dialog or a side
// sheet's body) or nobody's work (a search); a guarded form, typed into, asks before any way out
// drops it: the back arrow, the sidebar, the site selector, a sub-tab, a dialog's × and Esc, a
// click beside a side sheet, signing out and closing the window. The pages come from the route
// table and the dialogs from the sources, so a new one is in the table without being named.
#include "desktop/app_window.h"
#include "desktop/desktop_shell.h"
#include "desktop/screens/admin/user_management_screen.h"
#include "desktop/screens/archive/notice_editor.h"
#include "desktop/screens/archive/notice_screen.h"
#include "desktop/screens/heat/ppe_ledger_tab.h"
#include "desktop/screens/heat/ppe_ledger_write.h"
#include "desktop/screens/risk/ra_susi_tab.h"
#include "desktop/screens/risk/ra_susi_write.h"
#include "desktop/screens/risk/risk_assessment_screen.h"
#include "desktop/screens/routes/site_route_editor.h"
#include "desktop/screens/routes/site_route_tab.h"
#include "desktop/screens/workplan/work_plan_permit_tab.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/side_sheet.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "desktop/widgets/sites/site_approval_settings_dialog.h"
#include "desktop/widgets/sites/site_attendance_panel.h"
#include "desktop/widgets/sites/site_equipment_panel.h"
#include "desktop/widgets/sites/worker_profile_picker.h"
#include "models/sites/worker_profile.h"
#include "services/sites/worker_profile_service.h"
#include "support/dialogs.h"
#include "support/keys.h"
#include "support/mouse_events.h"
#include "support/routed_program.h"
#include "support/unsaved_answers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTextEdit>
#include <QToolButton>

#include <functional>

namespace veltaro {
namespace {

// Declared ahead of its body because takesTyping() below calls it.
bool isTextField(const QWidget* w);

// Whether a person types into `w`: an editable text field shown on the page.
bool takesTyping(const QWidget* w)
{
    // Qt answers both questions with the ancestors counted in: a field on a page of a stack that
    // is not in front is not visible, and one inside a disabled group is not enabled.
    if (!w->isVisible() || !w->isEnabled())
        return false;
    return isTextField(w);
}

// Whether `w` is an editable text field, shown or not (a side form opened later, a sub-page).
bool isTextField(const QWidget* w)
{
    // Spin boxes and editable combo boxes need no case of their own, since the QLineEdit inside
    // them turns up as a child widget.
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    // QPlainTextEdit does not derive from QTextEdit, so each of the two needs its own cast.
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w))
        return !rich->isReadOnly();
    return false;
}

// Whether `w` is nobody's work (a search) or sits in a form that asks before it is dropped.
enum class Holding { nobodysWork, guarded, unguarded };
// Climbs from the field towards its window, and the nearest mark decides. A search box marked
// formStateSkip inside a guarded form is nobodysWork, because its own mark is met before the guard
// further up.
Holding holdingOf(const QWidget* w)
{
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        // A widget that never had the property set gives an invalid QVariant, which reads as
        // false, so the climb goes on.
        if (at->property("formStateSkip").toBool())
            return Holding::nobodysWork;
        // A FormGuard counts only as a direct child of the widget it guards. Searching deeper
        // would let a guard over one part of a page vouch for fields in another part.
        if (dynamic_cast<const UnsavedForm*>(at) || at->findChild<FormGuard*>(QString(), Qt::FindDirectChildrenOnly))
            return Holding::guarded;
    }
    return Holding::unguarded;
}

// Builds the name a failure message shows, for example: QLineEdit#siteName "이름" in siteForm. Parts
// that are empty are left out.
QString describe(const QWidget* w)
{
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += QLatin1Char('#') + w->objectName();
    if (const auto* line = qobject_cast<const QLineEdit*>(w); line && !line->placeholderText().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(line->placeholderText());
    // Only the nearest named ancestor is added, which is enough to find the field in the page.
    for (const QWidget* at = w->parentWidget(); at; at = at->parentWidget())
        if (!at->objectName().isEmpty()) {
            text += QStringLiteral(" in ") + at->objectName();
            break;
        }
    return text;
}

// Every address of the shell that needs no id.
QStringList everyPageAddress()
{
    QStringList addresses;
    // A std::function held by name, because a lambda cannot otherwise call itself for the children
    // of a route.
    const std::function<void(const QList<RouteDef>&, const QString&)> walk = [&](const QList<RouteDef>& routes,
                                                                                 const QString& base) {
        for (const RouteDef& route : routes) {
            // A path with a leading slash stands as it is, and any other is joined to its
            // parent's: "users" under "/desktop" becomes "/desktop/users".
            const QString path = route.path.startsWith(QLatin1Char('/')) ? route.path : base + '/' + route.path;
            // Skips the children along with the route, since the walk into them comes after this
            // line.
            if (path.contains(QLatin1Char(':')))
                continue;
            addresses << path;
            walk(route.children, path);
        }
    };
    walk(desktopRoutes().shell, {});
    return addresses;
}

// The program in its window, signed in as the administrator, with a second site to pick.
struct ProgramForms : ::testing::Test, test::RoutedProgram {
    // Answers the unsaved-changes question in place of a person. Declared before the window, so it
    // is still there while the window is destroyed.
    test::ScopedUnsavedAnswers answers;
    // Saved once the base class has set up the program, and needed by the site selector's way out,
    // which must have another site to change to.
    test::SiteRef otherSite = test::saveSite(QStringLiteral("두번째 현장"));
    AppWindow window;

    ProgramForms()
    {
        // The window becomes the parent of the router's view here, which the destructor has to
        // undo.
        window.setCentralWidget(router.view());
        window.resize(1440, 900);
        test::showActive(&window);
        test::settle();
    }
    ~ProgramForms() override
    {
        // The router's view outlives the window that showed it.
        router.view()->hide();
        // A window deletes its child widgets. This body runs before the members are destroyed, and
        // the router in the base class goes after them, so without this line the view would be
        // deleted while the router still exists.
        router.view()->setParent(nullptr);
    }

    Sidebar* sidebar() const
    {
        // More than one shell can hang under the view, so the one not hidden is taken. Callers ask
        // again each time instead of keeping the pointer, as a change of page or sign-in may bring
        // another shell.
        for (DesktopShell* shell : router.view()->findChildren<DesktopShell*>())
            if (!shell->isHidden())
                return shell->sidebar();
        return nullptr;
    }

    void open(const QString& address)
    {
        router.go(address);
        // A failed ASSERT in a helper returns from the helper only. The failure is recorded, but
        // the calling test runs on.
        ASSERT_TRUE(test::settle());
    }

    template <typename Widget>
    Widget* shown() const
    {
        // Polls, since a page may build its widgets after the address has opened. With several
        // visible matches the last one found wins, and a time-out gives null, so the callers
        // assert the result.
        Widget* found = nullptr;
        test::waitUntil([&] {
            for (Widget* w : window.findChildren<Widget*>())
                if (w->isVisible())
                    found = w;
            return found != nullptr;
        });
        return found;
    }

    void typeInto(QWidget* field, const QString& text)
    {
        // Uses the field's own window, which may be a dialog and not the main window.
        test::showActive(field->window());
        ASSERT_TRUE(test::waitUntil([&] {
            // Focus is requested again on each poll, because a window may become active only some
            // time after it is shown, and the keys go to whatever has the focus.
            field->setFocus();
            return field->hasFocus();
        })) << describe(field).toStdString();
        // Over what the field holds, so that a full field (a year) takes it too.
        test::pressKey(Qt::Key_A, {}, Qt::ControlModifier);
        test::typeText(text);
    }

    // A way out taken with 취소 as the answer: it asked, and the form stays with what was typed.
    void expectAskedAndKept(const QString& form, const QString& way, const std::function<void()>& take,
                            const std::function<bool()>& stays)
    {
        // The count is compared with its value before this way out, so questions asked for earlier
        // ways do not pass for this one: with 3 before, it takes a 4th.
        const int before = answers.asks();
        // Set before the way is taken, since the question may come up and be answered inside
        // take() itself.
        answers.answer(UnsavedChoice::cancel);
        take();
        // EXPECT and not ASSERT, so that one silent way out does not keep the remaining ways from
        // being tried.
        EXPECT_TRUE(test::waitUntil([&] { return answers.asks() > before; }))
            << form.toStdString() << " left by " << way.toStdString() << " without a question";
        // Lets any work still queued run first, so that a form dropped a moment later is noticed
        // by stays().
        test::settle();
        EXPECT_TRUE(stays()) << form.toStdString() << ": 취소 of " << way.toStdString() << " dropped the form";
    }

    // The ways out of any page of the shell: another sidebar entry, another site, signing out,
    // closing the window.
    QList<std::pair<QString, std::function<void()>>> shellWays()
    {
        return {
            {QStringLiteral("the sidebar"),
             [this] {
                 // The entry of the current page would lead nowhere, so the first entry with a
                 // different route is clicked.
                 for (SidebarEntry* entry : sidebar()->entries())
                     if (entry->item().route != router.location()) {
                         entry->click();
                         return;
                     }
             }},
            {QStringLiteral("the site selector"),
             [this] {
                 SiteScopeSelector* selector = sidebar()->selector();
                 // The selector may fill its list later than the page shows, so this waits until
                 // the second site is in it.
                 ASSERT_TRUE(test::waitUntil([&] { return selector->findData(otherSite.id) >= 0; }));
                 // Picks the site that is not selected now: from otherSite it goes to site, and
                 // from anything else to otherSite.
                 const int other = selector->findData(SiteScope::selected() == otherSite.id ? site.id : otherSite.id);
                 selector->setCurrentIndex(other);
                 // QComboBox emits activated() only for a choice made by a person, not for
                 // setCurrentIndex(), so the signal is sent by hand.
                 emit selector->activated(other);
             }},
            {QStringLiteral("signing out"),
             [this] { sidebar()->findChild<QToolButton*>(QStringLiteral("logoutButton"))->click(); }},
            {QStringLiteral("closing the window"), [this] { window.close(); }},
        };
    }

    // Each way of the shell and `own` ways, then 저장 안 함 by the sidebar: the page goes.
    void expectEveryWayAsks(const QString& form, QWidget* field,
                            QList<std::pair<QString, std::function<void()>>> own = {})
    {
        // Becomes null if the form is deleted, so stays() can report a dropped form without
        // touching a dead widget.
        QPointer<QWidget> kept(field);
        const QString typed = QStringLiteral("12");
        const auto stays = [&] {
            // One condition for each kind of loss: the field gone or hidden, the window closed,
            // the user signed out, the text replaced. Fields other than a QLineEdit are checked
            // for being there, not for their text.
            return kept && kept->isVisible() && window.isVisible() && AuthService::isLoggedIn()
                   && (qobject_cast<QLineEdit*>(kept) ? qobject_cast<QLineEdit*>(kept)->text().contains(typed) : true);
        };
        typeInto(field, typed);
        // Without a registered change no question is due, and each way below would fail for the
        // wrong reason. Only forms inside the main window are searched, so a dialog needs checks
        // of its own.
        ASSERT_TRUE(unsavedFormsIn(&window))
            << form.toStdString() << ": typing into " << describe(field).toStdString() << " made no change";
        // Typing once serves the whole list, because each question is cancelled and the form stays
        // changed for the next way. The form's own ways come first.
        for (const auto& [way, take] : own + shellWays())
            expectAskedAndKept(form, way, take, stays);
        const QString from = router.location();
        answers.answer(UnsavedChoice::discard);
        // The first entry of shellWays() has to remain the sidebar: it is the one that changes the
        // address, which the next check waits for.
        shellWays().first().second();
        EXPECT_TRUE(test::waitUntil([&] { return router.location() != from; }))
            << form.toStdString() << ": 저장 안 함 did not leave";
        test::settle();
    }
};

// What the pages hold as they open and under each of their sub-tabs, the fields of forms not
// shown yet included: every field a person can type into is guarded or a search.
TEST_F(ProgramForms, EveryFieldOfEveryPageIsGuardedOrNobodysWork)
{
    // A field that is still there under the next sub-tab is judged and counted once.
    QSet<const QWidget*> seen;
    const auto audit = [&](const QString& where, QWidget* page) {
        for (QWidget* w : page->findChildren<QWidget*>())
            if (isTextField(w) && !seen.contains(w)) {
                seen.insert(w);
                // EXPECT lets the run go on, so one pass names the unguarded fields of all the
                // pages it reaches.
                EXPECT_TRUE(holdingOf(w) != Holding::unguarded)
                    << where.toStdString() << ": " << describe(w).toStdString() << " is typed into unguarded";
            }
    };
    for (const QString& address : everyPageAddress()) {
        open(address);
        QWidget* page = router.currentPage();
        ASSERT_TRUE(page) << address.toStdString();
        audit(address, page);
        // Collected before any tab is tapped, as guarded pointers, because a tap can rebuild the
        // page or leave it and take the bars with it.
        QList<QPointer<SubTabBar>> bars;
        for (SubTabBar* bar : page->findChildren<SubTabBar*>())
            bars << bar;
        // The bar is checked again on each round, since the last tap may have deleted or hidden
        // it. The loop ends where tab() has no further tab to give.
        for (const QPointer<SubTabBar>& bar : bars)
            for (int tab = 0; bar && bar->isVisible() && bar->tab(tab); ++tab) {
                // The label is read before the tap, after which the bar may no longer exist.
                const QString where = address + QStringLiteral(" › ") + bar->tab(tab)->text();
                bar->tap(tab);
                ASSERT_TRUE(test::settle());
                // The fields now on show do not belong to this address, so the rest of this bar is
                // left alone.
                if (router.location() != address)
                    break; // a tab of another page
                // Asks the router for the page again, as the tap may have replaced the one fetched
                // above.
                audit(where, router.currentPage());
            }
    }
    // A floor under the count: if the pages came up empty, the checks above would pass with
    // nothing read.
    EXPECT_GE(seen.size(), 100) << "the pages were not read as they show";
}

// Each page with a guarded field as it opens, typed into, against the back arrow and the
// shell's ways out.
TEST_F(ProgramForms, EveryPageTypedIntoAsksOnEveryWayOut)
{
    int guardedPages = 0;
    for (const QString& address : everyPageAddress()) {
        open(address);
        QWidget* page = router.currentPage();
        QWidget* field = nullptr;
        // Takes the first guarded field that is visible and enabled, so one field stands for its
        // page. Forms opened by a click have their own tests below.
        for (QWidget* w : page->findChildren<QWidget*>())
            if (!field && takesTyping(w) && holdingOf(w) == Holding::guarded)
                field = w;
        if (!field)
            continue;
        ++guardedPages;
        QList<std::pair<QString, std::function<void()>>> own;
        // Pages name their back arrow differently, so it is known by any of three tooltips or by
        // its object name, and the first visible match is used.
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            const QString tip = button->toolTip();
            if (button->isVisible()
                && (tip == QStringLiteral("목록") || tip == QStringLiteral("뒤로") || tip == QStringLiteral("양식 목록")
                    || button->objectName() == QStringLiteral("backButton"))) {
                // Holds a guarded pointer of its own: if the page has gone, the click does nothing
                // and the missing question is reported as a failure.
                own.append({QStringLiteral("the back arrow"), [button = QPointer<QAbstractButton>(button)] {
                                if (button)
                                    button->click();
                            }});
                break;
            }
        }
        // Ends by leaving with 저장 안 함, so the next address is opened with no changed form in the
        // way.
        expectEveryWayAsks(address, field, own);
    }
    // Keeps the test from passing when the loop finds hardly any guarded page.
    EXPECT_GE(guardedPages, 5) << "the new pages of sites, files, logs and costs hold guarded fields";
}

// The forms reached by a click, each with the ways out of its own.

TEST_F(ProgramForms, ANewNoticeAsksBeforeTheSidebarSigningOutOrAnotherActionOfTheBoardDropsIt)
{
    open(QStringLiteral("/desktop/notices"));
    auto* board = shown<NoticeScreen>();
    ASSERT_TRUE(board);
    board->startCreate();
    NoticeEditor* editor = board->editor();
    ASSERT_TRUE(editor);
    // The body is filled first and the title by the call below, so both fields hold text when the
    // ways out are tried.
    typeInto(editor->bodyField(), QStringLiteral("안전교육 안내"));
    // The plain editor pointer in these ways holds as long as 취소 keeps the editor, which is what
    // is being tested.
    expectEveryWayAsks(QStringLiteral("새 공지"), editor->titleField(),
                       {{QStringLiteral("its 취소"), [editor] { editor->cancelButton()->click(); }},
                        {QStringLiteral("새 공지 again"), [board] { board->startCreate(); }}});
}

TEST_F(ProgramForms, TheApprovalSettingsAskBeforeTheirXOrEscDropsATypedName)
{
    // The dialog is a window of its own, outside the shell's ways out, so its ways are taken one
    // by one. It is shown without exec(), which would block the test.
    SiteApprovalSettingsDialog dialog(router.currentPage(), site.id, site.name);
    test::showActive(&dialog);
    // Typing waits for the load to end, so that loaded values cannot land on top of the typed
    // name.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.isLoading(); }));
    QLineEdit* name = dialog.nameInput(SiteApprovalSettingsDialog::Role::safety);
    typeInto(name, QStringLiteral("김안전"));
    const auto stays = [&] { return dialog.isVisible() && name->text() == QStringLiteral("김안전"); };
    // Found by type alone: the × has to be the first QToolButton in the dialog.
    auto* x = dialog.findChild<QToolButton*>();
    expectAskedAndKept(
        "결재 설정", "its ×", [&] { x->click(); }, stays);
    expectAskedAndKept(
        "결재 설정", "the window's ×", [&] { dialog.close(); }, stays);
    expectAskedAndKept(
        "결재 설정", "Esc",
        [&] {
            // Esc is pressed from inside the field, where a person would be after typing, so it
            // has to get past the field to the dialog.
            name->setFocus();
            test::pressKey(Qt::Key_Escape);
        },
        stays);
    EXPECT_EQ(answers.lastOffer(), UnsavedOffer::saveOrDiscard) << "it stores: 저장 is offered";
    answers.answer(UnsavedChoice::discard);
    x->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgramForms, TheNewAccountSheetAsksBeforeAClickBesideItOrItsXDropsItsFields)
{
    open(QStringLiteral("/desktop/users"));
    auto* users = shown<UserManagementScreen>();
    ASSERT_TRUE(users);
    // More than 20 widgets is taken as the sign that the page has been built.
    ASSERT_TRUE(test::waitUntil([&] { return users->findChildren<QWidget*>().size() > 20; }));
    users->openCreate();
    QPointer<SideSheet> sheet = users->sheet();
    ASSERT_TRUE(sheet);
    QLineEdit* field = nullptr;
    // The sheet's fields may appear after it opens, so the search is repeated until one can be
    // typed into.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QLineEdit* line : sheet->body()->findChildren<QLineEdit*>())
            if (!field && takesTyping(line))
                field = line;
        return field != nullptr;
    }));
    typeInto(field, QStringLiteral("kim@site.kr"));
    // A sheet on its way out still exists, so isClosing() is asked as well. The sheet is tested
    // first, because the field is read only while it lives.
    const auto stays = [&] { return sheet && !sheet->isClosing() && field->text().contains(QStringLiteral("kim")); };
    // The point is in the sheet's own coordinates: 20 pixels from its left edge lies beside the
    // body, on a part that belongs to the sheet as well.
    expectAskedAndKept(
        "ID/PW 생성", "a click beside it", [&] { test::click(sheet, QPointF(20, 300)); }, stays);
    expectAskedAndKept(
        "ID/PW 생성", "its ×", [&] { sheet->findChild<QToolButton*>(QStringLiteral("sheetClose"))->click(); }, stays);
    expectAskedAndKept(
        "ID/PW 생성", "its 취소", [&] { sheet->findChild<QPushButton*>(QStringLiteral("cancelAccount"))->click(); },
        stays);
    expectAskedAndKept(
        "ID/PW 생성", "closing the window", [&] { window.close(); }, stays);
    EXPECT_EQ(answers.lastOffer(), UnsavedOffer::saveOrDiscard) << "the sheet creates the account: 저장 is offered";
    answers.answer(UnsavedChoice::discard);
    test::click(sheet, QPointF(20, 300));
    // After 저장 안 함 the sheet may be deleted already or still closing, and both count as gone.
    EXPECT_TRUE(!sheet || sheet->isClosing());
}

TEST_F(ProgramForms, TheSitesSheetsAskBeforeAClickBesideThemDropsWhatWasTypedOrPicked)
{
    open(QStringLiteral("/desktop/forms"));
    QWidget* page = router.currentPage();
    // Both sheets are opened by their functions directly, then put through the same steps.
    for (const auto& [name, openSheet] : QList<std::pair<QString, std::function<SideSheet*()>>>{
             {QStringLiteral("우리현장 출역현황"),
              [&] {
                  return showSiteAttendancePanel(
                      page, [](const SiteAttendanceDefaults&) {}, site.id, site.name);
              }},
             {QStringLiteral("우리현장 장비제원"),
              [&] {
                  // The panel settles before its add form is opened, since that form holds the
                  // field to type into.
                  SideSheet* sheet = showSiteEquipmentPanel(page, site.id, site.name);
                  test::settle();
                  qobject_cast<SiteEquipmentPanel*>(sheet->body())->openAdd();
                  return sheet;
              }},
         }) {
        QPointer<SideSheet> sheet = openSheet();
        ASSERT_TRUE(test::settle());
        QWidget* field = nullptr;
        // Asks for a guarded field, so that a search box in the sheet is passed over.
        for (QWidget* w : sheet->body()->findChildren<QWidget*>())
            if (!field && takesTyping(w) && holdingOf(w) == Holding::guarded)
                field = w;
        ASSERT_TRUE(field) << name.toStdString();
        typeInto(field, QStringLiteral("7"));
        expectAskedAndKept(
            name, "a click beside it", [&] { test::click(sheet, QPointF(20, 300)); },
            [&] { return sheet && !sheet->isClosing(); });
        answers.answer(UnsavedChoice::discard);
        test::click(sheet, QPointF(20, 300));
        EXPECT_TRUE(!sheet || sheet->isClosing()) << name.toStdString();
        // Lets the closed sheet finish before the next one opens over the same page.
        test::settle();
    }
}

TEST_F(ProgramForms, TheRouteEditorAsksBeforeItsBackArrowOrAnyOtherWayDropsATypedName)
{
    open(QStringLiteral("/desktop/workplan"));
    auto* tabs = shown<WorkPlanPermitTab>();
    ASSERT_TRUE(tabs);
    tabs->tabBar()->tap(2);
    // The cast ties the index to its tab: if the order of the tabs changes, the assertion below
    // fails.
    auto* routes = qobject_cast<SiteRouteTab*>(tabs->tab(2));
    ASSERT_TRUE(routes);
    // Waits for the tab to have buttons, as a sign that its content is built, before a new route
    // is started.
    ASSERT_TRUE(test::waitUntil([&] { return !routes->findChildren<QAbstractButton*>().isEmpty(); }));
    test::settle();
    routes->newRoute();
    ASSERT_TRUE(test::waitUntil([&] { return routes->editor() != nullptr; }));
    SiteRouteEditor* editor = routes->editor();
    expectEveryWayAsks(QStringLiteral("현장경로"), editor->nameField(),
                       {{QStringLiteral("its 뒤로"), [editor] { editor->backButton()->click(); }}});
}

TEST_F(ProgramForms, AnAdHocAssessmentAsksBeforeASubTabOrAnyOtherWayDropsItsTypedPeriod)
{
    open(QStringLiteral("/desktop/risk"));
    auto* risk = shown<RiskAssessmentScreen>();
    ASSERT_TRUE(risk);
    auto* susiTab = shown<RaSusiTab>();
    ASSERT_TRUE(susiTab);
    ASSERT_TRUE(test::waitUntil([&] { return !susiTab->isLoading(); }));
    susiTab->openNew();
    // The writer may exist before it is ready, so both are waited for; its period field is used
    // only after that.
    ASSERT_TRUE(test::waitUntil([&] { return susiTab->writer() && !susiTab->writer()->isPreparing(); }));
    RaSusiWrite* writer = susiTab->writer();
    // Tab 0 is the one the form is on. Clicking it again counts as a way out too, and has to ask
    // like tab 4 does.
    expectEveryWayAsks(QStringLiteral("수시 위험성평가"), writer->periodField(),
                       {{QStringLiteral("the sub-tab 공종 관리"), [risk] { risk->tabBar()->tab(4)->click(); }},
                        {QStringLiteral("its own sub-tab"), [risk] { risk->tabBar()->tab(0)->click(); }},
                        {QStringLiteral("its 목록"), [writer] { writer->backButton()->click(); }}});
}

TEST_F(ProgramForms, AnImportFromWorkerProfilesAsksBeforeItClosesTheTypedLedgerEditor)
{
    WorkerProfile profile;
    profile.siteId = site.id;
    profile.workerName = QStringLiteral("김영수");
    // Stored before the page opens, so that the picker has a worker to import.
    WorkerProfileService::create(profile);
    open(QStringLiteral("/desktop/ppe"));
    auto* ledger = shown<PpeLedgerTab>();
    ASSERT_TRUE(ledger);
    ASSERT_TRUE(test::waitUntil([&] { return !ledger->isLoading(); }));
    ledger->openNew();
    PpeLedgerWrite* editor = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // editor() may hold nothing yet or another kind of editor; the cast gives null for both
        // and the wait goes on.
        editor = qobject_cast<PpeLedgerWrite*>(ledger->editor());
        return editor && !editor->isPreparing();
    }));
    QLineEdit* name = nullptr;
    for (QLineEdit* line : editor->findChildren<QLineEdit*>())
        if (!name && takesTyping(line))
            name = line;
    typeInto(name, QStringLiteral("박철수"));
    answers.answer(UnsavedChoice::cancel);
    // Registered before the import button is clicked, because the picker may run its own event
    // loop inside that click and the test could not reach it afterwards.
    test::onNextDialog<WorkerProfilePickerDialog>(
        [](WorkerProfilePickerDialog* dialog) { dialog->confirmButton()->click(); });
    editor->importButton()->click();
    // The exact count works because each test has a fresh fixture and nothing earlier in this one
    // asks.
    ASSERT_TRUE(test::waitUntil([&] { return answers.asks() == 1; })) << "the import closed the editor unasked";
    test::settle();
    // The same pointer shows that the editor was kept, not closed and opened anew.
    EXPECT_EQ(ledger->editor(), editor) << "취소 keeps the editor";
    EXPECT_EQ(name->text(), QStringLiteral("박철수"));
    EXPECT_TRUE(editor->hasUnsavedChanges()) << "the imported records are stored; the form is not";
}

// Every dialog class and every dialog made in place under src/desktop stands on FormDialog,
// whose reject() (×, Esc, 취소) asks first.
TEST(EveryDialog, StandsOnFormDialog)
{
    // Reads the sources as text without running the program. The path is built from this file's
    // own at compile time, so the source tree has to be there when the test runs.
    const QDir root = QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../src/desktop"));
    ASSERT_TRUE(root.exists()) << root.path().toStdString();
    // Matches a class derived from QDialog, a local such as QDialog box(this), and new
    // QDialog(...). A pointer parameter like QDialog* shown does not match, nor does FormDialog.
    const QRegularExpression bare(QStringLiteral(R"((public\s+QDialog\b|\bQDialog\s+\w+\s*\(|new\s+QDialog\s*\())"));
    QStringList found;
    int dialogs = 0;
    QDirIterator files(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // FormDialog's own files are left out, as the one place that may stand on QDialog itself.
        if (path.endsWith(QStringLiteral("form_dialog.h")) || path.endsWith(QStringLiteral("form_dialog.cpp")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Counts literal text, so a dialog made in place is counted only when its variable name
        // begins with "dialog".
        dialogs +=
            int(text.count(QStringLiteral("public FormDialog")) + text.count(QStringLiteral("FormDialog dialog")));
        for (const QRegularExpressionMatch& m : bare.globalMatch(text))
            found << root.relativeFilePath(path) + QStringLiteral(": ") + m.captured(0);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n")).toStdString();
    // Guards against an empty result: with a wrong folder or pattern, no bare QDialog would be
    // found either.
    EXPECT_GE(dialogs, 30) << "the program's dialogs were not found";
}

} // namespace
} // namespace veltaro
