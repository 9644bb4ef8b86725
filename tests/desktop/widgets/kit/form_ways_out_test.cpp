// The ways a form is dropped other than its editor's back arrow: a dialog's ×, Esc and 취소, a
// click beside a side sheet, a sub-tab, and the router dropping a page. Each asks first when
// something was typed or picked (취소 / 버리기 where nothing is stored, 취소 / 저장 안 함 / 저장
// where the form stores), and goes only as answered.
#include "desktop/desktop_router.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/side_sheet.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "support/keys.h"
#include "support/mouse_events.h"
#include "support/unsaved_answers.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace veltaro {
namespace {

// The typed keys go to whatever has the focus, so the field's window is made active and the focus
// is requested again on each turn until the field has it. A failed ASSERT here leaves only this
// helper, and the calling test goes on.
void typeInto(QLineEdit* field, const QString& text)
{
    test::showActive(field->window());
    ASSERT_TRUE(test::waitUntil([&] {
        field->setFocus();
        return field->hasFocus();
    }));
    test::typeText(text);
}

// A dialog of one name field.
struct NameDialog : FormDialog {
    // The cancel button goes through reject() and not close(), so the tests can tell whether both
    // paths ask the same question.
    NameDialog() : FormDialog(nullptr)
    {
        auto* column = new QVBoxLayout(this);
        column->addWidget(name = new QLineEdit);
        column->addWidget(cancel = new QPushButton(QStringLiteral("취소")));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QLineEdit* name;
    QPushButton* cancel;
};

// One way to leave the dialog, with the name that the test run shows for it.
struct DialogWay {
    const char* name;
    std::function<void(NameDialog&)> take;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would print the
// parameter as raw bytes.
void PrintTo(const DialogWay& way, std::ostream* out) { *out << way.name; }

// The scripted answers replace the question box: answer() sets the reply, asks() counts the
// questions, and lastOffer() tells which buttons were offered.
struct DialogWaysOut : ::testing::TestWithParam<DialogWay> {
    test::ScopedUnsavedAnswers answers;
};

// Goes through four openings of one dialog: untouched, typed and cancelled, discarded, and opened
// again. The count of questions runs on through all of them, 0, 1, 2 and still 2, so a question
// too many shows at the step that raised it.
TEST_P(DialogWaysOut, AskOnlyAfterSomethingWasTypedAndCloseOnlyWhenDiscarded)
{
    NameDialog dialog;
    test::showActive(&dialog);
    GetParam().take(dialog);
    EXPECT_EQ(answers.asks(), 0) << "nothing typed: no question";
    EXPECT_FALSE(dialog.isVisible());

    test::showActive(&dialog);
    typeInto(dialog.name, QStringLiteral("안전관리자"));
    answers.answer(UnsavedChoice::cancel);
    GetParam().take(dialog);
    EXPECT_EQ(answers.asks(), 1);
    EXPECT_EQ(answers.lastOffer(), UnsavedOffer::discardOnly) << "the dialog stores nothing: 취소 / 버리기";
    EXPECT_TRUE(dialog.isVisible()) << "취소 stays";
    EXPECT_EQ(dialog.name->text(), QStringLiteral("안전관리자"));

    answers.answer(UnsavedChoice::discard);
    GetParam().take(dialog);
    EXPECT_EQ(answers.asks(), 2);
    EXPECT_FALSE(dialog.isVisible());
    // Discarding ends as a rejection, so a caller that looks at the result does not take the typed
    // values as accepted.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // Opened again, it starts afresh: what it held when it closed is not asked about.
    test::showActive(&dialog);
    GetParam().take(dialog);
    EXPECT_EQ(answers.asks(), 2);
}

// The same test runs once per way, because a close event, a key, a button and a direct reject()
// enter the dialog at different points. The names become part of the test names, so they may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryWay, DialogWaysOut,
                         ::testing::Values(DialogWay{"TheWindowsX", [](NameDialog& d) { d.close(); }},
                                           DialogWay{"Esc",
                                                     [](NameDialog& d) {
                                                         // The key press names no target, so the focus has to
                                                         // be inside the dialog first.
                                                         d.name->setFocus();
                                                         test::pressKey(Qt::Key_Escape);
                                                     }},
                                           DialogWay{"ItsOwnCancel", [](NameDialog& d) { d.cancel->click(); }},
                                           DialogWay{"Reject", [](NameDialog& d) { d.reject(); }}),
                         [](const ::testing::TestParamInfo<DialogWay>& info) { return info.param.name; });

TEST(FormDialogLeaving, ADialogThatStoresOffersToSaveAndClosesOnceStored)
{
    test::ScopedUnsavedAnswers answers(UnsavedChoice::save);
    NameDialog dialog;
    int saves = 0;
    // Registering a save is what changes the offer from discard only to save or discard. The
    // callback here only counts and does not close the dialog, so the dialog is expected to stay
    // open after it.
    dialog.saveFromQuestion([&] { ++saves; });
    test::showActive(&dialog);
    typeInto(dialog.name, QStringLiteral("현장대리인"));
    dialog.close();
    EXPECT_EQ(answers.lastOffer(), UnsavedOffer::saveOrDiscard);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(dialog.isVisible()) << "it closes when the save says so";

    // Accepting hands the work over: nothing is asked, and nothing is left to ask about.
    dialog.accept();
    EXPECT_EQ(answers.asks(), 1);
    EXPECT_FALSE(unsavedFormsIn(&dialog));
}

// A panel body of one field, in a sheet over a window.
struct SheetOverWindow : ::testing::Test {
    test::ScopedUnsavedAnswers answers;
    // The window owns the page, and the sheet is placed on the window as well, so both go with it.
    // The sheet is kept in a QPointer because a closed sheet may delete itself, and the tests then
    // see null instead of a dangling pointer.
    QWidget window;
    QWidget* page = new QWidget(&window);
    QPointer<SideSheet> sheet;
    QLineEdit* field = nullptr;

