/*
 * Tests the building blocks of the document list pages: selection bar, rows, month and search bar,
 * top bar and the list view that builds its rows on demand. The builders take callbacks, so the
 * tests press the real buttons and compare what was reported. The list view is scrolled with
 * several kinds of rows to show that rows are built once and that the last one can be reached. The
 * final test walks the rows by keyboard and compares pictures of a row with and without focus.
 */
#include "desktop/widgets/kit/doc_list_base.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "widgets/elided_label.h"

#include "support/keys.h"
#include "support/list_scroll.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <memory>

namespace veltaro {
namespace {

// Collects label texts first and button texts after them. isVisibleTo asks whether a widget would
// show if root did, so it also works for a bar that has not been shown.
QStringList visibleTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root))
            texts << label->text();
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(root) && !button->text().isEmpty())
            texts << button->text();
    return texts;
}

// Finds a button by its text or its tooltip, since some buttons may show only an icon. Gives null
// when none matches.
QAbstractButton* buttonNamed(QWidget* root, const QString& textOrTip)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->text() == textOrTip || button->toolTip() == textOrTip)
            return button;
    return nullptr;
}

TEST(DocListKitTest, SelectionBarShowsBulkActionsOnlyWhileRowsAreTicked)
{
    struct Case {
        int count;
        bool download;
        QStringList shown;
        QStringList hidden;
    };
    const QString countText = QStringLiteral("3개 선택됨");
    const QString del = QStringLiteral("선택 삭제");
    const QString pdf = QStringLiteral("PDF 다운로드");
    // With no row ticked the delete and PDF actions stay hidden, even when a download is offered,
    // and no "0 selected" text appears. With 3 ticked, the PDF button depends on whether a
    // download callback was given.
    const Case cases[] = {
        {0, false, {QStringLiteral("전체선택")}, {del, pdf, QStringLiteral("0개 선택됨")}},
        {0, true, {QStringLiteral("전체선택")}, {del, pdf, QStringLiteral("0개 선택됨")}},
        {3, false, {QStringLiteral("전체선택"), countText, del}, {pdf}},
        {3, true, {QStringLiteral("전체선택"), countText, del, pdf}, {}},
    };
    for (const Case& c : cases) {
        // Left empty when the case offers no download; an empty function is how the bar learns to
        // leave out the PDF button.
        std::function<void()> download;
        if (c.download)
            download = [] {};
        // The bar is made without a parent, so the test owns and deletes it.
        std::unique_ptr<QWidget> bar(DocListKit::selectionBar(
            false, c.count, {}, [] {}, download));
        const QStringList texts = visibleTexts(bar.get());
        for (const QString& t : c.shown)
            EXPECT_TRUE(texts.contains(t)) << c.count << " " << t.toStdString();
        for (const QString& t : c.hidden)
            EXPECT_FALSE(texts.contains(t)) << c.count << " " << t.toStdString();
    }
}

TEST(DocListKitTest, SelectionBarAndRowReportThroughTheirCallbacks)
{
    QList<bool> toggles;
    int deletes = 0;
    int downloads = 0;
    // The bar starts with its select-all box ticked, so the one click below reports false.
    std::unique_ptr<QWidget> bar(DocListKit::selectionBar(
        true, 2, [&](bool v) { toggles << v; }, [&] { ++deletes; }, [&] { ++downloads; }));
    EXPECT_TRUE(bar->findChild<QCheckBox*>()->isChecked());
    bar->findChild<QCheckBox*>()->click();
    buttonNamed(bar.get(), QStringLiteral("선택 삭제"))->click();
    buttonNamed(bar.get(), QStringLiteral("PDF 다운로드"))->click();
    EXPECT_EQ(toggles, QList<bool>{false});
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(downloads, 1);

    QStringList calls;
    // The callbacks come in the order tick, PDF, copy, edit, delete. Each adds its own word to one
    // list, so a callback connected to the wrong button would show up in the comparison.
    std::unique_ptr<QWidget> row(DocListKit::row(
        false, QStringLiteral("3월 10일 회의록"), QStringLiteral("2025-03-10"),
        [&](bool v) { calls << (v ? QStringLiteral("tick") : QStringLiteral("untick")); },
        [&] { calls << QStringLiteral("pdf"); }, [&] { calls << QStringLiteral("copy"); },
        [&] { calls << QStringLiteral("edit"); }, [&] { calls << QStringLiteral("delete"); }));
    row->findChild<QCheckBox*>()->click();
    for (const QString& name :
         {QStringLiteral("PDF"), QStringLiteral("복사"), QStringLiteral("수정"), QStringLiteral("삭제")})
        buttonNamed(row.get(), name)->click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("tick"), QStringLiteral("pdf"), QStringLiteral("copy"),
                                  QStringLiteral("edit"), QStringLiteral("delete")}));
}

