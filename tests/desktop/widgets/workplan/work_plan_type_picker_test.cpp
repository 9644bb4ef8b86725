/*
 * Checks the cards of the work plan type picker and the type each one answers. One test reads the
 * layout from a picker it builds itself; the other goes through showWorkPlanTypePicker() and
 * answers the dialog from a callback.
 */
#include "desktop/widgets/workplan/work_plan_type_picker.h"
#include "support/dialogs.h"
#include "support/photo_test_files.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>

using namespace veltaro;

namespace {
QStringList labels(const QList<QPushButton*>& cards)
{
    QStringList out;
    for (QPushButton* c : cards)
        out.append(c->text());
    return out;
}

// Opens the picker as the list does and lets `act` answer it.
template <typename Act>
const WorkPlanType* pickWith(Act act)
{
    QWidget page;
    page.resize(900, 700);
    page.show();
    // Registered before the picker opens, because the call below returns only once the dialog has
    // been answered.
    test::onNextDialog<WorkPlanTypePicker>(act);
    return showWorkPlanTypePicker(&page);
}
} // namespace

TEST(WorkPlanTypePicker, GroupsByCategoryInCatalogueOrder)
{
    WorkPlanTypePicker picker;
    EXPECT_EQ(picker.size(), QSize(720, 620));
    EXPECT_EQ(picker.groups(), (QStringList{"차량계 건설기계", "차량계 하역운반기계", "기초공사용 기계", "양중기",
                                            "구조물 조립 · 해체", "양중 · 항타 병행작업"}));
    QList<qsizetype> counts;
    for (const QString& g : picker.groups())
        counts.append(picker.cards(g).size());
    // In the order of the groups above, 25 cards in all.
    EXPECT_EQ(counts, (QList<qsizetype>{11, 4, 1, 3, 5, 1}));
    EXPECT_EQ(picker.cards("차량계 건설기계").first()->text(), "굴착기");
    EXPECT_EQ(labels(picker.cards("양중 · 항타 병행작업")), QStringList{"크레인 + 항타기"});
    // The check below keeps 28 pixels beside the text, so a card 158 wide leaves 130 for its
    // label.
    EXPECT_EQ(picker.cards("양중기").first()->size(), QSize(158, 64));

    picker.show();
    ASSERT_TRUE(test::waitUntil([&] { return picker.isVisible(); }));
    // Every label fits its card on one line.
    for (const QString& g : picker.groups())
        for (QPushButton* card : picker.cards(g))
            EXPECT_LE(card->fontMetrics().horizontalAdvance(card->text()) + 28, card->width())
                << card->text().toStdString();
    test::saveShot(&picker, "work_plan_type_picker.png");
}

TEST(WorkPlanTypePicker, ACardAnswersItsOwnKindAndClosingAnswersNothing)
{
    // The group is needed because the label 천공기 stands in two of them and answers drilling_rig in
    // one and drilling_machine in the other. The cast gives both returns the same type, which the
    // lambda needs.
    const auto cardOf = [](WorkPlanTypePicker* p, const QString& group, const QString& label) {
        for (QPushButton* c : p->cards(group))
            if (c->text() == label)
                return c;
        return static_cast<QPushButton*>(nullptr);
    };
    const WorkPlanType* rig = pickWith([&](WorkPlanTypePicker* p) { cardOf(p, "양중기", "천공기")->click(); });
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->key, "drilling_rig");
    const WorkPlanType* machine =
        pickWith([&](WorkPlanTypePicker* p) { cardOf(p, "차량계 건설기계", "천공기")->click(); });
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->key, "drilling_machine");
    EXPECT_EQ(pickWith([](WorkPlanTypePicker* p) { p->closeButton()->click(); }), nullptr);
    // reject() is also what Escape calls on a QDialog.
    EXPECT_EQ(pickWith([](WorkPlanTypePicker* p) { p->reject(); }), nullptr);
}
