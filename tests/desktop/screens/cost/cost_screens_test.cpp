/*
 * Drives the two cost ledgers, 산업안전보건관리비 and 환경관리비, from the outside: a test opens an address
 * through the router, types or clicks in the page it gets, and then compares the page with what
 * the services and the backend hold. Saving, moving between pages, copying and deleting end some
 * time after the call that starts them, so a test waits for a new location, a toast or a changed
 * list before it checks the result. Opening an address replaces the current page, so pointers to
 * widgets of an earlier page are not used after a move. The sample clock stands at 14 March 2025,
 * which is where the months in the expectations come from.
 */
#include <gtest/gtest.h>

#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/screens/cost/cost_detail_page.h"
#include "desktop/screens/cost/cost_list_screen.h"
#include "desktop/screens/cost/cost_screen_fixture.h"
#include "desktop/screens/cost/env_cost_write_screen.h"
#include "desktop/screens/cost/safety_health_cost_write_screen.h"
#include "desktop/widgets/cost/money_field.h"
#include "desktop/widgets/kit/output_section_dialog.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "services/cost/cost_statement_services.h"
#include "support/archived_pdf.h"
#include "support/dialogs.h"
#include "support/keys.h"
#include "support/photo_test_files.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/confirm_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <atomic>

namespace veltaro {
namespace {
using namespace costtest;

// Texts come in the order findChildren meets the labels, and the row test depends on it: it takes
// the first two as title and subtitle. A label placed before them in a row would break that test.
QStringList labelTexts(QWidget* widget)
{
    QStringList texts;
    for (QLabel* label : widget->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// The statement's id once a page move has stored it, from the address it went to.
QString statementIdIn(const QString& location)
{
    // The leading slash gives an empty first part: "/desktop/shc/abc/detail" splits into "",
    // "desktop", "shc", "abc", "detail", so the id is parts[3]. An address of another depth, such
    // as "/desktop/shc/abc" with four parts, gives an empty string.
    const QStringList parts = location.split(QLatin1Char('/'));
    return parts.size() == 5 ? parts[3] : QString();
}

TEST_F(CostScreens, ANewStatementIsStoredByItsFirstWriteAndCarriesTheNewestStatementOver)
{
    // With no statement stored yet, the date can come from nothing but the clock, hence 25 and 03,
    // and there is no earlier amount to carry, hence the empty 전월 cell beside a total of "0원".
    auto* fresh = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/new?round=3차분");
    EXPECT_FALSE(fresh->docId().has_value()) << "nothing is stored before the first write";
    EXPECT_TRUE(SafetyHealthCostService::list().isEmpty());
    EXPECT_EQ(fresh->yearField()->text(), "25");
    EXPECT_EQ(fresh->monthField()->text(), "03");
    EXPECT_EQ(fresh->nameField(0)->text(), "안전·보건관리자 임금");
    EXPECT_EQ(fresh->prevField(0)->text(), "");
    EXPECT_EQ(fresh->totalLabel(0)->text(), "0원");
    EXPECT_EQ(fresh->siteLabel()->text(), "현장: <b>한빛 현장</b>");
    EXPECT_TRUE(router.view()->findChild<QLabel*>() != nullptr);
    fresh->saveStatement();
    ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/desktop/shc"; }));
    ASSERT_EQ(SafetyHealthCostService::list().size(), 1);
    EXPECT_EQ(SafetyHealthCostService::list().first().round, "3차분");

    // The newest statement of the site, whatever its round, carries over into the next month.
    SafetyHealthCost december = shcOf(site.id, "2025-12", QStringLiteral("1차분"));
    // The carried figure is the sum of both amounts: 100 + 50 = 150 goes into the "previous" cell
    // of the new statement, and its month cell starts empty. December 2025 is followed by January
    // 2026, so the year field moves to 26 as well.
    december.categoryAmounts[0] = {100, 50};
    december.companyName = QStringLiteral("한빛건설");
    SafetyHealthCostService::create(december);
    auto* carried = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/new");
    EXPECT_EQ(carried->yearField()->text(), "26");
    EXPECT_EQ(carried->monthField()->text(), "01");
    EXPECT_EQ(carried->prevField(0)->text(), "150");
    EXPECT_EQ(carried->monthAmountField(0)->text(), "");
    EXPECT_EQ(carried->headerField(CostUsageEditor::company)->text(), "한빛건설");
    // The address names no round, so the page falls back to 총괄분. Neither stored statement has that
    // round, which shows that the round of the source plays no part in this ledger.
    EXPECT_EQ(carried->round(), "총괄분");
    test::saveShot(router.view(), "cost_shc_editor_new.png");

    // The environmental statement carries over within its round only.
    EnvironmentalCost env = EnvironmentalCost::fromJson({{"id", ""}});
    // Stored under 1차분 so that the two openings below differ in the round alone: without a round
    // the page is 총괄분 and finds nothing to carry, with round=1차분 it finds this one and shows 100 +
    // 50 = 150.
    env.siteId = site.id;
    env.yearMonth = "2025-02";
    env.round = QStringLiteral("1차분");
    env.leafAmounts[0] = {100, 50};
    EnvironmentalCostService::create(env);
    auto* otherRound = openEditor<EnvCostWriteScreen>("/desktop/env/new");
    EXPECT_EQ(otherRound->prevField(0)->text(), "");
    EXPECT_EQ(otherRound->totalLabel(0)->text(), "") << "the env page leaves a zero 누계 empty";
    auto* sameRound = openEditor<EnvCostWriteScreen>("/desktop/env/new?round=1차분");
    EXPECT_EQ(sameRound->prevField(0)->text(), "150");
    EXPECT_EQ(sameRound->totalLabel(0)->text(), "150원");
    router.view()->resize(1200, 900);
    test::saveShot(router.view(), "cost_env_editor.png");
}

// A plain figure is regrouped as it is typed; anything else stays as typed, refused, and
// counts as nothing in the sums: no digit is made up and none dropped.
TEST_F(CostScreens, MoneyCellsKeepWhatIsTypedAndTheSumsFollowTheTyping)
{
    auto* editor = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/new");
    QLineEdit* prev = editor->prevField(2);
    // Typed through key events and not setText, because the regrouping and the refusal have to
    // work on each intermediate text. From the "a" on the text is no plain figure, so the comma
    // and the later digits must stay where they were typed.
    typeInto(prev, "12a,3b4");
    EXPECT_EQ(prev->text(), "12a,3b4");
    EXPECT_EQ(qobject_cast<CostNumberField*>(prev)->refusal(), "금액은 원 단위 숫자로만 입력하세요");
    EXPECT_EQ(editor->totalLabel(2)->text(), "0원");
    eraseAll(prev);
    typeInto(prev, "1234");
    EXPECT_EQ(prev->text(), "1,234");
    EXPECT_EQ(editor->totalLabel(2)->text(), "1,234원");
    // The index means a row in totalLabel and a column in sumLabel: this is the 계 of the 누계
    // column. No other row has an amount, so it equals the total of row 2.
    EXPECT_EQ(editor->sumLabel(2)->text(), "1,234원");
    eraseAll(prev);
    EXPECT_EQ(prev->text(), "");
    EXPECT_EQ(editor->totalLabel(2)->text(), "0원");

    QLineEdit* appropriated = editor->headerField(CostUsageEditor::appropriated);
    // 101 at 50 % is 50.5, shown as 51원, so the base amount is rounded to a whole won and a half
    // goes up. An odd amount is needed here, as 100 would give 50 under any rounding.
    typeInto(appropriated, "101");
    editor->headerField(CostUsageEditor::progressRate)->setText("50");
    EXPECT_EQ(editor->baseAmountLabel()->text(), "51원");
    // A rate that is no number makes the whole product 0; the last valid rate is not kept for the
    // calculation.
    editor->headerField(CostUsageEditor::progressRate)->setText("abc");
    EXPECT_EQ(editor->baseAmountLabel()->text(), "0원");
}

TEST_F(CostScreens, SaveChecksInOrderKeepsTheFormOnFailureAndArchivesTheStatement)
{
    auto* editor = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/new");
    // The year is checked before anything is sent, so this save ends with a toast at once and
    // needs no wait, unlike the saves below.
    editor->yearField()->clear();
    editor->saveStatement();
    EXPECT_EQ(toastText(editor), "제목 앞의 년·월을 입력해주세요");
    // Single digits are accepted and padded when stored: year "5" and month "3" become "2005-03",
    // which the row and the archive title show further down.
    editor->yearField()->setText("5");
    editor->monthField()->setText("3");
    editor->monthAmountField(0)->setText("500");

    // Refuses the insert alone (POST on this table), so reads still work and the list can be
    // checked while the save is failing.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, "safety_health_costs", "POST"); });
    editor->saveStatement();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor).startsWith("저장 실패: "); }));
    EXPECT_EQ(editor->monthAmountField(0)->text(), "500") << "the form keeps what was typed";
    EXPECT_TRUE(SafetyHealthCostService::list().isEmpty());
    // The id the failed insert was sent with stays the statement's: a retry writes that row.
    const std::optional<QString> kept = editor->docId();
    ASSERT_TRUE(kept.has_value());
    // An empty predicate lifts the refusal; without this the retry would fail like the first save.
    sample.backend.refuseWhen({});