TEST(DocListKitTest, LongRowTitleIsCutWhileButtonsKeepTheirSize)
{
    const QString title =
        QStringLiteral("2025년 3월 10일 제2공구 지하 3층 철근 배근 및 거푸집 설치 작업 안전보건협의체 정기 회의록 ")
            .repeated(3);
    // Empty callbacks are enough here, because the test looks at sizes and presses nothing.
    std::unique_ptr<QWidget> row(DocListKit::row(false, title, QStringLiteral("부제"), {}, {}, {}, {}, {}));
    row->resize(520, 70);
    row->show();
    ASSERT_TRUE(test::waitUntil([&] { return row->isVisible(); }));
    auto* label = row->findChild<ElidedLabel*>(QStringLiteral("rowTitle"));
    ASSERT_NE(label, nullptr);
    // 0x2026 is the ellipsis character that ends a shortened text.
    EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026)));
    // The label is narrower than the full title needs, so the shortening comes from a lack of
    // room.
    EXPECT_LT(label->width(), label->fontMetrics().horizontalAdvance(title));
    for (const QString& name : {QStringLiteral("PDF"), QStringLiteral("복사"), QStringLiteral("수정")}) {
        // The title has to give way and not the buttons: none of these may be narrower than its
        // size hint.
        QAbstractButton* button = buttonNamed(row.get(), name);
        EXPECT_GE(button->width(), button->sizeHint().width()) << name.toStdString();
    }
    EXPECT_LE(row->sizeHint().height(), 80); // one line, not wrapped
}

TEST(DocListKitTest, MonthSearchBarShowsTheMonthAndPassesEveryKeystroke)
{
    int prev = 0;
    int next = 0;
    QStringList searches;
    // The day of the date plays no part: the 17th of March shows as the month alone.
    std::unique_ptr<MonthSearchBar> bar(DocListKit::monthSearchBar(
        QDate(2025, 3, 17), [&] { ++prev; }, [&] { ++next; }, QStringLiteral("제목 검색"),
        [&](const QString& text) { searches << text; }));
    EXPECT_EQ(bar->monthText(), QStringLiteral("2025년 3월"));
    // Changing the month from code must not count as a press. The totals of 1 and 2 below show
    // that setMonth called neither callback.
    bar->setMonth(QDate(2025, 12, 1));
    EXPECT_EQ(bar->monthText(), QStringLiteral("2025년 12월"));
    buttonNamed(bar.get(), QStringLiteral("이전 달"))->click();
    buttonNamed(bar.get(), QStringLiteral("다음 달"))->click();
    buttonNamed(bar.get(), QStringLiteral("다음 달"))->click();
    EXPECT_EQ(prev, 1);
    EXPECT_EQ(next, 2);

    QLineEdit* field = bar->searchField();
    EXPECT_EQ(field->width(), 240);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("제목 검색"));
    // Each insert adds one character at the cursor. The callback gets the whole text so far, three
    // calls for three characters, with no delay that would join them.
    for (const QString& ch : {QStringLiteral("안"), QStringLiteral("전"), QStringLiteral("!")})
        field->insert(ch);
    EXPECT_EQ(searches, (QStringList{QStringLiteral("안"), QStringLiteral("안전"), QStringLiteral("안전!")}));
}

TEST(DocListKitTest, ListViewBuildsItemsAsTheyComeIntoView)
{
    QList<int> built;
    // The builder notes each index it is asked for, so the test can tell how many rows were built
    // and in what order.
    std::unique_ptr<DocListView> list(DocListKit::listView(
        [&](int i) {
            built << i;
            auto* item = new QLabel(QString::number(i));
            item->setFixedHeight(40);
            return item;
        },
        1000));
    list->resize(400, 300);
    list->show();
    ASSERT_TRUE(test::waitUntil([&] { return list->isVisible(); }));
    const int first = list->builtCount();
    // At 40 pixels a row, about 7.5 rows fit in 300 pixels. The bounds leave room for spacing and
    // some rows built ahead, but rule out building all 1000.
    EXPECT_GT(first, 5);
    EXPECT_LT(first, 100);
    EXPECT_EQ(built.first(), 0);
    EXPECT_EQ(static_cast<QLabel*>(list->item(3))->text(), QStringLiteral("3"));

    // Going to the end makes the list build more rows, which moves the end further down, so it is
    // repeated. The limit of 200 rounds keeps a list that stops growing from looping forever.
    for (int i = 0; i < 200 && list->builtCount() < 1000; ++i)
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_EQ(list->builtCount(), 1000);
    // Together with the count of 1000, this shows that no row was built a second time while
    // scrolling.
    EXPECT_EQ(built.size(), 1000); // each item built once, in order
    EXPECT_EQ(built.last(), 999);
}

