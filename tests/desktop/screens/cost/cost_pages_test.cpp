/*
 * Drives the detail, evidence and photo pages of cost statements through the router, and compares
 * what they show with what the services read back. CostPages creates a statement and opens its
 * page by address, waiting until the page is prepared; CostProofs and CostPhotos build on it, each
 * with a statement of its own. A typical test stores rows through a service, opens the page, types
 * or drops something, saves, waits for the toast and then reads the store. Failures are provoked
 * by giving the backend a rule for the requests it must refuse. The last test follows changes from
 * page to page into the archived PDF, where archiving ends later than the save.
 */
#include <gtest/gtest.h>

#include "desktop/screens/cost/cost_attachment_pages.h"
#include "desktop/screens/cost/cost_detail_page.h"
#include "desktop/screens/cost/cost_screen_fixture.h"
#include "desktop/screens/cost/cost_usage_editor.h"
#include "desktop/widgets/archive/file_type_icon.h"
#include "desktop/widgets/cost/attachment_list_panel.h"
#include "desktop/widgets/cost/money_field.h"
#include "desktop/widgets/cost/step_nav.h"
#include "desktop/widgets/cost/zoom_image_view.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "services/cost/cost_attachment_services.h"
#include "services/cost/cost_statement_archive.h"
#include "services/cost/cost_statement_services.h"
#include "support/archived_pdf.h"
#include "support/image_bytes.h"
#include "support/keys.h"
#include "support/photo_test_files.h"
#include "support/sample_pdf.h"
#include "support/stored_rows.h"
#include "support/unchecked_attachment.h"
#include "widgets/date_picker.h"
#include "widgets/elided_label.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace veltaro {
namespace {
using namespace costtest;

struct CostPages : CostScreens {
    // The months list fills the recorded amounts from the first category on: {1000, 0, 700}
    // records 1,000 won for category 1, nothing for category 2 and 700 for category 3. It must not
    // be longer than categoryAmounts.
    QString statement(const QString& yearMonth = QStringLiteral("2025-03"), const QList<double>& months = {})
    {
        SafetyHealthCost s = shcOf(site.id, yearMonth);
        for (int i = 0; i < months.size(); ++i)
            s.categoryAmounts[i] = {0, months[i], months[i]};
        return SafetyHealthCostService::create(s);
    }
    template <typename Page>
    Page* openPage(const QString& address)
    {
        // The null check comes first in the wait, so an address that opens no page of this type
        // fails the expectation here instead of crashing. The caller still receives the null
        // pointer.
        Page* page = open<Page>(address);
        EXPECT_TRUE(test::waitUntil([&] { return page && !page->isPreparing(); }));
        return page;
    }
    SafetyHealthCostDetailScreen* openDetail(const QString& id)
    {
        return openPage<SafetyHealthCostDetailScreen>("/desktop/shc/" + id + "/detail");
    }
    // The category is taken as given, so a test can build a line for a category that no group on
    // the page shows, such as 12.
    static SafetyHealthCostItem item(int category, std::optional<double> price, std::optional<double> quantity)
    {
        SafetyHealthCostItem line;
        line.categoryNo = category;
        line.unitPrice = price;
        line.quantity = quantity;
        return line;
    }
};

// ---- detail pages ----

TEST_F(CostPages, DetailLinesComputeTheirAmountsAndCompareExactly)
{
    const QString id = statement("2025-03", {1000});
    auto* page = openDetail(id);
    struct Case {
        const char* price;
        const char* quantity;
        const char* amount;
        const char* chip;
    };
    // A figure its field refuses ("12a", "-5", "999.6": won are whole) counts as none.
    const Case cases[] = {
        {"1,200", "3", "3,600원", "불일치"},   {"12a", "3", "0원", "불일치"},         {"-5", "3", "0원", "불일치"},
        {"1,000", "-1", "0원", "불일치"},      {"1,000", "2.5", "2,500원", "불일치"}, {"999.6", "1", "0원", "불일치"},
        {"333", "3.003", "1,000원", "불일치"}, // 999.999 shows as 1,000 against 1,000 and is still not equal
        {"1,000", "1", "1,000원", "정상"},
    };
    // Every case adds one line to an empty group, so the group's sum is that line's amount, held
    // against the recorded 1,000 won: 1,200 x 3 gives 3,600 and a mismatch, 1,000 x 1 matches. A
    // refused price or quantity makes the amount 0, which mismatches too.
    for (const Case& c : cases) {
        page->addLine(1);
        DetailLineRow* row = page->rowsOf(1).last();
        typeInto(row->unitPrice, QString::fromUtf8(c.price));
        typeInto(row->quantity, QString::fromUtf8(c.quantity));
        EXPECT_EQ(row->amount->text(), QString::fromUtf8(c.amount)) << c.price << " x " << c.quantity;
        EXPECT_EQ(page->groupChip(1)->text(), QString::fromUtf8(c.chip)) << c.price;
        EXPECT_EQ(page->groupRecorded(1)->text(), "금월 1,000원");
        // Removing the line is also what empties the group for the next case; without it the sums
        // of earlier cases would add up.
        row->bin->click();
        EXPECT_EQ(page->groupEmptyText(1)->isVisibleTo(page), true) << "the group's last line is gone";
    }
}

TEST_F(CostPages, DetailShowsStoredLinesAndSavesEveryLineBack)
{
    // The recorded amounts are 1,000 for category 1 and 700 for category 3, which make the 1,700
    // of the banner below. The month is stored without its zero and is still read as March.
    const QString id = statement("2025-3", {1000, 0, 700});
    SafetyHealthCostItem stored = item(1, 1234.5, 2);
    stored.usedDate = QDate(2025, 3, 5);
    stored.description = QStringLiteral("안전모");
    SafetyHealthCostService::replaceItems(id, {stored, item(12, 500.5, 1)});

    auto* page = openDetail(id);
    EXPECT_EQ(page->titleLabel()->text(), "25년 3월 산업안전보건관리비 상세내역서");
    EXPECT_EQ(page->groupCaption(1)->text(), "1. 안전·보건관리자 임금");
    ASSERT_EQ(page->rowsOf(1).size(), 1);
    DetailLineRow* row = page->rowsOf(1).first();
    // 1234.5 is shown in whole won as 1,235. The rounded figure is the one that enters the sums
    // and the save below.
    EXPECT_EQ(row->unitPrice->text(), "1,235");
    EXPECT_EQ(row->dateButton->text(), "03-05");
    EXPECT_EQ(page->lines().size(), 2) << "the category-12 line is kept in no group";
    for (int n = 2; n <= 9; ++n) {
        // Category 3 has 700 recorded and no line, hence the mismatch. The other empty groups have
        // 0 recorded, and nothing against 0 counts as a match.
        EXPECT_EQ(page->groupChip(n)->text(), n == 3 ? "불일치" : "정상") << n;
        EXPECT_TRUE(page->groupEmptyText(n)->isVisibleTo(page));
        EXPECT_EQ(page->groupEmptyText(n)->text(), "이번 달 사용 내역 없음");
    }
    // 1,235 x 2 on screen plus the hidden 500.5.
    EXPECT_EQ(page->bannerLabel()->text(), "총계 불일치 — 상세 2,971원 ≠ 사용내역서 금월 1,700원");
    EXPECT_EQ(page->grandLabel()->text(), "상세 2,971원   ·   금월 1,700원");

    // A date is replaced, never cleared.
    setDatePicker([](QWidget*, QDate initial, QDate first, QDate last) -> std::optional<QDate> {
        EXPECT_EQ(initial, QDate(2025, 3, 5));
        EXPECT_EQ(first, QDate(2020, 1, 1));
        EXPECT_EQ(last, QDate(2100, 1, 1));
        return std::nullopt;
    });
    row->dateButton->click();
    EXPECT_EQ(row->dateButton->text(), "03-05");
    // The test's picker was set through a free function, not on the page, so it has to be taken
    // out again or it would answer for later tests.
    setDatePicker({});

    // The new line is saved with nothing typed into it. It is stored with price and quantity 0 and
    // an empty description, while its date stays unset.
    page->addLine(3);
    page->saveLines();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(page) == "저장되었습니다"; }));
    // The lines come back as category 12, then 3, then 1. The indexes below depend on that order,
    // which is not the order of the category numbers.
    const QList<SafetyHealthCostItem> saved = SafetyHealthCostService::listItems(id);
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].categoryNo, 12);
    EXPECT_EQ(saved[0].unitPrice, 500.5) << "a line of no group is saved again unchanged";
    EXPECT_EQ(saved[1].categoryNo, 3);
    EXPECT_EQ(saved[1].unitPrice, 0);
    EXPECT_EQ(saved[1].quantity, 0);
    EXPECT_EQ(saved[1].usedDate, std::nullopt);
    EXPECT_EQ(saved[1].description, QString());
    EXPECT_EQ(saved[2].unitPrice, 1235) << "the shown price is what is stored";
    EXPECT_EQ(saved[2].usedDate, QDate(2025, 3, 5));

    // Opened again from the store, this page shows the stored zeros as "0". The environmental
    // page, by contrast, leaves a stored zero empty.
    auto* reopened = openDetail(id);
    ASSERT_EQ(reopened->rowsOf(3).size(), 1);
    EXPECT_EQ(reopened->rowsOf(3).first()->unitPrice->text(), "0");
    EXPECT_EQ(reopened->rowsOf(3).first()->quantity->text(), "0");
    EXPECT_EQ(reopened->rowsOf(3).first()->dateButton->text(), "날짜");
}

