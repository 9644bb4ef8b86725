// Every document editor from the keyboard, as a site office types: Tab goes through the page
// as it reads, grids' rows made late included, before the focus leaves for the sidebar; and
// every control Tab stops at shows that it holds the focus.

#include "desktop/screens/cost/cost_detail_page.h"
#include "desktop/screens/heat/heat_index_write_screen.h"
#include "desktop/screens/risk/ra_regular_write.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "support/editor_bench.h"
#include "support/focus_marks.h"
#include "support/keys.h"
#include "support/shown_text.h"
#include "support/wait.h"
#include "widgets/reading_order.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string>

namespace veltaro {
namespace {

using test::EditorCase;

// The shell as far as the keyboard goes: the sidebar's site selector, made before the page
// (as the shell makes it), left of the editor.
struct EditorKeys : test::EditorBench {
    QComboBox* siteSelector = nullptr;
    DocEditor* editor = nullptr;

    explicit EditorKeys(const EditorCase& editorCase)
    {
        auto* sidebar = new QWidget(&window);
        sidebar->setObjectName(QStringLiteral("sidebar"));
        sidebar->setGeometry(0, 0, 240, 900);
        siteSelector = new QComboBox(sidebar);
        siteSelector->setObjectName(QStringLiteral("siteScopeSelector"));
        siteSelector->addItem(QStringLiteral("한빛 신축공사"));
        siteSelector->setGeometry(12, 12, 216, 40);
        sidebar->show();
        editor = editorCase.prepare(site)(&window);
        editor->setGeometry(240, 0, 1200, 900);
        editor->show();
        test::showActive(&window);
    }
    ~EditorKeys()
    {
        delete editor;
        test::settle();
    }

    bool prepared()
    {
        return test::waitUntil([&] { return !editor->isPreparing(); }) && test::settle();
    }
};

bool tab(bool next = true)
{
    return test::pressKey(next ? Qt::Key_Tab : Qt::Key_Backtab, {}, next ? Qt::NoModifier : Qt::ShiftModifier);
}

struct EditorTabOrder : ::testing::TestWithParam<EditorCase> {};

// From the editor's first control, Tab reaches every one of its controls, each once, before
// the sidebar; Shift+Tab from its last goes back through them all.
TEST_P(EditorTabOrder, TabVisitsTheWholeEditorBeforeTheSidebar)
{
    EditorKeys keys(GetParam());
    ASSERT_TRUE(keys.prepared());
    const QList<QWidget*> stops = readingOrderStops(keys.editor);
    ASSERT_GE(stops.size(), 2) << "the way back and 저장 at least";
    for (const bool next : {true, false}) {
        QWidget* start = next ? stops.first() : stops.last();
        start->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), start);
        QList<QWidget*> visited{start};
        while (visited.size() < stops.size()) {
            ASSERT_TRUE(tab(next));
            QWidget* now = QApplication::focusWidget();
            ASSERT_TRUE(now && keys.editor->isAncestorOf(now))
                << (next ? "Tab" : "Shift+Tab") << " from " << test::describeWidget(visited.last())
                << " left the editor for " << test::describeWidget(now) << " with " << stops.size() - visited.size()
                << " of its controls not reached";
            ASSERT_FALSE(visited.contains(now)) << test::describeWidget(now) << " reached twice";
            visited.append(now);
        }
        if (next) {
            ASSERT_TRUE(tab(next));
            EXPECT_EQ(QApplication::focusWidget(), keys.siteSelector)
                << "past the last control: " << test::describeWidget(QApplication::focusWidget());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorTabOrder, ::testing::ValuesIn(test::everyEditor()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return info.param.name; });

const EditorCase& editorNamed(const char* name)
{
    for (const EditorCase& c : test::everyEditor())
        if (std::string(c.name) == name)
            return c;
    throw std::runtime_error(name);
}

// A row added to a grid after the editor opened: its last cell, and the control under the grid.
struct AddedRow {
    QWidget* lastCell = nullptr;
    QWidget* underGrid = nullptr;
};

struct GridCase {
    const char* editor;
    std::function<AddedRow(DocEditor*)> addRow;
};

void PrintTo(const GridCase& c, std::ostream* out) { *out << c.editor; }

AddedRow costDetailRow(DocEditor* editor, int group)
{
    auto* page = static_cast<CostDetailPage*>(editor);
    page->addLine(group);
    page->addLine(group);
    return {page->rowsOf(group).last()->note, page->addButton(group)};
}

const GridCase kGrids[] = {
    {"SafetyHealthCostDetailScreen", [](DocEditor* e) { return costDetailRow(e, 9); }},
    {"EnvCostDetailScreen", [](DocEditor* e) { return costDetailRow(e, 0); }},
    {"HeatIndexEditor",
     [](DocEditor* e) {
         auto* heat = static_cast<HeatIndexEditor*>(e);
         heat->addManualRow();
         heat->addManualRow();
         test::settle(); // the rebuilt rows show once the event loop runs
         QWidget* lastRow = heat->roundTable()->findChildren<QFrame*>(QStringLiteral("heatTableRow")).last();
         const QList<QWidget*> cells = readingOrderStops(lastRow);
         return AddedRow{cells.isEmpty() ? nullptr : cells.last(), heat->addRowButton()};
     }},
    {"RaRegularWrite",
     [](DocEditor* e) {
         auto* regular = static_cast<RaRegularWrite*>(e);
         const int group = regular->currentGroup();
         regular->addRow(group);
         RaRegularRow* row = regular->addRow(group);
         return AddedRow{row->checker, regular->findChild<QPushButton*>(QStringLiteral("raAddRow"))};
     }},
};

struct GridTabOrder : ::testing::TestWithParam<GridCase> {};

// Tab from a grid's last cell goes on to the control under the grid, never to the sidebar,
// and Shift+Tab comes back to that cell.
TEST_P(GridTabOrder, TabFromARowAddedLateGoesUnderTheGridAndBack)
{
    EditorKeys keys(editorNamed(GetParam().editor));
    ASSERT_TRUE(keys.prepared());
    const AddedRow row = GetParam().addRow(keys.editor);
    ASSERT_TRUE(test::settle());
    ASSERT_TRUE(row.lastCell && row.underGrid);
    row.lastCell->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), row.lastCell);
    ASSERT_TRUE(tab());
    EXPECT_EQ(QApplication::focusWidget(), row.underGrid) << test::describeWidget(QApplication::focusWidget());
    ASSERT_TRUE(tab(false));
    EXPECT_EQ(QApplication::focusWidget(), row.lastCell) << test::describeWidget(QApplication::focusWidget());
}

INSTANTIATE_TEST_SUITE_P(Grids, GridTabOrder, ::testing::ValuesIn(kGrids),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.editor; });

struct EditorFocusMarks : ::testing::TestWithParam<EditorCase> {};

TEST_P(EditorFocusMarks, EveryControlTabStopsAtShowsTheFocus)
{
    EditorKeys keys(GetParam());
    ASSERT_TRUE(keys.prepared());
    for (QWidget* stop : readingOrderStops(keys.editor))
        EXPECT_TRUE(test::showsFocus(stop, keys.siteSelector)) << test::describeWidget(stop) << " shows no focus";
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorFocusMarks, ::testing::ValuesIn(test::everyEditor()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return info.param.name; });

} // namespace
} // namespace veltaro