    editor->saveStatement();
    ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/desktop/shc"; }));
    ASSERT_EQ(SafetyHealthCostService::list().size(), 1) << "one statement, also after the failed insert";
    const QString id = SafetyHealthCostService::list().first().id;
    EXPECT_EQ(id, *kept);
    const QJsonObject row = test::storedRow("safety_health_costs", id);
    EXPECT_EQ(row.value("year_month").toString(), "2005-03");
    // The three numbers are previous, month and total: the empty previous cell is stored as 0, the
    // month as 500, and the total 0 + 500 is written with them.
    EXPECT_EQ(row.value("category_amounts").toArray().first().toArray(), QJsonArray({0, 500, 500}));
    // The location changes when the save is done, but the PDF is archived after that. Checking the
    // documents without letting this work finish would depend on timing.
    ASSERT_TRUE(test::settle()); // archived after the save ended
    EXPECT_TRUE(sample.backend.objectKeys("documents").contains(site.id + "/9/" + id + ".pdf"));
    EXPECT_EQ(test::rowWhere("document_archive", "source_doc_id", id).value("title").toString(),
              "2005-03 산업안전보건관리비");
}

TEST_F(CostScreens, MovingToAnotherPageWritesTheFormFirst)
{
    auto* editor = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/new");
    editor->headerField(CostUsageEditor::project)->setText(QStringLiteral("본관 신축공사"));
    // The next page's address contains the statement's id, so the form has to be written before
    // the router can go there. That is why a new statement gets its row here without "저장" being
    // pressed.
    editor->pageNav()->nextButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return router.location().endsWith("/detail"); }));
    const QString id = statementIdIn(router.location());
    ASSERT_EQ(SafetyHealthCostService::list().size(), 1);
    EXPECT_EQ(SafetyHealthCostService::list().first().id, id);
    EXPECT_EQ(test::storedRow("safety_health_costs", id).value("project_name").toString(), "본관 신축공사");

    // Opened again it is "수정", its zero cells empty.
    auto* reopened = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/" + id);
    EXPECT_EQ(reopened->headerField(CostUsageEditor::project)->text(), "본관 신축공사");
    EXPECT_EQ(reopened->prevField(0)->text(), "");

    // Without a row only the usage statement can be printed.
    test::onNextDialog<OutputSectionDialog>([](OutputSectionDialog* dialog) {
        EXPECT_TRUE(dialog->checkBox(0)->isEnabled());
        EXPECT_TRUE(dialog->checkBox(1)->isEnabled()) << "with a row every section is offered";
        dialog->cancelButton()->click();
    });
    // The handler above has to be registered first, since it is what answers the dialog this call
    // opens. It cancels, so nothing is printed and just the offered sections are compared.
    reopened->output();
}