// The detail page's save reaches the archive: "서류 조회" shows the statement as it now prints.
TEST_F(CostPages, ADetailSaveArchivesTheStatementAgain)
{
    const QString id = statement();
    auto* page = openDetail(id);
    page->addLine(4);
    DetailLineRow* row = page->rowsOf(4).last();
    row->description->setText(QStringLiteral("추락방지망 설치"));
    row->unitPrice->setText(QStringLiteral("380000"));
    row->quantity->setText(QStringLiteral("1"));
    page->saveLines();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(page) == "저장되었습니다"; }));
    ASSERT_TRUE(test::settle()); // archived after the save ended
    // Text taken out of a PDF can have its spaces and line breaks in other places than the text
    // that was typed. All whitespace is removed, so the expected words below are written without
    // spaces.
    const QString printed =
        test::archivedPdfText(SafetyHealthCostService::docType, id).remove(QRegularExpression("\\s"));
    EXPECT_TRUE(printed.contains("추락방지망설치"));
    EXPECT_TRUE(printed.contains("380,000원"));
}

// A description or note longer than its cell opens showing its start; a stored figure out of
// range shows as a dash, and so do the amounts made of it.
TEST_F(CostPages, DetailCellsOpenAtTheirStartAndShowAFigureOutOfRangeAsADash)
{
    const QString id = statement("2025-03", {1000});
    SafetyHealthCostItem line = item(1, 1000, 1);
    line.description =
        QStringLiteral("현장 안전관리자 3월분 급여 및 4대보험 사업주 부담분, 현장 출입 안전교육 보조 인건비 포함");
    line.note = QStringLiteral("3월 25일 지급, 영수증 및 급여명세서 첨부, 본사 확인 완료");
    // 1e308 is a valid double, so the store takes it, but it is far beyond what the price field
    // accepts. It has to come from the service, as the page would refuse it.
    SafetyHealthCostService::replaceItems(id, {line, item(2, 1e308, 1)});
    auto* page = openDetail(id);
    ASSERT_EQ(page->rowsOf(1).size(), 1);
    // A QLineEdit leaves its cursor at the end after setText and scrolls a long text to it.
    // Position 0 is what brings the start into view.
    EXPECT_EQ(page->rowsOf(1).first()->description->cursorPosition(), 0);
    EXPECT_EQ(page->rowsOf(1).first()->note->cursorPosition(), 0);
    ASSERT_EQ(page->rowsOf(2).size(), 1);
    EXPECT_EQ(page->rowsOf(2).first()->unitPrice->text(), "—");
    EXPECT_EQ(page->rowsOf(2).first()->amount->text(), "—");
    EXPECT_EQ(page->groupSubtotal(2)->text(), "소계 —");
    // The toast is read without a wait: the refused figure is found before any request is sent, so
    // the message is there when saveLines returns.
    page->saveLines();
    EXPECT_EQ(toastText(page), "금액은 원 단위 숫자로만 입력하세요");
    EXPECT_EQ(SafetyHealthCostService::listItems(id).size(), 2) << "nothing written while a figure is refused";
}

