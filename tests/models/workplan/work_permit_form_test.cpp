/*
 * Checks the work permit form from opening through editing to the records it hands over for
 * storage. opened() builds a form either blank or from a stored log, fillChildren() adds the
 * stored child rows, and the copy and import calls bring in data from other permits or risk items.
 * The record calls then trim texts, turn blanks into unset values and drop empty risk lines. Form
 * fields therefore hold empty text where records hold nothing, and several tests compare the two
 * sides. Managers and approval seats have fixed places, so tests reach them by index.
 */
#include "constants/workplan/work_permit_type.h"
#include "models/risk/ra_line_items.h"
#include "models/workplan/work_permit_form.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace veltaro;

namespace {
// Today is passed into the form, so the results do not depend on the clock.
const QDate kToday(2026, 3, 5);
// The bytes are only compared, never drawn. A lone 0x89 is not valid UTF-8, so handling the image
// as text would damage it and be noticed.
const QByteArray kSeal("\x89PNG seal");

WorkPermitForm blankForm() { return WorkPermitForm::opened("s1", "한빛 현장", std::nullopt, kToday); }

// The defaults, scale 1 and no offset, are the placement that an empty seat is expected to be
// written with.
QJsonObject sealMap(const QByteArray& img, double scale = 1, double dx = 0, double dy = 0)
{
    return SignRecord{img, scale, dx, dy}.toMap();
}

// The measure is optional because a risk item may lack one, which the import tests rely on.
RaSusiItem item(const QString& hazard, std::optional<QString> measure, int frequency = 1, int severity = 1)
{
    RaSusiItem line;
    line.hazard = hazard;
    line.measure = std::move(measure);
    line.frequency = frequency;
    line.severity = severity;
    return line;
}

QStringList hazardsOf(const WorkPermitForm& form)
{
    QStringList hazards;
    for (const PermitRiskRow& r : form.risks)
        hazards << r.hazard;
    return hazards;
}
} // namespace

TEST(WorkPermitFormTest, ANewPermitIsDatedTodayWithTwoManagersTwoBlankRisksAndNineOpenChecks)
{
    const WorkPermitForm form = blankForm();
    EXPECT_EQ(form.permitDate, kToday);
    EXPECT_EQ(form.writeDate, kToday);
    // ASSERT ends the test on a wrong size, so the indexed reads below stay within the list.
    ASSERT_EQ(form.managers.size(), 2);
    EXPECT_EQ(form.managers[0].role, "관리감독자");
    EXPECT_EQ(form.managers[1].role, "작업지휘자");
    EXPECT_EQ(form.risks.size(), 2);
    ASSERT_EQ(form.checks.size(), 9);
    // Not answered is a state of its own, distinct from answered with no.
    EXPECT_FALSE(form.checks[4].done.has_value());
    EXPECT_TRUE(form.riskRecords().isEmpty()) << "blank lines are not stored";

    const QJsonObject signatures = form.signatures();
    EXPECT_EQ(signatures.value("approval").toObject().keys(), (QStringList{"manager", "supervisor", "writer"}));
    EXPECT_EQ(signatures.value("mgr").toObject().keys(), (QStringList{"leader", "supervisor"}));
    // An empty seat is still written, with its default scale and offsets, so both manager keys are
    // there even on a blank permit.
    EXPECT_EQ(signatures.value("mgr").toObject().value("leader").toObject(), sealMap({}));
}