// The pages of a statement replace one another: back on the first page it reads what is
// stored, not the form as it was left (here another client wrote in between).
TEST_F(CostScreens, BackOnTheFirstPageShowsWhatIsStored)
{
    // Created through the service and not the form, so the first name on the page is known to come
    // from the row.
    SafetyHealthCost stored = shcOf(site.id, "2025-03");
    stored.projectName = QStringLiteral("본관 신축공사");
    const QString id = SafetyHealthCostService::create(stored);
    auto* editor = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/" + id);
    editor->pageNav()->nextButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/desktop/shc/" + id + "/detail"; }));
    EXPECT_EQ(router.pages().size(), 1) << "no first page waits under the detail page";
    // Read again after the page move, because the move has written the form. Changing this copy
    // keeps the other fields as they are now stored, so the project name is the one difference.
    stored = SafetyHealthCostService::getById(id);
    stored.projectName = QStringLiteral("별관 증축");
    SafetyHealthCostService::update(id, stored);

    auto* detail = dynamic_cast<CostDetailPage*>(router.currentPage());
    ASSERT_NE(detail, nullptr);
    // The detail page loads before it can be used, so the way back is taken once it has finished
    // preparing.
    ASSERT_TRUE(test::waitUntil([&] { return !detail->isPreparing(); }));
    detail->goSection(0); // "이전"
    // Going back builds a new first page, so it is fetched from the router; `editor` belongs to
    // the page that was replaced and must not be used here.
    auto* back = dynamic_cast<SafetyHealthCostWriteScreen*>(router.currentPage());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !back->isPreparing(); }));
    EXPECT_EQ(back->headerField(CostUsageEditor::project)->text(), "별관 증축");
}

// "새 작성" stores nothing until the first write ("저장" or a page move): a statement left
// before it, or whose page is rebuilt (another site picked), or whose program is killed,
// leaves no empty statement in the list. Its output offers the usage statement only.
TEST_F(CostScreens, ANewStatementLeftBeforeItsFirstWriteLeavesNothing)
{
    // Something is typed on purpose: a changed but unsaved form must be dropped on leaving just as
    // an untouched one is.
    auto* left = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/new");
    left->headerField(CostUsageEditor::project)->setText(QStringLiteral("본관 신축공사"));
    test::onNextDialog<OutputSectionDialog>([](OutputSectionDialog* dialog) {
        EXPECT_TRUE(dialog->checkBox(0)->isEnabled());
        EXPECT_FALSE(dialog->checkBox(1)->isEnabled()) << "nothing but the first page before the first write";
        dialog->cancelButton()->click();
    });
    left->output();
    left->leave();
    ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/desktop/shc"; }));

    openEditor<EnvCostWriteScreen>("/desktop/env/new");
    // Rebuilding replaces the page object at the same address, so the current page is fetched
    // again. The wait lets it finish loading, so that a write made during preparation would be
    // caught by the empty list below.
    router.rebuildPages();
    auto* rebuilt = dynamic_cast<EnvCostWriteScreen*>(router.currentPage());
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !rebuilt->isPreparing(); }));
    router.go("/desktop/env");
    // Gives work still under way the time to end. An empty list straight after leaving would prove
    // little, as a late insert could still arrive.
    test::settle();
    EXPECT_TRUE(SafetyHealthCostService::list().isEmpty());
    EXPECT_TRUE(EnvironmentalCostService::list().isEmpty());
}