// The detail cells say why they refuse what is typed, at the field, as it is typed, and
// keep the text: the safety-and-health price takes any text, the environmental one digits.
TEST_F(CostPages, DetailNumberInputsSayWhyWhileTyping)
{
    const QString shc = statement();
    EnvironmentalCost env = EnvironmentalCost::fromJson({{"id", ""}});
    env.siteId = site.id;
    env.yearMonth = "2025-03";
    const QString envId = EnvironmentalCostService::create(env);
    // The first two flags choose the page and the field. The typed text goes in key by key, shown
    // is what the field then holds, and an empty note means that the figure is accepted. The long
    // figure is about 12,345조 won, above the limit of 1,000조 that its note names.
    const struct {
        bool environmental;
        bool price;
        QString typed;
        QString shown;
        QString note;
    } cases[] = {
        {false, true, "12a", "12a", "금액은 원 단위 숫자로만 입력하세요"},
        {false, true, "-300", "-300", "금액은 0 이상으로 입력하세요"},
        {false, true, "1,500", "1,500", ""},
        {false, false, "-30", "-30", "수량은 0 이상으로 입력하세요"},
        {false, false, "2.5", "2.5", ""},
        // Regrouped while it is a plain figure ("12,3" is 123), kept from the letter on.
        {true, true, "12,3a4", "123a4", "금액은 원 단위 숫자로만 입력하세요"},
        {true, true, "-5", "-5", "금액은 0 이상으로 입력하세요"},
        {true, true, "1234", "1,234", ""},
        {true, true, "12345678901234567", "12,345,678,901,234,567", "금액은 1,000조 원 이하로 입력하세요"},
        {true, false, "x", "x", "수량은 숫자로만 입력하세요"},
    };
    for (const auto& c : cases) {
        // The page is opened anew for each case and nothing is saved, so no line of an earlier
        // case is in the way.
        CostDetailPage* page =
            c.environmental
                ? static_cast<CostDetailPage*>(openPage<EnvCostDetailScreen>("/desktop/env/" + envId + "/detail"))
                : openDetail(shc);
        test::showActive(router.view());
        // Groups count from 0 on the environmental page and from 1 on the safety-and-health page.
        const int group = c.environmental ? 0 : 1;
        page->addLine(group);
        DetailLineRow* row = page->rowsOf(group).last();
        CostNumberField* field = c.price ? row->unitPrice : row->quantity;
        // Qt gives keyboard focus to a widget of the active window, which is why the view is made
        // active before this.
        field->setFocus();
        typeInto(field, c.typed);
        EXPECT_EQ(field->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(field->refusal(), c.note) << c.typed.toStdString();
        // A field without a note widget counts the same as one whose note is hidden, so the
        // accepted figures pass either way.
        EXPECT_EQ(field->note() && field->note()->isVisible(), !c.note.isEmpty()) << c.typed.toStdString();
    }
}

// A refused price or quantity says why under its own line, which grows to hold it: the
// note covers no cell of its line or the next, and the amount and sums leave it out.
TEST_F(CostNotesOnScreen, ARefusedDetailFigureGrowsItsLineAndCoversNoCell)
{
    SafetyHealthCost s = shcOf(site.id, "2025-03");
    const QString id = SafetyHealthCostService::create(s);
    // This test's fixture is not built on CostPages, so the wait that openPage does there is
    // written out here.
    auto* page = open<SafetyHealthCostDetailScreen>("/desktop/shc/" + id + "/detail");
    ASSERT_TRUE(test::waitUntil([&] { return page && !page->isPreparing(); }));
    test::showActive(router.view());
    page->addLine(1);
    page->addLine(1);
    DetailLineRow* first = page->rowsOf(1).first();
    DetailLineRow* second = page->rowsOf(1).last();
    typeInto(second->unitPrice, "1,000");
    typeInto(second->quantity, "2");
    // The height before anything is refused is the measure for both later checks: the line must
    // exceed it with the note and return to exactly it once the price is erased.
    const int plain = first->height();
    typeInto(first->unitPrice, "-5");
    typeInto(first->quantity, "3");
    // Layout changes are carried out by later events. Sizes and positions read before those are
    // handled would still be the old ones.
    ASSERT_TRUE(test::settle());
    ASSERT_TRUE(first->refusalNote && first->refusalNote->isVisible());
    EXPECT_EQ(first->refusalNote->text(), "금액은 0 이상으로 입력하세요");
    EXPECT_GT(first->height(), plain) << "the line grows to hold its reason";
    EXPECT_GE(second->y(), first->y() + first->height()) << "the next line moves down";
    EXPECT_EQ(coveredBy(first->refusalNote), QStringList());
    EXPECT_TRUE(showsWhole(first->refusalNote));
    EXPECT_EQ(first->amount->text(), "0원");
    // The second line gives 1,000 x 2 = 2,000 and the refused first line adds nothing, although
    // its quantity of 3 is valid.
    EXPECT_EQ(page->groupSubtotal(1)->text(), "소계 2,000원");
    test::saveShot(router.view(), "cost_detail_refused_note.png");

    eraseAll(first->unitPrice);
    ASSERT_TRUE(test::settle());
    EXPECT_FALSE(first->refusalNote->isVisible());
    EXPECT_EQ(first->height(), plain) << "and shrinks back once nothing is refused";
}

// A long detail page makes the rows it shows, and a screen more; scrolling makes the others.
// Lines never shown are saved as stored, and a refused figure out of view is brought into
// view with the reason.
TEST_F(CostPages, ALongDetailPageMakesTheRowsItShowsAndSavesEveryLine)
{
    const QString id = statement();
    QList<SafetyHealthCostItem> stored;
    // The lines are dealt round the nine categories: i = 0 goes to category 1, i = 8 to category 9
    // and i = 9 to category 1 again. The price differs from line to line.
    for (int i = 0; i < 200; ++i) {
        SafetyHealthCostItem line = item(1 + i % 9, 1000 + i, 1);
        line.description = QStringLiteral("자재 %1").arg(i);
        stored.append(line);
    }
    stored[199].categoryNo = 9;
    stored[199].unitPrice = 1e308; // another client's figure out of range
    SafetyHealthCostService::replaceItems(id, stored);
    auto* page = openDetail(id);
    test::settle();
    EXPECT_GT(page->madeRows(), 0);
    // The bound is a loose one, well under the 200 lines, so that it holds for differing window
    // and row heights.
    EXPECT_LT(page->madeRows(), 60) << "rows out of view wait until they come into view";
    EXPECT_EQ(page->lines().size(), 200);
    EXPECT_EQ(page->bannerLabel()->text().contains(QStringLiteral("—")), true) << "the sums count every line";

    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const int before = page->madeRows();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    test::settle();
    EXPECT_GT(page->madeRows(), before) << "scrolling makes the rows it brings into view";

    // Back at the top, the refused line is out of view again, so the save has to bring it back by
    // itself.
    scroll->verticalScrollBar()->setValue(0);
    test::settle();
    test::showActive(router.view());
    page->saveLines();
    EXPECT_EQ(toastText(page), "금액은 원 단위 숫자로만 입력하세요");
    // The save puts the focus on the refused field, and the test finds the field that way.
    // focusWidget() is null while no window of the application is active, hence the showActive
    // above.
    auto* refused = qobject_cast<CostNumberField*>(QApplication::focusWidget());
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->text(), "—");
    EXPECT_TRUE(refused->visibleRegion().boundingRect().height() > 0) << "scrolled into view";
    refused->setText(QStringLiteral("2,000"));
    page->saveLines();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(page) == "저장되었습니다"; }));
    const QList<SafetyHealthCostItem> saved = SafetyHealthCostService::listItems(id);
    ASSERT_EQ(saved.size(), 200);
    // Descriptions are counted instead of compared by index, so the check does not depend on the
    // order in which the store returns the lines.
    int withDescription = 0;
    for (const SafetyHealthCostItem& line : saved)
        withDescription += line.description.value_or(QString()).startsWith(QStringLiteral("자재 ")) ? 1 : 0;
    EXPECT_EQ(withDescription, 200) << "lines never shown are saved as they were";
}