    SheetOverWindow()
    {
        window.resize(1200, 800);
        page->resize(window.size());
        test::showActive(&window);
        sheet = SideSheet::open(page, QStringLiteral("우리현장 출역현황"), QStringLiteral("한빛"), 460);
        auto* body = new QWidget;
        (new QVBoxLayout(body))->addWidget(field = new QLineEdit);
        sheet->setBody(body);
    }
    // The click is sent to the sheet widget itself, at a point near its left edge and outside the
    // panel, so the sheet also covers the area beside its panel.
    void clickBeside() { test::click(sheet, QPointF(20, 300)); }
    QToolButton* headClose() const { return sheet->findChild<QToolButton*>(QStringLiteral("sheetClose")); }
};

TEST_F(SheetOverWindow, AClickBesideOrItsXAsksAboutWhatWasTypedAndClosesOnlyWhenDiscarded)
{
    typeInto(field, QStringLiteral("홍길동"));
    // One scripted reply serves both attempts, the click beside and the head's close button, so
    // two questions are counted.
    answers.answer(UnsavedChoice::cancel);
    clickBeside();
    headClose()->click();
    EXPECT_EQ(answers.asks(), 2);
    EXPECT_EQ(answers.lastOffer(), UnsavedOffer::discardOnly);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isClosing()) << "취소 keeps the sheet and the text";
    EXPECT_EQ(field->text(), QStringLiteral("홍길동"));