// Every number input of the first page says why it refuses what is typed, at the field,
// while it is typed, and keeps the text.
TEST_F(CostScreens, NumberInputsSayWhyWhileTyping)
{
    auto* editor = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/new");
    // The focus check at the end needs an active window, as QApplication::focusWidget() is null
    // without one, and the notes count as visible only in a shown window.
    test::showActive(router.view());
    // One row is one typing: `typed` goes in key by key, `shown` is the text afterwards and `note`
    // the reason, empty where the value is accepted. The order matters, because fields keep their
    // last row's text: the year ends as the refused "2a", which the save below runs into. The long
    // contract amount is grouped although it is refused, since it is a plain figure that is merely
    // too large.
    const struct {
        QLineEdit* field;
        QString typed;
        QString shown;
        QString note;
    } cases[] = {
        {editor->monthField(), "13", "13", "월은 1부터 12까지 입력하세요"},
        {editor->monthField(), "7", "7", ""},
        {editor->yearField(), "2a", "2a", "연도는 두 자리 숫자로 입력하세요"},
        {editor->headerField(CostUsageEditor::progressRate), "150", "150", "공정율은 0부터 100까지 입력하세요"},
        {editor->headerField(CostUsageEditor::progressRate), "12.5", "12.5", ""},
        {editor->headerField(CostUsageEditor::contractAmount), "12345678901234567890", "12,345,678,901,234,567,890",
         "금액은 1,000조 원 이하로 입력하세요"},
        {editor->monthAmountField(4), "0012345", "12,345", ""},
        // Leading zeros go while it is a plain figure; from the letter on, it stays as typed.
        {editor->monthAmountField(4), "0012a3", "12a3", "금액은 원 단위 숫자로만 입력하세요"},
        {editor->monthAmountField(4), "-5", "-5", "금액은 0 이상으로 입력하세요"},
        {editor->headerField(CostUsageEditor::appropriated), "1.5", "1.5", "금액은 원 단위 숫자로만 입력하세요"},
    };
    for (const auto& c : cases) {
        auto* field = qobject_cast<CostNumberField*>(c.field);
        ASSERT_NE(field, nullptr) << c.typed.toStdString();
        // Several rows use the same field, so the text of the row before has to go first;
        // otherwise "0012a3" would be appended to "12,345".
        field->clear();
        field->setFocus();
        typeInto(field, c.typed);
        EXPECT_EQ(field->text(), c.shown) << "nothing typed is lost: " << c.typed.toStdString();
        EXPECT_EQ(field->refusal(), c.note) << c.typed.toStdString();
        EXPECT_EQ(field->property("error").toBool(), !c.note.isEmpty()) << c.typed.toStdString();
        // A field may have no note as long as it has refused nothing, so the pointer is tested
        // before visibility. For the same reason the note's text is compared only in rows that
        // expect a refusal.
        EXPECT_EQ(field->note() && field->note()->isVisible(), !c.note.isEmpty()) << c.typed.toStdString();
        if (!c.note.isEmpty()) {
            EXPECT_EQ(field->note()->text(), c.note);
        }
    }
    // A refused field still refuses "저장" and the page move, with the focus put back in it.
    editor->saveStatement();
    // The contract amount, an amount cell and 계상금액 are refused at this point too, yet the toast
    // and the focus name the year: the save stops at the first refused field in its order.
    EXPECT_EQ(toastText(editor), "연도는 두 자리 숫자로 입력하세요");
    EXPECT_EQ(QApplication::focusWidget(), editor->yearField());
    EXPECT_TRUE(SafetyHealthCostService::list().isEmpty());
}