TEST_F(CostPages, DetailLeavesWithoutSavingAndARefusedSaveKeepsTheLines)
{
    // Without its hyphen the text gives no month. The title then lacks its year and month and
    // begins with the space that would follow them.
    const QString id = statement("202503");
    auto* page = openDetail(id);
    EXPECT_EQ(page->titleLabel()->text(), " 산업안전보건관리비 상세내역서");
    page->addLine(2);
    typeInto(page->rowsOf(2).first()->description, "안전화");
    page->pageNav()->nextButton()->click();
    EXPECT_EQ(router.location(), "/desktop/shc/" + id + "/proof");
    // Opening the address again builds the page from the store, and the line typed before never
    // got there.
    EXPECT_TRUE(openDetail(id)->lines().isEmpty()) << "what was not saved is dropped";

    // The earlier pointer belongs to the page that was left, so the current one is taken from the
    // router.
    page = qobject_cast<SafetyHealthCostDetailScreen*>(router.currentPage());
    page->addLine(2);
    typeInto(page->rowsOf(2).first()->unitPrice, "300");
    // The rule refuses just the insertion of lines; other requests of the save go through.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, "safety_health_cost_items", "POST"); });
    page->saveLines();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(page).startsWith("저장 실패: "); }));
    EXPECT_EQ(page->rowsOf(2).first()->unitPrice->text(), "300");
    sample.backend.refuseWhen({});
    // The same page saves again with nothing retyped. That the price of 300 arrives shows that the
    // failed save left the lines intact.
    page->saveLines();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(page) == "저장되었습니다"; }));
    EXPECT_EQ(SafetyHealthCostService::listItems(id).first().unitPrice, 300);
}