namespace {
// A row that asks for more height than it needs: the scroll area may give it less.
class TallHintRow : public QLabel {
public:
    using QLabel::QLabel;
    // The hint of 120 is three times the minimum of 40, so a list that reckons with the hint alone
    // would expect a different height from the one the row may get.
    QSize sizeHint() const override { return {200, 120}; }
    QSize minimumSizeHint() const override { return {50, 40}; }
};

// A row of word-wrapped cells, whose height depends on the width it gets.
QWidget* wrappedRow(int i)
{
    auto* row = new QFrame;
    auto* cells = new QHBoxLayout(row);
    for (const QString& text : {QStringLiteral("%1 비계 위 작업 중 추락 위험이 있는 개구부").arg(i),
                                QStringLiteral("안전난간 설치 및 안전대 착용, 작업 전 점검")}) {
        auto* cell = new QLabel(text);
        // Wrapping makes the height depend on the width, so the final height is not known until
        // the row is laid out.
        cell->setWordWrap(true);
        cells->addWidget(cell, 1);
    }
    return row;
}

// Reads the text of any of the row kinds below: the row itself if it is a label, else the full
// title of a document row, else its first label, which holds the number in a wrapped row.
QString lastRowText(QWidget* item)
{
    if (auto* label = qobject_cast<QLabel*>(item))
        return label->text();
    if (auto* title = item->findChild<ElidedLabel*>(QStringLiteral("rowTitle")))
        return title->fullText();
    return item->findChild<QLabel*>()->text();
}
} // namespace

// Whatever height a row asks for, scrolling down reaches the last of 40 rows.
TEST(DocListKitTest, ScrollingReachesTheLastRowOfEveryKind)
{
    // Each kind settles its height differently: fixed, hinted too high, dependent on width, or
    // that of a real document row.
    const QList<std::pair<const char*, std::function<QWidget*(int)>>> kinds{
        {"fixed",
         [](int i) {
             auto* l = new QLabel(QString::number(i));
             l->setFixedHeight(40);
             return l;
         }},
        {"asks more than it draws", [](int i) { return new TallHintRow(QString::number(i)); }},
        {"word-wrapped cells", wrappedRow},
        {"document row",
         [](int i) {
             return DocListKit::row(false, QString::number(i), QStringLiteral("2025-03-10"), {}, {}, {}, {}, {});
         }},
    };
    for (const auto& [kind, build] : kinds) {
        SCOPED_TRACE(kind);
        std::unique_ptr<DocListView> list(DocListKit::listView(build, 40));
        list->resize(700, 500);
        list->show();
        test::scrollToEnd(list.get());
        // The last row must exist before it is fetched, and indexes start at 0, so row 40 is item
        // 39.
        ASSERT_EQ(list->builtCount(), 40);
        QWidget* last = list->item(39);
        // Only the first word is compared, because a wrapped row has more text after its number.
        EXPECT_EQ(lastRowText(last).section(QLatin1Char(' '), 0, 0), QStringLiteral("39"));
        // The row's rectangle in viewport coordinates. contains() accepts it only if the whole row
        // fits, so a last row cut off at the bottom fails.
        const QRect shown(last->mapTo(list->viewport(), QPoint(0, 0)), last->size());
        EXPECT_TRUE(list->viewport()->rect().contains(shown)) << "the last row is in view, whole";
        // Makes sure there was something to scroll; otherwise the last row would be in view
        // without proving anything.
        EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    }
}

