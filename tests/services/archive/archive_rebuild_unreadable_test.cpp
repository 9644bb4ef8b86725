// Beside two documents of each kind, a third whose stored row has a shape the program does
// not write: the rebuild sets it aside, names it and counts it failed, and still archives the
// two beside it; no list of a kind fails whole for one row.
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_types.h"
#include "services/archive/archive_rebuild.h"
#include "services/archive/archive_registry.h"
#include "services/archive/document_archive_service.h"
#include "support/debug_lines.h"
#include "support/sample_pdf.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <functional>

namespace veltaro {
namespace {

// One document kind: its block's label, its table, a row of the n-th document as the program
// stores it, and what a copy of a stored row gets to be odd.
struct KindCase {
    const char* name; // the test's
    const char* label;
    const char* table;
    std::function<QJsonObject(const test::SiteRef& site, int n)> row;
    QJsonObject odd;
    // Whether the odd row is set aside; false for the kinds read whatever the shape (every
    // field has its fallback), where it is archived like the others.
    bool unreadable = true;
};

QString day(int n) { return QStringLiteral("2025-06-%1").arg(n, 2, 10, QLatin1Char('0')); }

// The usual row: the site, one date column and one text column.
std::function<QJsonObject(const test::SiteRef&, int)> dated(const char* dateColumn, const char* textColumn = nullptr)
{
    return [dateColumn, textColumn](const test::SiteRef& site, int n) {
        QJsonObject row{{"site_id", site.id}, {dateColumn, day(n)}};
        if (textColumn)
            row.insert(textColumn, QStringLiteral("문서 %1").arg(n));
        return row;
    };
}

const QJsonObject kNoTextId{{"id", 7}};

const KindCase kKinds[] = {
    {"WorkPlan",
     "작업계획서",
     "work_plan_logs",
     [](const test::SiteRef& site, int n) {
         return QJsonObject{{"site_id", site.id},
                            {"plan_type", "excavator"},
                            {"work_name", "터파기"},
                            {"write_date", day(n) + "T09:00:00.000"}};
     },
     {{"sections", "목차 대신 글"}},
     false},
    {"WorkPermit", "작업허가서", "work_permit_logs", dated("permit_date", "work_name"), kNoTextId},
    {"EducationLog",
     "교육일지",
     "education_logs",
     [](const test::SiteRef& site, int n) {
         return QJsonObject{{"site_id", site.id}, {"log_date", day(n)}, {"edu_category", "정기교육"}};
     },
     {{"contents", "목록 대신 글"}}},
    {"TbmLog", "TBM 일지", "tbm_logs", dated("tbm_date", "work_name"), {{"work_name", 12345}}},
    {"AdHocRiskAssessment", "위험성평가·수시", "ra_susi", dated("assessed_at", "period"), kNoTextId},
    {"RegularRiskAssessment", "위험성평가·정기", "ra_regular", dated("assessed_at"), kNoTextId},
    {"RiskMeeting", "위험성평가 회의록", "ra_meeting_logs", dated("meet_date", "place"), kNoTextId},
    {"SafetyCouncil",
     "안전보건협의체 회의록",
     "safety_council_logs",
     dated("meet_date", "place"),
     {{"statutory", QJsonArray{QJsonObject{{"decision", 3}}}}}},
    {"DailyCheck", "일일안전·순회점검", "daily_check_logs", dated("check_date", "weather"), kNoTextId},
    {"HeatIndexLog", "체감온도 측정일지", "heat_index_logs", dated("log_date", "measurer"), kNoTextId},
    {"SafetyWorkLog",
     "안전업무일지",
     "safety_work_logs",
     [](const test::SiteRef& site, int n) {
         return QJsonObject{{"site_id", site.id}, {"log_date", day(n)}, {"content", QJsonObject{{"weather", "맑음"}}}};
     },
     {{"content", "내용 대신 글"}}},
    {"SafetyHealthCost",
     "산업안전보건관리비",
     "safety_health_costs",
     [](const test::SiteRef& site, int n) {
         return QJsonObject{{"site_id", site.id}, {"year_month", QStringLiteral("2025-%1").arg(n, 2, 10, QChar('0'))}};
     },
     {{"category_amounts", "금액 대신 글"}}},
    {"EnvironmentalCost",
     "환경관리비",
     "environmental_costs",
     [](const test::SiteRef& site, int n) {
         return QJsonObject{{"site_id", site.id}, {"year_month", QStringLiteral("2025-%1").arg(n, 2, 10, QChar('0'))}};
     },
     {{"leaf_amounts", "금액 대신 글"}}},
    {"PhotoSheet", "사진대지", "photo_sheets", dated("sheet_date", "title"), {{"sheet_date", 20250601}}},
    {"PpeLog", "보호구 지급대장", "ppe_logs", dated("issue_date", "worker_name"), kNoTextId},
    {"HazardReport",
     "위험 및 조치확인서",
     "hazards",
     [](const test::SiteRef& site, int n) {
         const QString key = QStringLiteral("%1/reports/%2.pdf").arg(site.id).arg(n);
         test::putObject("documents", key, test::samplePdf(1));
         return QJsonObject{{"site_id", site.id},
                            {"content", QStringLiteral("보고 %1").arg(n)},
                            {"report_pdf_url", test::publicUrl("documents", key)},
                            {"report_uploaded_at", day(n) + "T09:00:00+09:00"}};
     },
     {{"content", 12345}},
     false},
};

class UnreadableBesideEveryKind : public ::testing::TestWithParam<int> {
protected:
    test::SampleSites sample{QDateTime(QDate(2025, 7, 1), QTime(9, 0))};
    test::DebugLines lines;