TEST_F(CostPages, EnvDetailKeepsPricesToDigitsAndLeavesZeroEmpty)
{
    EnvironmentalCost env = EnvironmentalCost::fromJson({{"id", ""}});
    env.siteId = site.id;
    env.yearMonth = "2025-03";
    // The recorded amount for leaf 0 is 2,000 won, the figure that the banner is compared with at
    // the end.
    env.leafAmounts[0] = {0, 2000};
    const QString id = EnvironmentalCostService::create(env);
    EnvCostItem zero;
    zero.leafNo = 0;
    zero.unitPrice = 0;
    zero.quantity = 0;
    EnvironmentalCostService::replaceItems(id, {zero});

    auto* page = openPage<EnvCostDetailScreen>("/desktop/env/" + id + "/detail");
    EXPECT_EQ(page->titleLabel()->text(), "환경관리비 세부내역서");
    EXPECT_EQ(page->groupCaption(0)->text(), "a. 비산먼지 방지시설");
    EXPECT_EQ(page->groupEmptyText(1)->text(), "내역 없음");
    DetailLineRow* row = page->rowsOf(0).first();
    EXPECT_EQ(row->unitPrice->text(), "");
    EXPECT_EQ(row->quantity->text(), "");
    EXPECT_EQ(row->amount->text(), "") << "zero is left empty";
    typeInto(row->unitPrice, "12a");
    typeInto(row->quantity, "1");
    EXPECT_EQ(row->unitPrice->text(), "12a") << "what was typed stays, refused";
    EXPECT_EQ(row->unitPrice->refusal(), "금액은 원 단위 숫자로만 입력하세요");
    EXPECT_EQ(row->amount->text(), "") << "a refused figure never reaches the sums";
    // Both fields are emptied so that the next figures start from nothing and not behind the
    // refused text.
    row->quantity->clear();
    row->unitPrice->clear();
    typeInto(row->unitPrice, "1234567");
    EXPECT_EQ(row->unitPrice->text(), "1,234,567");
    row->unitPrice->clear();
    // insert() puts the whole text in at once, as a paste does. No regrouping happens between
    // keys, so the comma of "12,3a4" stays, while the same text typed key by key ends as "123a4".
    row->unitPrice->insert("12,3a4");
    EXPECT_EQ(row->unitPrice->text(), "12,3a4") << "pasted, the same";
    row->unitPrice->clear();
    row->unitPrice->insert("1234");
    EXPECT_EQ(row->unitPrice->text(), "1,234");
    typeInto(row->quantity, "2");
    EXPECT_EQ(row->amount->text(), "2,468원");
    EXPECT_EQ(row->unitPrice->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(page->bannerLabel()->text(), "총계 불일치 — 세부 2,468원 ≠ 사용내역서 금회 2,000원");
    EXPECT_EQ(page->pageNav()->chip(1)->text().contains("세부내역서"), true);
}

TEST_F(CostPages, DetailPictureWithOneMismatchedGroup)
{
    // Group 1 agrees, as 1,200 x 3 is the recorded 3,600. Group 3 has a line of 45,000 against 500
    // recorded.
    const QString id = statement("2025-03", {3600, 0, 500});
    SafetyHealthCostItem a = item(1, 1200, 3);
    a.description = QStringLiteral("안전관리자 급여");
    a.usedDate = QDate(2025, 3, 25);
    SafetyHealthCostItem b = item(3, 45000, 1);
    b.description = QStringLiteral("안전모 10개");
    SafetyHealthCostService::replaceItems(id, {a, b});
    auto* page = openDetail(id);
    EXPECT_EQ(page->groupChip(1)->text(), "정상");
    EXPECT_EQ(page->groupChip(3)->text(), "불일치");
    EXPECT_EQ(page->groupChip(3)->property("role").toString(), "costChipMismatch");
    test::saveShot(router.view(), "cost_detail_mismatch.png");
}

// ---- evidence files ----

TEST(CostFileKinds, FollowTheNameWithTheCaseIgnored)
{
    // The kind depends on the ending after a dot, so the bare name "pdf" is a plain file just as
    // "README" is.
    const std::pair<const char*, CostFileKind> kinds[] = {
        {"SCAN.PDF", CostFileKind::pdf},     {"Photo.JPEG", CostFileKind::picture}, {"a.webp", CostFileKind::picture},
        {"도면.bmp", CostFileKind::picture}, {"계약서.hwp", CostFileKind::plain},   {"README", CostFileKind::plain},
        {"pdf", CostFileKind::plain},
    };
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(costFileKindOf(QString::fromUtf8(name)), kind) << name;
    // Below 1024 the size is given in bytes, then in whole KB, and from 1048576 on in MB with one
    // decimal. 1048575 is just short of 1024 KB and rounds up to it, and 1500000 / 1048576 is
    // 1.43, shown as 1.4. An unknown size gives an empty text.
    const std::pair<std::optional<qint64>, const char*> sizes[] = {
        {0, "0 B"},           {1023, "1023 B"},    {1024, "1 KB"},      {2048, "2 KB"},
        {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {1500000, "1.4 MB"}, {std::nullopt, ""},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(formatSizeWholeKb(bytes), QString::fromUtf8(text)) << bytes.value_or(-1);
}

struct CostProofs : CostPages {
    // This initialiser runs after the base has been constructed and before SetUp, so the site that
    // statement() needs must exist by the end of the base's construction.
    QString id = statement();
    CostProof stored(const QString& name, const QByteArray& bytes, int order)
    {
        return SafetyHealthCostProofService::upload(id, name, bytes, order);
    }
    // A file an older program stored, before uploads were checked.
    CostProof storedUnchecked(const QString& name, const QByteArray& bytes, int order)
    {
        return CostProof::fromJson(
            test::storeUncheckedAttachment("safety_health_cost_proofs", "shc-proofs", id, name, bytes, order));
    }
    SafetyHealthCostProofScreen* openProofs()
    {
        return openPage<SafetyHealthCostProofScreen>("/desktop/shc/" + id + "/proof");
    }
    static bool settled(CostProofPage* page) { return !page->isRasterising() && page->pdfPageLabel() != nullptr; }
};

TEST_F(CostProofs, NothingStoredShowsBothHintsAndSavingWritesNothing)
{
    auto* page = openProofs();
    EXPECT_EQ(page->listPanel()->hintText()->text(), "파일을 끌어다 놓거나\n아래 [+ 파일]로 첨부");
    EXPECT_TRUE(page->listPanel()->emptyHint()->isVisibleTo(page));
    EXPECT_EQ(page->previewNotice(), "우측에서 파일을 선택하면\n여기에 미리보기가 표시됩니다");
    EXPECT_FALSE(page->selectedId());
    // With no files there is no order to write, yet the save still ends with the usual message.
    page->saveOrder();
    EXPECT_TRUE(test::waitUntil([&] { return toastText(page) == "저장되었습니다"; }));
}

TEST_F(CostProofs, APdfIsPagedAndOnlyTheLastSelectedFileIsShown)
{
    // The files cover the kinds of preview: several pages, a single page, a PDF that cannot be
    // read, a picture and a format without preview. The unreadable PDF and the hwp document are
    // stored past the upload check, which would refuse them.
    const CostProof five = stored("SCAN.PDF", test::samplePdf(5), 0);
    const CostProof one = stored("one.pdf", test::samplePdf(1), 1);
    const CostProof html = storedUnchecked("bad.pdf", "<html><body>not found</body></html>", 2);
    const CostProof picture =
        stored("Photo.JPEG", test::imageBytes(QSize(40, 30), Qt::blue, QImage::Format_RGB32, "JPG"), 3);
    const CostProof plain = storedUnchecked("계약서.hwp", "hwp", 4);

    auto* page = openProofs();
    EXPECT_EQ(page->selectedId(), five.id) << "the first file is selected without a tap";
    ASSERT_TRUE(test::waitUntil([&] { return page->pageImageCount() == 5; }));
    EXPECT_EQ(page->pdfNav()->counter()->text(), "1 / 5");
    EXPECT_FALSE(page->pdfNav()->previousButton()->isEnabled());
    page->pdfNav()->nextButton()->click();
    EXPECT_EQ(page->pdfNav()->counter()->text(), "2 / 5");
    ASSERT_TRUE(test::waitUntil([&] { return !page->pdfPageLabel()->pixmap().isNull(); }));
    test::saveShot(router.view(), "cost_proof_pdf_page2.png");
    // The counter stands at 2, so three more steps reach page 5, where the next button goes off.
    for (int i = 0; i < 3; ++i)
        page->pdfNav()->nextButton()->click();
    EXPECT_EQ(page->pdfNav()->counter()->text(), "5 / 5");
    EXPECT_FALSE(page->pdfNav()->nextButton()->isEnabled());

    page->selectFile(one);
    ASSERT_TRUE(test::waitUntil([&] { return page->pageImageCount() == 1; }));
    EXPECT_FALSE(page->pdfNav()->isVisibleTo(page)) << "one page needs no navigator";

    page->selectFile(html);
    ASSERT_TRUE(test::waitUntil([&] { return !page->isRasterising(); }));
    EXPECT_EQ(page->previewNotice(), "PDF 미리보기를 불러오지 못했습니다");

    page->selectFile(five);
    page->selectFile(picture); // the PDF's run ends after this choice
    ASSERT_TRUE(test::waitUntil([&] { return !page->pictureView()->image().isNull(); }));
    // Gives the abandoned PDF run time to end and hand over its pages. Without this the count of 0
    // below could be read before they arrive and would prove nothing.
    test::settle();
    EXPECT_EQ(page->selectedId(), picture.id);
    EXPECT_EQ(page->pageImageCount(), 0) << "the PDF's late pages are not shown";
    EXPECT_EQ(page->previewNotice(), "");

    page->selectFile(plain);
    EXPECT_EQ(page->previewNotice(), "미리보기를 지원하지 않는 형식입니다");
}

TEST_F(CostProofs, PickedFilesAppendInOrderAndAFailedOneLetsTheNextGoOn)
{
    stored("first.pdf", test::samplePdf(1), 0);
    auto* page = openProofs();
    system->filesToOpen = {test::writeImageFile(downloads.path(), "a.png", Qt::red),
                           test::writeImageFile(downloads.path(), "b.png", Qt::green),
                           test::writeImageFile(downloads.path(), "c.png", Qt::blue)};
    page->listPanel()->addButton()->click();
    // Read straight after the click, before events are handled again, so the button still shows
    // the running upload.
    EXPECT_EQ(page->listPanel()->addButton()->text(), "업로드 중…");
    EXPECT_FALSE(page->listPanel()->addButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return page->files().size() == 4 && !page->listPanel()->isUploading(); }));
    EXPECT_EQ(page->listPanel()->addButton()->text(), "파일");
    EXPECT_EQ(page->selectedId(), page->files().last().id) << "the last upload ends up selected";
    const QList<CostProof> listed = SafetyHealthCostProofService::list(id);
    QStringList names;
    for (const CostProof& file : listed)
        names << file.fileName;
    EXPECT_EQ(names, QStringList({"first.pdf", "a.png", "b.png", "c.png"})) << "sort orders 1, 2 and 3";

    // A refused upload says so; the files after it still go.
    int posts = 0;
    // The && stops at the first false part, so the counter goes up for insertions into this table
    // alone. The first is refused and the next two pass, which takes the page from 4 files to 6.
    sample.backend.refuseWhen([&posts](const HttpRequest& r) {
        return test::isTableRequest(r, "safety_health_cost_proofs", "POST") && ++posts == 1;
    });
    page->listPanel()->addButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->files().size() == 6 && !page->listPanel()->isUploading(); }));
    EXPECT_TRUE(toastText(page).startsWith("업로드 실패: ")) << toastText(page).toStdString();
}