    answers.answer(UnsavedChoice::discard);
    clickBeside();
    EXPECT_EQ(answers.asks(), 3);
    // Closing may still be in progress or already finished, so a sheet that is gone and a sheet
    // that is closing both count as closed.
    EXPECT_TRUE(!sheet || sheet->isClosing());
}

TEST_F(SheetOverWindow, AnUntouchedSheetAndOneWhoseWorkWasHandedOverCloseWithoutAQuestion)
{
    clickBeside();
    EXPECT_EQ(answers.asks(), 0);
    EXPECT_TRUE(!sheet || sheet->isClosing());

    // The first sheet is closing or gone by now, so the pointer and the field are both set to the
    // new one; otherwise the typing below would go to the old body.
    sheet = SideSheet::open(page, QStringLiteral("우리현장 장비제원"), {}, 460);
    auto* body = new QWidget;
    (new QVBoxLayout(body))->addWidget(field = new QLineEdit);
    sheet->setBody(body);
    typeInto(field, QStringLiteral("굴착기"));
    // Unlike a click beside, dismiss() closes without looking at what was typed, so the caller
    // must have taken the values before calling it.
    sheet->dismiss(); // "이 값 넣기": the caller took the values
    EXPECT_EQ(answers.asks(), 0);
}

TEST_F(SheetOverWindow, ABodyThatStoresOffersToSaveAndTheCloseWaitsForTheSave)
{
    int saves = 0;
    // The callback stores nothing and reports nothing, which leaves the close pending. That lets
    // the test look at the sheet between the request to save and the report that it is done.
    sheet->formGuard()->setSave([&] { ++saves; });
    typeInto(field, QStringLiteral("3"));
    answers.answer(UnsavedChoice::save);
    clickBeside();
    EXPECT_EQ(answers.lastOffer(), UnsavedOffer::saveOrDiscard);
    EXPECT_EQ(saves, 1);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isClosing()) << "closed only once stored";

    // Reporting the save completes the close that was waiting for it; no second click is needed.
    sheet->formGuard()->saved(QStringLiteral("저장 완료"), [](const QString&) {});
    EXPECT_TRUE(!sheet || sheet->isClosing());
}

TEST_F(SheetOverWindow, ClosingTheWindowAndTheSidebarsScopeReachTheSheetBesideThePage)
{
    typeInto(field, QStringLiteral("반장"));
    EXPECT_TRUE(unsavedFormsIn(&window)) << "the sheet sits on the window, beside the page";
    // The sheet was opened from the page but is not its child. A check for unsaved work must
    // therefore start at the window, as one that starts at the page misses the sheet.
    EXPECT_FALSE(unsavedFormsIn(page));
}

// A page of a sub-tab bar over a form, as the risk assessment's tabs hold a list's editor.
struct TabbedPage : ::testing::Test {
    test::ScopedUnsavedAnswers answers;
    QWidget page;
    SubTabBar* bar = nullptr;
    QPointer<QWidget> form;
    QLineEdit* field = nullptr;
    QList<int> selected;

    TabbedPage()
    {
        auto* column = new QVBoxLayout(&page);
        // The callback records each switch that really happened, in order. A tap that was
        // cancelled leaves no entry, so the list shows both whether and where the bar moved.
        bar = new SubTabBar({QStringLiteral("수시 위험성평가"), QStringLiteral("공종 관리")}, 0,
                            [this](int index) { selected << index; });
        column->addWidget(bar);
        form = new QWidget;
        (new QVBoxLayout(form))->addWidget(field = new QLineEdit);
        column->addWidget(form);
        // The guard is what makes the form count as one with unsaved work. It has no save set, so
        // the form can only be discarded.
        new FormGuard(form, {}, [] {});
        test::showActive(&page);
    }
};

TEST_F(TabbedPage, ATapThatDropsTheSubPageAsksAndSwitchesOnlyWhenDiscarded)
{
    // With nothing typed the switch happens straight away, which gives the later steps a known
    // start: tab 1 selected, no question asked.
    bar->tap(1);
    EXPECT_EQ(answers.asks(), 0);
    EXPECT_EQ(selected, QList<int>{1});

    typeInto(field, QStringLiteral("2026-06-15 ~ 준공"));
    answers.answer(UnsavedChoice::cancel);
    bar->tab(0)->click();
    EXPECT_EQ(answers.asks(), 1);
    EXPECT_EQ(selected, QList<int>{1}) << "취소 keeps the tab";

    answers.answer(UnsavedChoice::discard);
    bar->tab(0)->click();
    EXPECT_EQ(selected, (QList<int>{1, 0}));
}

TEST_F(TabbedPage, TabsThatKeepTheirPagesAskNothing)
{
    // A bar that keeps its pages loses nothing on a switch, so the question is left out although
    // the form holds typed text.
    bar->setKeepsPages(true);
    typeInto(field, QStringLiteral("경로 1"));
    bar->tap(1);
    EXPECT_EQ(answers.asks(), 0);
    EXPECT_EQ(selected, QList<int>{1});
    EXPECT_TRUE(unsavedFormsIn(&page)) << "the work stays, to be asked about when it is dropped";
}