    ~UnreadableBesideEveryKind() override { sample.backend.intercept({}); }

    // The kind's list reads answer what is stored and, after it, a copy of the first row made
    // odd under a new id (the odd value's own id when it has one); answers that id.
    QString answerOddRowBeside(const KindCase& kind)
    {
        const QString oddId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        EmbeddedProject& project = sample.backend.project();
        sample.backend.intercept([&project, kind, oddId](const HttpRequest& r) -> std::optional<HttpResponse> {
            static const QRegularExpression oneRow(QStringLiteral("(^|&)id=eq\\."));
            if (!test::isTableRequest(r, kind.table, "GET") || test::queryOf(r).contains(oneRow))
                return std::nullopt;
            HttpResponse answer = project.send(r);
            QJsonArray rows = QJsonDocument::fromJson(answer.body).array();
            if (answer.status != 200 || rows.isEmpty())
                return answer;
            QJsonObject odd = rows.first().toObject();
            odd.insert("id", oddId);
            for (auto it = kind.odd.begin(); it != kind.odd.end(); ++it)
                odd.insert(it.key(), it.value());
            rows.append(odd);
            answer.body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
            return answer;
        });
        return kind.odd.value("id").isUndefined() ? oddId : QString();
    }
};

TEST_P(UnreadableBesideEveryKind, IsNamedAndCountedWhileTheOthersAreArchived)
{
    const KindCase& kind = kKinds[GetParam()];
    SCOPED_TRACE(kind.label);
    const test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 신축공사"));
    const QString first = test::insertRow(kind.table, kind.row(site, 1));
    const QString second = test::insertRow(kind.table, kind.row(site, 2));
    const QString oddId = answerOddRowBeside(kind);

    const BackfillResult result = DocumentArchiveService::backfillAll({});

    for (const QString& id : {first, second})
        EXPECT_FALSE(test::archivedRow(id).isEmpty()) << "the good ones are archived";
    if (!kind.unreadable) {
        EXPECT_EQ(result, (BackfillResult{.fail = 0, .ok = 3})) << "read as best it can, and archived";
        return;
    }
    EXPECT_EQ(result, (BackfillResult{.fail = 1, .ok = 2}));
    ASSERT_EQ(result.failures.size(), 1);
    const RebuildFailure& failure = result.failures.first();
    EXPECT_EQ(failure.label, QString::fromUtf8(kind.label));
    EXPECT_EQ(failure.recordId, oddId);
    EXPECT_FALSE(failure.wholeList);
    EXPECT_EQ(failure.reason, QStringLiteral("저장된 값의 형식이 올바르지 않아 읽을 수 없습니다"));
    EXPECT_TRUE(lines.contains(failure.line())) << failure.line().toStdString();
    if (!oddId.isEmpty())
        EXPECT_TRUE(test::archivedRow(oddId).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableBesideEveryKind, ::testing::Range(0, int(std::size(kKinds))),
                         [](const ::testing::TestParamInfo<int>& info) { return kKinds[info.param].name; });

// A kind added to the rebuild joins the table above.
TEST(UnreadableBesideEveryKindTable, HoldsEveryRebuildBlock)
{
    QSet<QString> blocks;
    for (const RebuildBlock& block : ArchiveRegistry::rebuildBlocks())
        blocks.insert(block.label);
    QSet<QString> cases;
    for (const KindCase& kind : kKinds)
        cases.insert(QString::fromUtf8(kind.label));
    EXPECT_EQ(cases, blocks);
}

// A document owed to the archive is made again from its list too: one it cannot read stays
// owed, one beside it is archived.
TEST(RebuildOneBesideUnreadable, TheUnreadableFailsAndTheOneBesideItIsArchived)
{
    test::SampleSites sample;
    const test::SiteRef site = test::SampleSites::addSite(QStringLiteral("가"));
    const QString good = test::insertRow(
        "safety_work_logs", {{"site_id", site.id}, {"log_date", "2025-06-02"}, {"content", QJsonObject{}}});
    const QString odd = test::insertRow(
        "safety_work_logs", {{"site_id", site.id}, {"log_date", "2025-06-03"}, {"content", "내용 대신 글"}});

    EXPECT_EQ(rebuildOne(ArchiveRegistry::rebuildBlocks(), "안전업무일지", odd), StoredRebuild::failed);
    EXPECT_EQ(rebuildOne(ArchiveRegistry::rebuildBlocks(), "안전업무일지", good), StoredRebuild::archived);
    EXPECT_FALSE(test::archivedRow(good).isEmpty());
}

// The engine names what it cannot do: a list that fails whole, the sites it cannot read, a job
// that throws, and a document it refuses without a throw.
TEST(RebuildFailures, EveryFailureCountedIsNamed)
{
    test::SampleSites sample;
    const test::SiteRef site = test::SampleSites::addSite(QStringLiteral("가"));
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "sites"); });
    const QList<RebuildBlock> blocks{
        {1, QStringLiteral("하나"),
         [](const RebuildRun&, QList<RebuildJob>& jobs) {
             jobs << RebuildJob{"a1", " ym=2024-07", [](RebuildRun&) { throw std::runtime_error("빌드 실패"); }}
                  << RebuildJob{"a2", {}, [](RebuildRun& run) { run.fail(QStringLiteral("종류 없음"), "plan_type"); }}
                  << RebuildJob{"a3", {}, [](RebuildRun& run) { run.put("%PDF-1", {}); }};
         }},
        {2, QStringLiteral("둘"), [](const RebuildRun&, QList<RebuildJob>&) { throw std::runtime_error("목록 실패"); }},
    };

    const BackfillResult result = runRebuild(blocks, {});
    sample.backend.refuseWhen({});

    QStringList named;
    for (const RebuildFailure& failure : result.failures)
        named << failure.line();
    EXPECT_EQ(result.fail, result.failures.size());
    EXPECT_EQ(named, (QStringList{
                         QStringLiteral("보관허브 반영 블록 실패 [현장 목록]: 테스트가 거부한 요청"),
                         QStringLiteral("보관허브 반영 블록 실패 [둘]: 목록 실패"),
                         QStringLiteral("보관허브 반영실패 [하나] id=a1 ym=2024-07 : 빌드 실패"),
                         QStringLiteral("보관허브 반영실패 [하나] id=a2 : 종류 없음 (plan_type)"),
                         QStringLiteral("보관허브 반영실패 [하나] id=a3 : 현장이 지정되지 않은 서류입니다"),
                     }));
}

} // namespace
} // namespace veltaro