// The statement's PDF prints every evidence file: what it cannot draw is refused at the
// door, picked or dropped, with the reason; the dialog offers only what prints.
TEST_F(CostProofs, AFileThePdfCannotPrintIsRefusedWithItsReason)
{
    auto* page = openProofs();
    const struct {
        QString path;
        QString told;
    } cases[] = {
        {test::writeBytesFile(downloads.path(), "견적서.hwp", "HWP Document File"),
         "업로드 실패: 증빙서류는 PDF나 사진(JPG·PNG 등)만 올릴 수 있습니다. "
         "한글·워드·엑셀 문서는 PDF로 저장해 올려주세요: 견적서.hwp"},
        {test::writeBytesFile(downloads.path(), "영수증.pdf", "<html>not a pdf</html>"),
         "업로드 실패: PDF 파일이 아닙니다: 영수증.pdf"},
    };
    for (const auto& c : cases) {
        system->filesToOpen = {c.path};
        page->listPanel()->addButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return toastText(page) == c.told; })) << toastText(page).toStdString();
        test::dropFiles(page->listPanel(), {c.path});
        // The toast from the picked file has the same text and may still be showing, so waiting
        // for the text could end too early. The wait is for the end of the upload.
        ASSERT_TRUE(test::waitUntil([&] { return !page->listPanel()->isUploading(); }));
        EXPECT_EQ(toastText(page), c.told) << "dropped, the same";
    }
    EXPECT_TRUE(page->files().isEmpty());
    EXPECT_TRUE(SafetyHealthCostProofService::list(id).isEmpty());
    // The stored objects are checked as well as the rows, since an upload could leave its bytes
    // behind without a row.
    EXPECT_TRUE(sample.backend.objectKeys("shc-proofs").isEmpty()) << "nothing stored of a refused file";
}

TEST_F(CostProofs, DeletingAndReorderingWriteWhatTheUserSees)
{
    const CostProof a = stored("a.pdf", test::samplePdf(1), 0);
    const CostProof b = storedUnchecked("b.hwp", "b", 1);
    const CostProof c = storedUnchecked("c.hwp", "c", 2);
    auto* page = openProofs();
    ASSERT_EQ(page->selectedId(), a.id);
    page->deleteFile(a);
    ASSERT_TRUE(test::waitUntil([&] { return page->files().size() == 2; }));
    EXPECT_EQ(page->selectedId(), b.id) << "the first remaining file is selected";
    EXPECT_TRUE(SafetyHealthCostProofService::list(id).size() == 2) << "deleted at once";

    // The second number is a gap, counted while the dragged row is still in the list. Two rows
    // have the gaps 0, 1 and 2, and gap 2 lies after the last row.
    page->listPanel()->dropRowAt(0, 2); // b after c
    EXPECT_EQ(page->listPanel()->keys(), QStringList({c.id, b.id}));
    page->saveOrder();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(page) == "저장되었습니다"; }));
    EXPECT_EQ(SafetyHealthCostProofService::list(id).first().id, c.id);

    // A row gone behind the page's back: the store's own words.
    test::removeRows("safety_health_cost_proofs", "id", c.id);
    page->saveOrder();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(page).startsWith("저장 실패: "); }));
    // The missing row is first in the page's order, and the message names its id.
    EXPECT_EQ(toastText(page), "저장 실패: sort_order 저장 실패 (id=" + c.id + ") — 컬럼/RLS 확인 필요");

    page->deleteFile(b);
    ASSERT_TRUE(test::waitUntil([&] { return page->files().size() == 1; }));
    page->deleteFile(c);
    // The row of this file is already gone from the store. The test accepts either outcome, a
    // reported failure or the file leaving the list.
    ASSERT_TRUE(test::waitUntil([&] { return toastText(page).startsWith("삭제 실패: ") || page->files().isEmpty(); }));
}