TEST(WorkPermitFormTest, AStoredPermitKeepsTheLastOfEachRoleAndTheNineChecksByExactLabel)
{
    WorkPermitLog log;
    log.id = "p1";
    log.writeDate = QDate(2026, 2, 1);
    log.workName = "배관 용접";
    log.workTypes = {"confined", "hot_work"};
    // The manager entry is text instead of an object; it must open as an empty seat and not make
    // the form fail.
    log.signatures = {{"approval", QJsonObject{{"writer", sealMap(kSeal, 1.5, 3, -2)}, {"manager", "not an object"}}},
                      {"mgr", QJsonObject{{"supervisor", sealMap(kSeal)}}}};
    WorkPermitForm form = WorkPermitForm::opened("s1", "한빛 현장", log, kToday);
    EXPECT_EQ(form.permitDate, kToday) << "an unset date opens as today";
    EXPECT_EQ(form.writeDate, QDate(2026, 2, 1));
    EXPECT_EQ(form.seats[WorkPermitForm::writer], (SignRecord{kSeal, 1.5, 3, -2}));
    EXPECT_FALSE(form.seats[WorkPermitForm::manager].hasImage());
    // The supervisor key under "mgr" belongs to the first manager line, not to the approval seat
    // that shares its name.
    EXPECT_EQ(form.managers[0].seal.img, kSeal);

    const QStringList& labels = WorkPermitType::checkLabels();
    // Duplicates are resolved by taking the last: 나중 replaces 먼저, and the third check turns the
    // earlier no into yes. Roles and labels outside the fixed lists are ignored instead of adding
    // lines.
    form.fillChildren({{.role = "관리감독자", .name = "먼저"},
                       {.role = "반장", .name = "다른 역할"},
                       {.role = "관리감독자", .deptTitle = "안전팀", .name = "나중"}},
                      {},
                      {{.label = labels[2], .done = false},
                       {.label = "목록 밖", .done = true},
                       {.label = labels[2], .done = true, .note = "재확인"}});
    ASSERT_EQ(form.managers.size(), 2);
    EXPECT_EQ(form.managers[0].name, "나중");
    EXPECT_EQ(form.managers[1].name, "");
    // No risks were passed in, and the form still shows its two lines.
    EXPECT_EQ(form.risks.size(), 2);
    const QList<WorkPermitCheck> checks = form.checkRecords();
    ASSERT_EQ(checks.size(), 9);
    EXPECT_EQ(checks[2].done, std::optional(true));
    EXPECT_EQ(checks[2].note, "재확인");
    for (const WorkPermitCheck& c : checks)
        EXPECT_NE(c.label, "목록 밖");

    const QList<WorkPermitManager> managers = form.managerRecords();
    ASSERT_EQ(managers.size(), 2);
    EXPECT_EQ(managers[0].deptTitle, "안전팀");
    EXPECT_EQ(managers[1].role, "작업지휘자");
    // The form shows this unnamed manager as empty text, but the record carries no name; the line
    // itself is kept.
    EXPECT_EQ(managers[1].name, std::nullopt);
}

TEST(WorkPermitFormTest, ReadingTheFormTrimsAndLeavesOutLinesWithoutHazardAndMeasure)
{
    WorkPermitForm form = blankForm();
    form.workName = "  용접  ";
    // A line counts only if it has a hazard or a measure. The first two hold just a level or a
    // residual and are dropped, so four lines give two records.
    form.risks = {
        {.riskLevel = "상"}, {.residual = "하"}, {.measure = " 방지포 "}, {.hazard = "화재", .riskLevel = " "}};
    const QList<WorkPermitRisk> risks = form.riskRecords();
    ASSERT_EQ(risks.size(), 2);
    EXPECT_EQ(risks[0].hazard, std::nullopt);
    EXPECT_EQ(risks[0].measure, "방지포");
    // A level of one space is trimmed to nothing and stored as unset, not as empty text.
    EXPECT_EQ(risks[1].riskLevel, std::nullopt);
    EXPECT_EQ(form.record("p1").workName, "용접");
    EXPECT_EQ(form.record("").id, "");

    form.answer(0, true);
    EXPECT_EQ(form.checks[0].done, std::optional(true));
    // Answering differently replaces the answer directly; clearing takes the same answer twice in
    // a row.
    form.answer(0, false);
    EXPECT_EQ(form.checks[0].done, std::optional(false));
    form.answer(0, false);
    EXPECT_EQ(form.checkRecords()[0].done, std::nullopt) << "the current answer clicked again clears it";
}

TEST(WorkPermitFormTest, AKindTickedAgainMovesLastWhileTheTitleKeepsCatalogueOrder)
{
    WorkPermitForm form = blankForm();
    // The second electric removes it, leaving hot_work and confined; the third adds it again at
    // the end.
    for (const char* key : {"electric", "hot_work", "confined", "electric", "electric"})
        form.toggleKind(key);
    EXPECT_EQ(form.kinds, (QStringList{"hot_work", "confined", "electric"}));
    EXPECT_EQ(form.record("").workTypes, form.kinds);
    QStringList title;
    for (const WorkPermitType& kind : WorkPermitType::chosenInOrder(form.kinds))
        title << kind.key;
    EXPECT_EQ(title, (QStringList{"hot_work", "confined", "electric"}));
}

TEST(WorkPermitFormTest, TheUpdateSendsNoSiteAndOnlyTheDatesThatAreSet)
{
    WorkPermitForm form = blankForm();
    // This log has no dates, while the blank form is dated today in both fields.
    WorkPermitLog undated;
    undated.workName = "이전";
    // Copying takes over unset dates as they are. It does not fall back to today as opened() does,
    // so both dates vanish from the update values.
    form.copyHeader(undated);
    const QJsonObject values = form.updateValues();
    EXPECT_FALSE(values.contains("site_id"));
    EXPECT_FALSE(values.contains("permit_date"));
    EXPECT_FALSE(values.contains("write_date"));
    EXPECT_EQ(values.value("site_name").toString(), "한빛 현장");
    EXPECT_EQ(values.value("work_name").toString(), "이전");
    // The form still knows its site, and its full record has it; leaving it out is a rule of
    // updateValues().
    EXPECT_EQ(form.record("").siteId, "s1");
}