TEST(DocListKitTest, TopBarAndNewButton)
{
    int pressed = 0;
    QPushButton* create = DocListKit::newButton(QStringLiteral("새 회의록"), [&] { ++pressed; });
    auto* site = new QLabel(QStringLiteral("제1현장"));
    // The bar puts the site caption first, then the given site widget, and the actions at the far
    // end. The position is counted from the end, so a stretch in between does not matter.
    std::unique_ptr<QWidget> bar(DocListKit::topBar({create}, site));
    auto* row = qobject_cast<QHBoxLayout*>(bar->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(static_cast<QLabel*>(row->itemAt(0)->widget())->text(), QStringLiteral("현장"));
    EXPECT_EQ(row->itemAt(1)->widget(), site);
    EXPECT_EQ(row->itemAt(row->count() - 1)->widget(), create);
    create->click();
    EXPECT_EQ(pressed, 1);

    std::unique_ptr<QLabel> empty(
        DocListKit::empty(QStringLiteral("2025년 3월에 작성한 안전보건협의체 회의록이 없습니다.")));
    EXPECT_TRUE(empty->alignment() & Qt::AlignCenter);
}

// From the keyboard: Tab walks a row's actions, Enter or Space presses the focused one, and
// the row is marked while the focus is in it (and only then).
TEST(DocListKitTest, RowActionsAreReachedWithTabAndPressedWithEnterOrSpace)
{
    QStringList pressed;
    // Makes a callback that adds the given word to pressed, so both kinds of rows report into one
    // list.
    const auto note = [&](const char* what) { return [&pressed, what] { pressed << QString::fromUtf8(what); }; };
    struct RowKind {
        const char* name;
        std::function<QWidget*()> make;
        // The order in which Tab reaches the buttons, which need not be the order in which the
        // callbacks are passed: the second kind reaches output before edit.
        QStringList actions; // in Tab order
    } kinds[] = {
        {"month list row",
         [&] {
             return DocListKit::row(
                 false, "3월 회의록", "제 1 차", [](bool) {}, note("PDF"), note("복사"), note("수정"), note("삭제"));
         },
         {"PDF", "복사", "수정", "삭제"}},
        {"document list row",
         [&] {
             return new DocListRow({"photo_library", "사진대지", "2025.03.04"},
                                   {.open = note("편집"), .remove = note("삭제"), .output = note("출력")});
         },
         {"출력", "편집", "삭제"}},
    };
    for (const RowKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QLineEdit; // where the focus comes from: the page's search field
        column->addWidget(before);
        // Two rows are needed, so that the second can show that only the row with the focus is
        // marked.
        DocListView* list = DocListKit::listView([&](int) { return kind.make(); }, 2);
        column->addWidget(list);
        window.resize(900, 300);
        test::showActive(&window);
        QWidget* first = list->item(0);
        QWidget* second = list->item(1);
        ASSERT_NE(second, nullptr);
        before->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return before->hasFocus(); }));
        // Taken while the focus is in the field above, for comparison with the marked row later
        // and with the row after the focus has left.
        const QImage unmarked = first->grab().toImage();

        test::pressKey(Qt::Key_Tab);
        EXPECT_TRUE(first->isAncestorOf(QApplication::focusWidget())) << "one Tab from the bar into the first row";
        // Starts again from the field, so the walk below passes each action from the beginning.
        before->setFocus();
        pressed.clear();
        for (const QString& action : kind.actions) {
            // Tabs on until the focus is on a button that is not a tick box. QCheckBox is also a
            // QAbstractButton, so it has to be excluded by name.
            do
                test::pressKey(Qt::Key_Tab);
            while (!qobject_cast<QAbstractButton*>(QApplication::focusWidget())
                   || qobject_cast<QCheckBox*>(QApplication::focusWidget()));
            // If the walk had left the first row, an action would have been skipped or could not
            // be reached by Tab.
            ASSERT_TRUE(first->isAncestorOf(QApplication::focusWidget())) << action.toStdString();
            EXPECT_TRUE(first->property("focusWithin").toBool());
            EXPECT_FALSE(second->property("focusWithin").toBool());
            // Both keys are sent to the same button, so each action must be reported twice, in Tab
            // order, before the next one.
            test::pressKey(Qt::Key_Return);
            test::pressKey(Qt::Key_Space, QStringLiteral(" "));
        }
        QStringList twice;
        for (const QString& action : kind.actions)
            twice << action << action;
        EXPECT_EQ(pressed, twice);
        EXPECT_NE(first->grab().toImage(), unmarked) << "the focused row looks focused";
        before->setFocus();
        // Checked right after the focus moves, without waiting, so the mark has to be cleared as
        // part of the focus change.
        EXPECT_FALSE(first->property("focusWithin").toBool());
        // The row must return to exactly its earlier picture, so no trace of the mark may stay
        // behind.
        EXPECT_EQ(first->grab().toImage(), unmarked);
    }
}

} // namespace
} // namespace veltaro