// A refused amount is never summed, and its reason stands under its own cell: on either
// ledger's first page the row's 누계 and the 계 count only the accepted amounts, and the note
// covers no other cell, also on a laptop's screen and at 150 %.
TEST_F(CostNotesOnScreen, ARefusedAmountIsNeverSummedAndItsReasonCoversNoCell)
{
    // The ledgers share their rules but show a zero sum differently: the safety page writes "0원",
    // the environmental page leaves the label empty. That is the one expectation that has to vary.
    const struct {
        bool environmental;
        QString prevSum; // 계 of 전월/전회까지 with only the refused -5 in it
    } ledgers[] = {{false, "0원"}, {true, ""}};
    for (const auto& ledger : ledgers) {
        // The header fields and the base amount are reached through the common editor type, the
        // amount cells and labels through each concrete page. Both branches therefore fill the
        // same pointers and the checks below are written once.
        CostUsageEditor* editor = nullptr;
        QLineEdit *prev = nullptr, *month = nullptr;
        QLabel *total = nullptr, *prevSum = nullptr, *sum = nullptr;
        if (ledger.environmental) {
            auto* env = openEditor<EnvCostWriteScreen>("/desktop/env/new");
            editor = env;
            prev = env->prevField(0), month = env->monthAmountField(0);
            total = env->totalLabel(0), prevSum = env->sumLabel(0), sum = env->sumLabel(2);
        } else {
            auto* shc = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/new");
            editor = shc;
            prev = shc->prevField(0), month = shc->monthAmountField(0);
            total = shc->totalLabel(0), prevSum = shc->sumLabel(0), sum = shc->sumLabel(2);
        }
        test::showActive(router.view());
        prev->setFocus();
        typeInto(prev, "-5");
        typeInto(month, "10");
        // Were the refused -5 counted, the row and the 계 would show 5원. 10원 means that it counts
        // as nothing while the accepted month amount still does.
        EXPECT_EQ(total->text(), "10원") << "누계 of " << ledger.environmental;
        EXPECT_EQ(prevSum->text(), ledger.prevSum);
        EXPECT_EQ(sum->text(), "10원");
        auto* field = qobject_cast<CostNumberField*>(prev);
        ASSERT_TRUE(field && field->note());
        EXPECT_TRUE(field->note()->isVisible());
        EXPECT_EQ(field->note()->text(), "금액은 0 이상으로 입력하세요");
        // The note has just appeared, and the layout makes room for it when events are processed.
        // Measured earlier, the cells could still stand at their old places and seem to be
        // covered.
        QCoreApplication::processEvents();
        EXPECT_EQ(coveredBy(field->note()), QStringList()) << "the note of " << ledger.environmental;
        EXPECT_TRUE(showsWhole(field->note()));
        test::saveShot(router.view(), QStringLiteral("cost_refused_note_%1.png").arg(ledger.environmental));

        // 사용기준금액 takes no refused 계상금액 either.
        typeInto(editor->headerField(CostUsageEditor::progressRate), "50");
        typeInto(editor->headerField(CostUsageEditor::appropriated), "-1000");
        // 50 % of -1000 would be -500, so 0원 shows that the refused amount is left out. With the
        // valid 1000 the same rate gives 500원.
        EXPECT_EQ(editor->baseAmountLabel()->text(), "0원");
        eraseAll(editor->headerField(CostUsageEditor::appropriated));
        typeInto(editor->headerField(CostUsageEditor::appropriated), "1000");
        EXPECT_EQ(editor->baseAmountLabel()->text(), "500원");
        eraseAll(prev);
        EXPECT_FALSE(field->note()->isVisible()) << "gone with the refused text";
    }
}

// Another client's statement filed as month 13 with an amount of 1e308: listed under the
// month it counts as (January of the next year, as the archive dates it), opened with a dash
// for the amount, refused on save until the month is mended, and unchanged until then.
TEST_F(CostScreens, AStoredMonthOrAmountOutOfRangeListsOpensAndAsksForAValidMonth)
{
    // Written through the service, which takes the month as it is; the form would refuse 13.
    SafetyHealthCost odd = shcOf(site.id, "2025-13");
    odd.contractAmount = 1e308;
    odd.projectName = QStringLiteral("본관 신축공사");
    const QString id = SafetyHealthCostService::create(odd);

    auto* list = open<SafetyHealthCostListScreen>("/desktop/shc");
    ASSERT_TRUE(test::waitUntil([&] { return list && !list->isLoading(); }));
    for (int i = 0; i < 10; ++i)
        list->nextMonth(); // from March 2025 to January 2026
    ASSERT_EQ(list->shown().size(), 1);
    EXPECT_EQ(list->shown().first().id, id);

    // Opened twice, because the second opening shows that the refused save and the refused page
    // move of the first left the row as it was.
    for (int round = 0; round < 2; ++round) {
        auto* editor = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/" + id);
        EXPECT_EQ(editor->monthField()->text(), "13");
        EXPECT_EQ(editor->headerField(CostUsageEditor::contractAmount)->text(), "—");
        EXPECT_EQ(editor->headerField(CostUsageEditor::project)->text(), "본관 신축공사");
        editor->saveStatement();
        EXPECT_EQ(toastText(editor), "월은 1부터 12까지 입력하세요");
        editor->pageNav()->nextButton()->click();
        // A refused move has no event to wait for, so pending work is given time to finish before
        // the address is found unchanged.
        test::settle();
        EXPECT_EQ(router.location(), "/desktop/shc/" + id) << "the page move asks for a valid month too";
    }
    EXPECT_EQ(SafetyHealthCostService::getById(id).yearMonth, "2025-13");
    EXPECT_EQ(SafetyHealthCostService::getById(id).contractAmount, 1e308) << "nothing written until it is mended";

    auto* editor = openEditor<SafetyHealthCostWriteScreen>("/desktop/shc/" + id);
    // The month and the amount are both replaced, so the save has a valid value for each. "5,000"
    // is set with its comma and stored as the number 5000, so grouping is accepted as input too.
    editor->monthField()->setText("12");
    editor->headerField(CostUsageEditor::contractAmount)->setText("5,000");
    editor->saveStatement();
    ASSERT_TRUE(test::waitUntil([&] { return router.location() == "/desktop/shc"; }));
    EXPECT_EQ(SafetyHealthCostService::getById(id).yearMonth, "2025-12");
    EXPECT_EQ(SafetyHealthCostService::getById(id).contractAmount, 5000);
}