TEST_F(CostProofs, ADroppedFileKeepsItsOwnNameAndARowDragsToItsGap)
{
    const CostProof a = storedUnchecked("a.hwp", "a", 0);
    const CostProof b = storedUnchecked("b.hwp", "b", 1);
    auto* page = openProofs();
    const QString path = test::writeImageFile(downloads.path(), "현장 사진.png", Qt::red);
    test::dropFiles(page->listPanel(), {path});
    ASSERT_TRUE(test::waitUntil([&] { return page->files().size() == 3; }));
    EXPECT_EQ(page->files().last().fileName, "현장 사진.png");
    EXPECT_FALSE(page->listPanel()->isDragOver());

    // Drag the first row's handle below the last row.
    QWidget* handle = page->listPanel()->row(a.id)->findChildren<QLabel*>().last();
    QWidget* last = page->listPanel()->row(page->files().last().id);
    const QPoint from = handle->mapToGlobal(handle->rect().center());
    // Two pixels above the lower edge lies in the bottom part of the last row, which stands for
    // the gap below it.
    const QPoint to = last->mapToGlobal(QPoint(4, last->height() - 2));
    // The three events go to the handle itself, because the widget that was pressed keeps
    // receiving the mouse until the release. Positions are therefore given in the handle's own
    // coordinates, even when they lie over another row. The move names no button as its cause but
    // reports the left one as held; the release does the reverse.
    QMouseEvent press(QEvent::MouseButtonPress, handle->mapFromGlobal(from), from, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(to), to, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
    // The order was a, b and the dropped picture; with a moved to the end, b comes first.
    EXPECT_EQ(page->files().last().id, a.id);
    EXPECT_EQ(page->files().first().id, b.id);
}

// ---- photo sheets ----

TEST(CostPhotoSheets, TwoPhotosToASheet)
{
    // Two photos share a sheet and a left-over one takes its own, so 5 photos need 3 sheets. No
    // photos still give one empty sheet.
    for (const auto& [photos, sheets] : {std::pair{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}})
        EXPECT_EQ(CostPhotoPage::sheetCountFor(photos), sheets) << photos;
}

struct CostPhotos : CostPages {
    QString id = statement();
    // The caption is written by a second call after the upload, and the returned photo is the one
    // from before it. Tests use it for its id.
    CostPhoto stored(const QString& name, int order, const std::optional<QString>& caption = std::nullopt)
    {
        CostPhoto photo =
            SafetyHealthCostPhotoService::upload(id, name, test::imageBytes(QSize(60, 40), Qt::darkCyan), order);
        if (caption)
            SafetyHealthCostPhotoService::updateCaption(photo.id, *caption);
        return photo;
    }
    SafetyHealthCostPhotoScreen* openPhotos()
    {
        return openPage<SafetyHealthCostPhotoScreen>("/desktop/shc/" + id + "/photos");
    }
};

TEST_F(CostPhotos, SheetsFollowTheOrderAndCaptionsAreStoredAsTyped)
{
    const CostPhoto a = stored("IMG_0410.jpg", 0, QStringLiteral("03-05 - 안전난간 설치"));
    const CostPhoto b = stored("IMG_0411.jpg", 1);
    const CostPhoto c = stored("IMG_0412.jpg", 2);
    auto* page = openPhotos();
    EXPECT_EQ(page->sheetCount(), 2);
    EXPECT_TRUE(page->sheetNav()->isVisibleTo(page));
    EXPECT_EQ(page->sheetNav()->counter()->text(), "1 / 2");
    EXPECT_EQ(static_cast<ElidedLabel*>(page->numberLabel(c.id))->fullText(), "3. IMG_0412.jpg");
    EXPECT_EQ(page->sheetPreview()->title(), "산업안전보건관리비 사진대지");
    EXPECT_EQ(page->sheetPreview()->upper().caption, "03-05 - 안전난간 설치");
    EXPECT_EQ(page->sheetPreview()->lower().caption, "내용 미입력");
    EXPECT_TRUE(page->sheetPreview()->lower().captionIsHint);

    // Blanks alone count as no caption in the preview, which also trims the text it shows. The
    // field and the store keep the spaces, as the saved caption below confirms.
    page->captionField(b.id)->setText(QStringLiteral("   "));
    EXPECT_EQ(page->sheetPreview()->lower().caption, "내용 미입력");
    page->captionField(b.id)->setText(QStringLiteral("  비계 점검  "));
    EXPECT_EQ(page->sheetPreview()->lower().caption, "비계 점검");

    // The first photo moved last lands on the last sheet; the preview stays on its sheet.
    page->listPanel()->dropRowAt(0, 3);
    // The order is now b, c, a, so a becomes number 3 and opens the second sheet. sheet() counts
    // from 0 and the navigator's counter from 1.
    EXPECT_EQ(static_cast<ElidedLabel*>(page->numberLabel(a.id))->fullText(), "3. IMG_0410.jpg");
    EXPECT_EQ(page->sheet(), 0);
    page->sheetNav()->nextButton()->click();
    EXPECT_EQ(page->sheetNav()->counter()->text(), "2 / 2");
    EXPECT_EQ(page->sheetPreview()->upper().caption, "03-05 - 안전난간 설치");
    EXPECT_FALSE(page->sheetPreview()->lower().present);
    ASSERT_TRUE(test::waitUntil([&] { return !page->sheetPreview()->upper().image.isNull(); }));
    test::saveShot(router.view(), "cost_photo_sheet2.png");

    page->saveAll();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(page) == "저장되었습니다"; }));
    const QList<CostPhoto> saved = SafetyHealthCostPhotoService::list(id);
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].id, b.id);
    EXPECT_EQ(saved[0].caption, QStringLiteral("  비계 점검  ")) << "stored as typed";
    EXPECT_EQ(saved[1].caption, QString()) << "a photo without a caption gets \"\"";
    EXPECT_EQ(saved[2].id, a.id);

    // Deleting the only photo of the last sheet shows the sheet before.
    page->deletePhoto(page->photos().last());
    // The two photos left fit on one sheet, so index 1 no longer exists and the navigator has
    // nothing to step through.
    ASSERT_TRUE(test::waitUntil([&] { return page->photos().size() == 2; }));
    EXPECT_EQ(page->sheet(), 0);
    EXPECT_FALSE(page->sheetNav()->isVisibleTo(page));
}