TEST(WorkPermitFormTest, ACopyKeepsSeatsItsSourceLacksAndGivesTwoBlankRisksWithoutAny)
{
    WorkPermitForm form = blankForm();
    // Scale 2 and offsets 5 differ from the defaults and from the source, so each kept or replaced
    // part can be told apart.
    form.seats[WorkPermitForm::writer] = {kSeal, 2, 5, 5};
    form.risks = {{.hazard = "남은 것"}};
    WorkPermitLog source;
    source.permitDate = QDate(2025, 1, 2);
    source.workTypes = {"tunnel"};
    // The writer entry has an empty image, a scale given as text and no offsets.
    source.signatures = {{"approval", QJsonObject{{"writer", QJsonObject{{"img", ""}, {"scale", "0.5"}}},
                                                  {"manager", sealMap("other")}}}};
    form.copyHeader(source);
    // The image and its placement are handled apart: kSeal stays, but the scale becomes 0.5 and
    // the missing offsets go to 0.
    EXPECT_EQ(form.seats[WorkPermitForm::writer], (SignRecord{kSeal, 0.5, 0, 0}))
        << "an empty image keeps the one held";
    EXPECT_EQ(form.seats[WorkPermitForm::manager].img, "other");
    EXPECT_EQ(form.kinds, QStringList{"tunnel"});
    EXPECT_EQ(form.writeDate, std::nullopt);
    form.copyManagers({{.role = "작업지휘자", .name = "박"}}, {});
    // The copied manager lands on the second line because of its role, though it is the first in
    // the list passed in.
    EXPECT_EQ(form.managers[1].name, "박");
    // An empty source replaces the remaining line 남은 것 with two blank ones, so old risks do not
    // mix with the copy.
    form.copyRisks({});
    EXPECT_EQ(hazardsOf(form), (QStringList{"", ""}));

    WorkPermitForm kept = blankForm();
    kept.seats[WorkPermitForm::supervisor] = {kSeal};
    // With no signatures at all in the source, the seats are left alone, while an entry with an
    // empty image still changed the placement above.
    kept.copyHeader(WorkPermitLog{});
    EXPECT_EQ(kept.seats[WorkPermitForm::supervisor].img, kSeal) << "a source without approval keeps the seats";
}

TEST(WorkPermitFormTest, ImportsFillBlankLinesInOrderThenAppend)
{
    // A line can be filled if its hazard and measure are both empty, whatever its residual says.
    // Two free lines and three picks fill both and append c; the hazard-only and measure-only
    // lines stay, so a goes third. The measure-only line shows as "" because just hazards are
    // listed.
    const struct {
        const char* what;
        QList<PermitRiskRow> rows;
        QList<RaSusiItem> picks;
        QStringList hazards;
    } cases[] = {
        {"two blank lines, three picks",
         {{}, {}},
         {item("a", "ma"), item("b", "mb"), item("c", std::nullopt)},
         {"a", "b", "c"}},
        {"a residual-only line is a target", {{.residual = "하"}}, {item("a", "ma")}, {"a"}},
        {"hazard-only and measure-only lines are not",
         {{.hazard = "h"}, {.measure = "m"}},
         {item("a", "ma")},
         {"h", "", "a"}},
        {"one item twice", {}, {item("a", "ma"), item("a", "ma")}, {"a", "a"}},
    };
    for (const auto& c : cases) {
        WorkPermitForm form = blankForm();
        // Replacing the two opening lines lets a case start from exactly its own rows, including
        // none.
        form.risks = c.rows;
        form.importRisks(c.picks);
        EXPECT_EQ(hazardsOf(form), c.hazards) << c.what;
    }

    WorkPermitForm form = blankForm();
    // Level, residual and tick are preset to show which of them an import overwrites: the level
    // changes, the other two stay.
    form.risks = {{.riskLevel = "하", .residual = "중", .ticked = true}};
    form.importRisks({item(" 추락 ", std::nullopt, 2, 3)});
    // Import copies the hazard with its spaces; trimming waits until riskRecords() reads the form.
    EXPECT_EQ(form.risks[0].hazard, " 추락 ") << "as stored";
    EXPECT_EQ(form.risks[0].measure, "");
    // Frequency 2 and severity 3 give 상, which replaces the 하 already on the line.
    EXPECT_EQ(form.risks[0].riskLevel, "상");
    EXPECT_EQ(form.risks[0].residual, "중");
    EXPECT_TRUE(form.risks[0].ticked);
    // Lowering one factor at a time crosses both steps: 2 and 3 give 상, 1 and 3 give 중, 1 and 2
    // give 하.
    const struct {
        int frequency, severity;
        const char* level;
    } grades[] = {{2, 3, "상"}, {1, 3, "중"}, {1, 2, "하"}};
    for (const auto& g : grades) {
        WorkPermitForm graded = blankForm();
        graded.importRisks({item("x", "y", g.frequency, g.severity)});
        EXPECT_EQ(graded.risks[0].riskLevel, QString::fromUtf8(g.level)) << g.frequency << "x" << g.severity;
    }
}