// Adds the list page to the screens, with a small set of statements for the tests that need one.
// The ids are empty until addStatements() has run, so a test using idA or idB calls it first.
struct CostLists : CostScreens {
    // Stores three statements of March 2025: two of 총괄분, one of them with the month written
    // "2025-3", and one of 1차분. The list opens on 총괄분, so a test sees two rows while the site
    // holds three; the expected counts rest on this.
    void addStatements()
    {
        SafetyHealthCost a = shcOf(site.id, "2025-03");
        a.projectName = QStringLiteral("본관 신축공사");
        a.companyName = QStringLiteral("한빛건설");
        idA = SafetyHealthCostService::create(a);
        SafetyHealthCost b = shcOf(site.id, "2025-3");
        b.projectName = QStringLiteral("별관 증축");
        idB = SafetyHealthCostService::create(b);
        SafetyHealthCostService::create(shcOf(site.id, "2025-03", QStringLiteral("1차분")));
    }
    // Returns once the rows are loaded, so callers can count them directly. The check is an EXPECT
    // because a fatal ASSERT cannot be used in a function that returns a value; callers get the
    // pointer even if the wait fails.
    SafetyHealthCostListScreen* openList()
    {
        auto* list = open<SafetyHealthCostListScreen>("/desktop/shc");
        EXPECT_TRUE(test::waitUntil([&] { return list && !list->isLoading(); }));
        return list;
    }
    QString idA, idB;
};

TEST_F(CostLists, RoundsMonthsAndSearchFilterAndNewOpensTheTabsRound)
{
    addStatements();
    auto* list = openList();
    EXPECT_EQ(list->shown().size(), 2) << "2025-3 lies in March too";
    test::saveShot(router.view(), "cost_shc_list.png");
    // Narrows the list to the second statement, so the one "rowEdit" button found below has to be
    // its own and the address must end in idB.
    list->setSearch(QStringLiteral("별관"));
    ASSERT_EQ(list->shown().size(), 1);
    auto* edit = list->findChild<QPushButton*>("rowEdit");
    ASSERT_NE(edit, nullptr);
    edit->click();
    EXPECT_TRUE(test::waitUntil([&] { return router.location() == "/desktop/shc/" + idB; }))
        << "수정 opens the statement's own page";

    // The edit button has led away from the list, so it is opened anew and the old pointer
    // replaced.
    list = openList();
    list->selectRound(3);
    // No statement of 3차분 exists, so the list is empty and names round and month. The new button
    // must then take the round from the tab, where an address without one would give 총괄분.
    EXPECT_TRUE(list->shown().isEmpty());
    EXPECT_EQ(list->messageText(), "3차분 2025년 3월 산업안전보건관리비가 없습니다.");
    list->findChild<QPushButton*>("costNewButton")->click();
    auto* editor = qobject_cast<SafetyHealthCostWriteScreen*>(router.currentPage());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->round(), "3차분");
}

TEST_F(CostLists, CopyGoesToTheNextMonthWithItsLines)
{
    SafetyHealthCost december = shcOf(site.id, "2025-12");
    // The amounts differ from one another, so the copy can be told from a carry-over: a copy keeps
    // 100, 50 and 150, whereas a new statement would start with 150 as its previous amount.
    december.categoryAmounts[0] = {100, 50, 150};
    const QString id = SafetyHealthCostService::create(december);
    SafetyHealthCostItem line;
    line.categoryNo = 1;
    line.description = QStringLiteral("안전모");
    SafetyHealthCostService::replaceItems(id, {line});
    auto* list = openList();
    list->copy(SafetyHealthCostService::getById(id));
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list) == "복사했습니다."; }));
    const QList<SafetyHealthCost> all = SafetyHealthCostService::list(QStringList{site.id});
    ASSERT_EQ(all.size(), 2);
    // The list has the newest month first, so the copy of January 2026 stands before its December
    // source. The lookups by first() below rely on that order.
    EXPECT_EQ(all.first().yearMonth, "2026-01");
    EXPECT_EQ(all.first().categoryAmounts[0], QList<double>({100, 50, 150}));
    EXPECT_EQ(SafetyHealthCostService::listItems(all.first().id).size(), 1);
    // The copy is archived with its lines, as it prints.
    EXPECT_EQ(test::archiveRow(SafetyHealthCostService::docType, all.first().id).value("title").toString(),
              "2026-01 산업안전보건관리비");
    EXPECT_TRUE(test::archivedPdfText(SafetyHealthCostService::docType, all.first().id).contains("안전모"));
}

// Copying December beside an existing January: the copy goes to February and says so; the
// list never shows two statements of one month and round from a copy.
TEST_F(CostLists, CopyBesideAnExistingNextMonthGoesToTheFirstFreeMonthAndSaysSo)
{
    // January 2027 is taken, so the copy of December 2026 has to go on to February, and the year
    // has to change on the way.
    const QString december = SafetyHealthCostService::create(shcOf(site.id, "2026-12"));
    SafetyHealthCostService::create(shcOf(site.id, "2027-01"));
    auto* list = openList();
    list->copy(SafetyHealthCostService::getById(december));
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list) == "27년 01월은 이미 있어 27년 02월로 복사했습니다."; }))
        << toastText(list).toStdString();
    QStringList months;
    for (const SafetyHealthCost& s : SafetyHealthCostService::list(QStringList{site.id}))
        months << s.yearMonth;
    EXPECT_EQ(months, QStringList({"2027-02", "2027-01", "2026-12"}));
    const QString copyId = SafetyHealthCostService::list(QStringList{site.id}).first().id;
    EXPECT_EQ(test::archiveRow(SafetyHealthCostService::docType, copyId).value("title").toString(),
              "2027-02 산업안전보건관리비");
}