// The router drops pages on "go" and "pop": a dropped page's typed work is settled first; a
// page that stays is not asked about.
struct RouterDroppingPages : ::testing::Test {
    test::ScopedUnsavedAnswers answers;
    // Declared before the router so that it exists whenever a page factory writes to it, and is
    // destroyed after the router.
    QPointer<QLineEdit> typed;
    DesktopRouter router{RouteTable{{},
                                    {
                                        RouteDef{QStringLiteral("/desktop"), {pageOf("home")}, {}, {}},
                                        RouteDef{QStringLiteral("/desktop/a"), {pageOf("a")}, {}, {}},
                                        RouteDef{QStringLiteral("/desktop/b"), {pageOf("b")}, {}, {}},
                                    }},
                         [] { return true; }};

    // Returns a factory that builds a new guarded page at each call. Every new "a" page moves the
    // typed pointer to its own field, so after a push of "a" it refers to the pushed page and not
    // to the one below.
    PageFactory pageOf(const char* name)
    {
        return [this, name](const RouteState& state) -> QWidget* {
            auto* page = new QWidget(state.host);
            page->setObjectName(QString::fromLatin1(name));
            auto* field = new QLineEdit(page);
            new FormGuard(page, {}, [] {});
            if (QLatin1String(name) == QLatin1String("a"))
                typed = field;
            return page;
        };
    }

    // Each test starts on page "a", already shown, so the typed pointer is set before the test
    // body runs.
    RouterDroppingPages()
    {
        router.view()->resize(800, 600);
        test::showActive(router.view());
        router.go(QStringLiteral("/desktop/a"));
    }
    QString shown() const { return router.currentPage()->objectName(); }
};

TEST_F(RouterDroppingPages, GoAndPopAskForTheDroppedPageAndGoOnlyWhenDiscarded)
{
    typeInto(typed, QStringLiteral("입력"));
    answers.answer(UnsavedChoice::cancel);
    router.go(QStringLiteral("/desktop/b"));
    EXPECT_EQ(answers.asks(), 1);
    EXPECT_EQ(shown(), QStringLiteral("a")) << "취소 stays";

    router.push(QStringLiteral("/desktop/b"));
    EXPECT_EQ(shown(), QStringLiteral("b")) << "a page pushed on top drops nothing";
    EXPECT_EQ(answers.asks(), 1);
    // Page "b" is dropped here, and it is "b" that is checked. The text on "a" is still unsaved,
    // but "a" stays and raises no question.
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(answers.asks(), 1) << "the popped page holds nothing typed";
    EXPECT_EQ(shown(), QStringLiteral("a"));

    router.go(QStringLiteral("/desktop/a"));
    EXPECT_EQ(answers.asks(), 1) << "the same page again keeps it";

    answers.answer(UnsavedChoice::discard);
    // The text typed at the start has survived the cancelled go, the push and pop, and the go to
    // the same route, so this drop of "a" asks the second question.
    router.go(QStringLiteral("/desktop/b"));
    EXPECT_EQ(answers.asks(), 2);
    EXPECT_EQ(shown(), QStringLiteral("b"));
}

TEST_F(RouterDroppingPages, PopAsksForAPushedPagesWork)
{
    // This puts a second "a" page on top of the first, and the typing below goes into the upper
    // one.
    router.push(QStringLiteral("/desktop/a"));
    typeInto(typed, QStringLiteral("입력"));
    answers.answer(UnsavedChoice::cancel);
    // pop() returns true even though the answer keeps the page, so its result does not tell
    // whether the page was dropped. canPop() does: it stays true until the discard.
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(answers.asks(), 1);
    EXPECT_TRUE(router.canPop()) << "취소 keeps the pushed page";

    answers.answer(UnsavedChoice::discard);
    router.pop();
    EXPECT_FALSE(router.canPop());
}

} // namespace
} // namespace veltaro