// The photo sheet prints pictures only: a document dropped on it is refused with the reason,
// where it was once stored and printed as an empty slot.
TEST_F(CostPhotos, ADroppedDocumentIsRefusedWithTheReason)
{
    auto* page = openPhotos();
    EXPECT_EQ(page->listPanel()->hintText()->text(), "사진을 끌어다 놓거나\n아래 [+ 사진]으로 추가");
    EXPECT_FALSE(page->sheetNav()->isVisibleTo(page));
    EXPECT_FALSE(page->sheetPreview()->upper().present);
    QFile file(QDir(downloads.path()).filePath("견적서.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is a real PDF, so the refusal is about the kind of file and not about damaged
    // bytes.
    file.write(test::samplePdf(1));
    file.close();
    test::dropFiles(page->listPanel(), {file.fileName()});
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(page).isEmpty() && !page->listPanel()->isUploading(); }));
    EXPECT_EQ(toastText(page), "업로드 실패: 사진(JPG·PNG 등)만 올릴 수 있습니다: 견적서.pdf");
    EXPECT_TRUE(page->photos().isEmpty());
    EXPECT_TRUE(SafetyHealthCostPhotoService::list(id).isEmpty());
}

TEST_F(CostPhotos, ASaveStopsAtTheFirstFailedCaption)
{
    const CostPhoto a = stored("a.jpg", 0);
    const CostPhoto b = stored("b.jpg", 1);
    auto* page = openPhotos();
    page->captionField(a.id)->setText("하나");
    page->captionField(b.id)->setText("둘");
    // The rule looks into the body, so an update of the same table that carries no caption is let
    // through.
    sample.backend.refuseWhen([](const HttpRequest& r) {
        return test::isTableRequest(r, "safety_health_cost_photos", "PATCH") && test::bodyOf(r).contains("caption");
    });
    page->saveAll();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(page).startsWith("저장 실패: "); }));
    EXPECT_EQ(page->captionField(b.id)->text(), "둘") << "the page keeps what was typed";
    sample.backend.refuseWhen({});
    EXPECT_EQ(SafetyHealthCostPhotoService::list(id).last().caption, std::nullopt);
}

// Every change made through a statement's pages reaches the archive: "서류 조회" holds the
// statement as it now prints, for both ledgers, whichever page changed it.
TEST_F(CostPages, EveryChangeThroughAPageArchivesTheStatementAsItNowPrints)
{
    // Holds what differs between the two kinds of statement, so that one loop can run the same
    // steps on both. The group is the first one of each detail page: 1 for safety and health, 0
    // for the environment.
    struct Ledger {
        QString docType;
        QString base;
        int group;
        std::function<QString()> create;
    };
    const Ledger ledgers[] = {
        {SafetyHealthCostService::docType, "/desktop/shc", 1, [this] { return statement(); }},
        {EnvironmentalCostService::docType, "/desktop/env", 0,
         [this] {
             EnvironmentalCost env = EnvironmentalCost::fromJson({{"id", ""}});
             env.siteId = site.id;
             env.yearMonth = "2025-03";
             return EnvironmentalCostService::create(env);
         }},
    };
    for (const Ledger& ledger : ledgers) {
        SCOPED_TRACE(ledger.docType.toStdString());
        const QString id = ledger.create();
        // The statement was created through the service and not by a page, so its first archiving
        // is asked for here. The steps below need an archived PDF to start from.
        CostStatementArchive::refreshSoon(ledger.docType, id);
        ASSERT_TRUE(test::settle());
        // Fetches the archived PDF anew at each call, so every check sees the state after the
        // latest change.
        const auto printed = [&] {
            return test::archivedPdfText(ledger.docType, id).remove(QRegularExpression("\\s"));
        };
        ASSERT_FALSE(printed().isEmpty());

        // The first page: its write before a page move.
        auto* usage = openPage<CostUsageEditor>(ledger.base + "/" + id);
        usage->headerField(CostUsageEditor::project)->setText(QStringLiteral("북측 옹벽 보강공사"));
        // Nothing is saved by hand here. Leaving the page writes the header, and the router's
        // address changes once the move is done, so the address is what the test waits for.
        usage->pageNav()->nextButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return router.location() == ledger.base + "/" + id + "/detail"; }));
        // Archiving goes on after the page has finished its own work, so it has to settle before
        // the PDF is read. The steps below do the same.
        test::settle();
        EXPECT_TRUE(printed().contains("북측옹벽보강공사"));

        // A detail line.
        auto* detail = dynamic_cast<CostDetailPage*>(router.currentPage());
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return !detail->isPreparing(); }));
        detail->addLine(ledger.group);
        DetailLineRow* row = detail->rowsOf(ledger.group).last();
        row->description->setText(QStringLiteral("추락방지망 설치"));
        row->unitPrice->setText(QStringLiteral("380,000"));
        row->quantity->setText(QStringLiteral("1"));
        detail->saveLines();
        ASSERT_TRUE(test::waitUntil([&] { return toastText(detail) == "저장되었습니다"; }));
        test::settle();
        EXPECT_TRUE(printed().contains("추락방지망설치"));
        EXPECT_TRUE(printed().contains("380,000원"));

        // An evidence file: one more page.
        const int pagesBefore = test::archivedPdfPages(ledger.docType, id);
        auto* proofs = openPage<CostProofPage>(ledger.base + "/" + id + "/proof");
        test::dropFiles(proofs->listPanel(), {test::writeImageFile(downloads.path(), "영수증.png", Qt::red)});
        ASSERT_TRUE(
            test::waitUntil([&] { return proofs->files().size() == 1 && !proofs->listPanel()->isUploading(); }));
        test::settle();
        EXPECT_EQ(test::archivedPdfPages(ledger.docType, id), pagesBefore + 1);

        // A photo and its caption.
        auto* photos = openPage<CostPhotoPage>(ledger.base + "/" + id + "/photos");
        test::dropFiles(photos->listPanel(), {test::writeImageFile(downloads.path(), "현장.png", Qt::blue)});
        ASSERT_TRUE(
            test::waitUntil([&] { return photos->photos().size() == 1 && !photos->listPanel()->isUploading(); }));
        // Dropping the photo stores it at once, but its caption waits for saveAll.
        photos->captionField(photos->photos().first().id)->setText(QStringLiteral("안전난간 설치 완료"));
        photos->saveAll();
        ASSERT_TRUE(test::waitUntil([&] { return toastText(photos) == "저장되었습니다"; }));
        test::settle();
        EXPECT_TRUE(printed().contains("안전난간설치완료"));
        EXPECT_EQ(test::archivedPdfPages(ledger.docType, id), pagesBefore + 2);
    }
}

} // namespace
} // namespace veltaro