TEST_F(CostLists, TickedDownloadsSkipHiddenRowsKeepEachFileAndDeleteTakesThemAll)
{
    addStatements();
    auto* list = openList();
    list->tickAll(true);
    // tickAll() ticks the shown rows, so two and not three: the statement of 1차분 stays out, and
    // the delete at the end leaves it alone.
    ASSERT_EQ(list->tickedIds().size(), 2);
    list->downloadTicked();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list).startsWith("2개 저장 완료 · 위치: "); }));
    // Both statements would get the same file name, so the second one is numbered. "(1)" comes
    // first in the list because it is sorted by name and "(" precedes ".".
    EXPECT_EQ(downloaded(), QStringList({"3월 산업안전보건관리비(1).pdf", "3월 산업안전보건관리비.pdf"}))
        << "two statements of one month keep two files";

    // The folder is emptied and made again so that the next count covers the second download
    // alone.
    QDir(downloads.path()).removeRecursively();
    QDir().mkpath(downloads.path());
    // Both statements stay ticked, but the search hides one. The download leaves the hidden one
    // out and writes a single file.
    list->setSearch(QStringLiteral("별관"));
    list->downloadTicked();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list).startsWith("1개 저장 완료"); }));
    EXPECT_EQ(downloaded().size(), 1);

    test::answerNextDialog("actionButton");
    list->deleteTicked();
    // Unlike the download, the delete also takes the ticked statement hidden by the search: of
    // three statements one is left, the one of 1차분 that was never ticked.
    ASSERT_TRUE(test::waitUntil([&] { return SafetyHealthCostService::list(QStringList{site.id}).size() == 1; }));
    EXPECT_TRUE(test::waitUntil([&] { return list->tickedIds().isEmpty(); }));
}

