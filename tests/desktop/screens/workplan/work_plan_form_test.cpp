/*
 * Checks that a plan form and its stored row convert into each other without losing input. Typed
 * texts pass through log() into row columns or the sections JSON, and stored() or takeCopy() turns
 * such a row back into texts. Kinds are compared by address, so WorkPlanType::all() has to hand
 * out the same entries on each call.
 */
#include "desktop/screens/workplan/work_plan_form.h"
#include "models/sites/site.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

const Site kSite{.id = "s1", .name = QStringLiteral("현장A")};
const QDateTime kNow(QDate(2025, 3, 7), QTime(9, 0));

TEST(WorkPlanForm, TheRowCarriesTheKindTheTrimmedOverviewAndTheTypedHeadcount)
{
    const WorkPlanType& kind = WorkPlanType::all().at(1);
    WorkPlanForm form = WorkPlanForm::fresh(kind, kNow);
    form.texts.insert(WorkPlanForm::workName, QStringLiteral("  거푸집 해체 "));
    // The headcount travels inside the sections JSON, so the last check decodes log.sections with
    // the same kind before comparing.
    form.texts.insert(WorkPlanForm::headcount, QStringLiteral("12"));
    const WorkPlanLog log = form.log("p1", kSite);
    EXPECT_EQ(log.id, "p1");
    EXPECT_EQ(log.siteId, "s1");
    EXPECT_EQ(log.siteName, QStringLiteral("현장A"));
    EXPECT_EQ(log.planType, kind.key);
    EXPECT_EQ(log.typeLabel, kind.label);
    EXPECT_EQ(log.writeDate, kNow);
    EXPECT_EQ(log.consultDate, kNow);
    EXPECT_EQ(log.workName, QStringLiteral("거푸집 해체"));
    EXPECT_EQ(log.workPlace, QString()) << "an empty field is stored as empty text";
    EXPECT_EQ(WpSectionsDoc::read(kind, log.sections).headcount, QStringLiteral("12"));
}

TEST(WorkPlanForm, AnotherKindStartsFromItsDefaultsButKeepsTheOverview)
{
    WorkPlanForm form = WorkPlanForm::fresh(WorkPlanType::all().first(), kNow);
    form.texts.insert(WorkPlanForm::workCompany, QStringLiteral("갑건설"));
    form.texts.insert(WorkPlanForm::headcount, QStringLiteral("7"));
    const WorkPlanType& other = WorkPlanType::all().last();
    // The typed 7 has to move from texts into the model of the new kind, which otherwise starts
    // from its own defaults.
    form.changeKind(other);
    EXPECT_EQ(form.kind, &other);
    EXPECT_EQ(form.model.headcount, QStringLiteral("7"));
    EXPECT_EQ(form.log({}, kSite).workCompany, QStringLiteral("갑건설"));
}

TEST(WorkPlanForm, AStoredOrCopiedPlanReadsBackAndAnUnknownKindFallsBack)
{
    // This must not be the first kind: the first is the fallback given to stored(), so a failed
    // lookup would pass as a hit.
    const WorkPlanType& kind = WorkPlanType::all().at(1);
    WorkPlanForm written = WorkPlanForm::fresh(kind, kNow);
    written.texts.insert(WorkPlanForm::workPeriod, QStringLiteral("3/7~3/9"));
    written.texts.insert(WorkPlanForm::headcount, QStringLiteral("4"));
    WorkPlanLog stored = written.log("p1", kSite);

    const WorkPlanForm reread = WorkPlanForm::stored(stored, WorkPlanType::all().first());
    EXPECT_EQ(reread.kind, &kind);
    EXPECT_EQ(reread.texts.value(WorkPlanForm::workPeriod), QStringLiteral("3/7~3/9"));
    EXPECT_EQ(reread.texts.value(WorkPlanForm::headcount), QStringLiteral("4"));
    EXPECT_EQ(reread.log("p1", kSite).sections, stored.sections);

    // 1 April differs from the stored 7 March, so the date check below shows that takeCopy()
    // overwrote it.
    WorkPlanForm copy = WorkPlanForm::fresh(kind, QDateTime(QDate(2025, 4, 1), QTime(8, 0)));
    copy.takeCopy(stored);
    EXPECT_EQ(copy.writeDate, kNow) << "the copy takes the dates too";
    EXPECT_EQ(copy.texts.value(WorkPlanForm::headcount), QStringLiteral("4"));

    // A key that matches no kind must yield the second argument of stored(), not a null kind.
    stored.planType = QStringLiteral("retired-kind");
    EXPECT_EQ(WorkPlanForm::stored(stored, WorkPlanType::all().first()).kind, &WorkPlanType::all().first());
}

} // namespace
} // namespace veltaro