TEST_F(CostLists, EachLedgerTitlesItsRowsNamesItsEmptyMonthAndAsksItsOwnDeleteQuestion)
{
    SafetyHealthCost shc = shcOf(site.id, "2025-03");
    shc.projectName = QStringLiteral("본관 신축공사");
    shc.companyName = QStringLiteral("한빛건설");
    SafetyHealthCostService::create(shc);
    EnvironmentalCost env = EnvironmentalCost::fromJson({{"id", ""}});
    env.siteId = site.id;
    env.yearMonth = "2025-03";
    env.round = QStringLiteral("총괄분");
    env.companyName = QStringLiteral("한빛건설");
    EnvironmentalCostService::create(env);

    // What differs between the ledgers for one and the same check. `stored` counts the statements
    // left in the ledger's own table, so the loop can check the deletion without knowing the
    // record type.
    struct Case {
        QString address, title, subtitle, emptyInRound1, question;
        std::function<int()> stored;
    };
    // The subtitle joins project and company on the safety page and has the company alone on the
    // environmental page. The delete questions differ as well: one names month and project, the
    // other the month and the ledger.
    const Case cases[] = {
        {"/desktop/shc", "25년 03월 산업안전보건관리비 사용내역서", "본관 신축공사   ·   한빛건설",
         "1차분 2025년 3월 산업안전보건관리비가 없습니다.", "2025-03 본관 신축공사 항목을 삭제할까요?",
         [&] { return int(SafetyHealthCostService::list(QStringList{site.id}).size()); }},
        {"/desktop/env", "25년 03월 환경관리비 사용내역서", "한빛건설", "1차분 2025년 3월 환경관리비가 없습니다.",
         "3월 환경관리비를 삭제할까요?",
         [&] { return int(EnvironmentalCostService::list(QStringList{site.id}).size()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // Both lists are reached through their common page type, so the loop can treat them alike
        // although their records differ.
        DocListPageBase* page = open<DocListPageBase>(c.address);
        ASSERT_TRUE(test::waitUntil([&] { return page && !page->isLoading(); }));
        const QList<QFrame*> rows = page->findChildren<QFrame*>(QStringLiteral("docRow"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(labelTexts(rows[0]).mid(0, 2), QStringList({c.title, c.subtitle}));

        QStringList asked;
        // The question is read before the button is pressed, while the dialog is still there. The
        // texts are kept in `asked`, declared outside the handler, and compared after the deletion
        // has ended.
        test::onNextDialog<ConfirmDialog>([&](ConfirmDialog* dialog) {
            asked = labelTexts(dialog);
            dialog->findChild<QPushButton*>("actionButton")->click();
        });
        rows[0]->findChild<QToolButton*>("rowDelete")->click();
        ASSERT_TRUE(test::waitUntil([&] { return toastText(page) == "삭제되었습니다"; }));
        EXPECT_TRUE(asked.contains(c.question)) << asked.join('|').toStdString();
        EXPECT_EQ(c.stored(), 0);

        auto* tabs = page->findChild<SubTabBar*>("roundTabs");
        ASSERT_NE(tabs, nullptr);
        // Tab 1 is 1차분, where neither ledger has a statement, so the message must name that round
        // and not the tab the page opened with.
        tabs->tab(1)->click();
        EXPECT_EQ(page->messageText(), c.emptyInRound1);
    }
}

TEST_F(CostLists, ASiteManagerWithoutASiteKeepsTheBarsAndSeesNoStatements)
{
    addStatements();
    // Signed in after the statements are stored, so the list has something to leave out. An empty
    // list therefore comes from the user having no site, not from an empty table.
    sample.backend.signInAsNewUser("nosite@hq", QStringLiteral("무소속"), "site_manager");
    auto* list = openList();
    EXPECT_TRUE(list->records().isEmpty());
    EXPECT_EQ(list->messageText(), "총괄분 2025년 3월 산업안전보건관리비가 없습니다.");
    EXPECT_NE(list->roundTabs(), nullptr);
    EXPECT_NE(list->monthBar(), nullptr);
    EXPECT_NE(list->findChild<QPushButton*>("costNewButton"), nullptr);
    EXPECT_NE(list->findChild<QToolButton*>("backButton"), nullptr);
}

TEST_F(CostLists, TickedDeleteStopsAtTheFirstFailureAndKeepsTheRestTicked)
{
    addStatements();
    auto* list = openList();
    list->setTicked(idB, true);
    list->setTicked(idA, true);
    // Atomic, so the count stays right even if the backend calls the predicate from another thread
    // than the test's.
    std::atomic<int> deletes = 0;
    sample.backend.refuseWhen([&](const HttpRequest& r) {
        // Deleting marks the row through a PATCH, so that is what is counted. The count rises for
        // matching requests alone: the first sees 0 and passes, the second sees 1 and is refused.
        return test::isTableRequest(r, "safety_health_costs", "PATCH") && deletes++ >= 1;
    });
    test::answerNextDialog("actionButton");
    list->deleteTicked();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list).startsWith("삭제 실패: "); }));
    const QList<SafetyHealthCost> left = SafetyHealthCostService::list(QStringList{site.id});
    // Three statements were stored and one is deleted before the failure. The deleted one also
    // loses its tick, so a second try would start with the one that failed.
    EXPECT_EQ(left.size(), 2) << "the first ticked statement is gone, the other stays";
    EXPECT_FALSE(std::any_of(left.cbegin(), left.cend(), [&](const SafetyHealthCost& s) { return s.id == idB; }));
    EXPECT_EQ(list->tickedIds(), QStringList{idA});
}

// A statement stored with a field of the wrong shape (any manager of the site can write one
// over REST) is shown marked beside the month's others, never in place of them; "보기" says
// which field, "삭제" takes it away.
TEST_F(CostLists, AnUnreadableStatementIsMarkedAndTheOthersStayListed)
{
    addStatements();
    const QString bad = SafetyHealthCostService::create(shcOf(site.id, "2025-03"));
    // Created in a valid form first and then changed directly in the table, because the typed
    // record has no way to hold an object where the list of amounts belongs.
    test::updateRows("safety_health_costs", "id", bad, {{"category_amounts", QJsonObject{{"a", 1}}}});
    auto* list = openList();
    EXPECT_EQ(list->shown().size(), 2) << "the month's readable statements";
    ASSERT_EQ(list->unreadable().size(), 1);
    EXPECT_EQ(list->unreadable()[0].id, bad);
    EXPECT_EQ(list->unreadable()[0].field, "category_amounts");
    EXPECT_EQ(toastText(list), "") << "no failure in place of the list";
    auto* box = list->findChild<QWidget*>("unreadableRows");
    ASSERT_NE(box, nullptr);
    auto* reason = box->findChild<QLabel*>("unreadableReason");
    ASSERT_NE(reason, nullptr);
    // Asked relative to the box, so the answer tells whether the reason itself is hidden, whatever
    // the state of the widgets around it.
    EXPECT_FALSE(reason->isVisibleTo(box));
    QPushButton* why = nullptr;
    QPushButton* remove = nullptr;
    // The two buttons are told apart by their text: "보기" goes to `why`, any other to `remove`. A
    // third button in the box would overwrite `remove`, so this loop has to change with it.
    for (QPushButton* button : box->findChildren<QPushButton*>())
        (button->text() == "보기" ? why : remove) = button;
    ASSERT_TRUE(why && remove);
    why->click();
    EXPECT_TRUE(reason->isVisibleTo(box));
    EXPECT_EQ(reason->text(), "저장된 값의 형식이 올바르지 않아 열 수 없습니다. 삭제하거나 관리자에게 문의하세요.")
        << "Korean only: the column's name is not shown";

    test::answerNextDialog("actionButton");
    remove->click();
    ASSERT_TRUE(test::waitUntil([&] { return list->unreadable().isEmpty(); }));
    EXPECT_EQ(list->shown().size(), 2);
    // The row is still in the table after the deletion, with deleted_at set; the list leaves such
    // rows out.
    EXPECT_FALSE(test::rowsWhere("safety_health_costs", "id", bad)[0].toObject().value("deleted_at").isNull());
    // A single statement's read still says it cannot be read.
    EXPECT_THROW(SafetyHealthCostService::getById(bad), std::exception);
}

} // namespace
} // namespace veltaro
