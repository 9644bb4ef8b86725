// The archive's full rebuild ("기존 서류 일괄 반영") of 200 and of 1,000 documents of eight
// kinds mixed (TBM logs, council and risk-assessment minutes, work permits, daily checks,
// PPE logs, education logs, photo sheets), each in a project of its own, side by side:
// - the cost stays linear in the number of documents (the larger run at most 5.5 times the
//   smaller, in CPU time);
// - with the faces prepared once per process, the rebuild takes at most half the time of the
//   same 200 documents with the document faces subset by Qt for each document
//   (`pdf::FontEmbedding::perDocument`, the way before), run beside it.
// Prints documents per second.
// Run: build/benchmarks/archive/veltaro_archive_rebuild_benchmark
#include "platform/pdf/pdf_prepared_faces.h"
#include "ratio_reporter.h"
#include "services/archive/archive_registry.h"
#include "services/core/photo_sheet_service.h"
#include "services/daily/daily_check_service.h"
#include "services/edu/education_log_service.h"
#include "services/heat/ppe_log_service.h"
#include "services/risk/ra_meeting_service.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "services/workplan/work_permit_service.h"
#include "signed_in_project.h"
#include "support/site_ref.h"
#include "headless_process.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

using namespace veltaro;

namespace {

QString sample(int i, const QString& text) { return QStringLiteral("%1 %2").arg(text).arg(i + 1); }

// One document of the i-th kind, with the texts a site office types.
void addDocument(int i, const QString& siteId)
{
    const QDate date = QDate(2024, 1, 1).addDays(i % 365);
    switch (i % 8) {
    case 0:
        TbmService::createLog({.siteId = siteId, .siteName = QStringLiteral("한빛 신축공사"), .tbmDate = date,
                               .workCompany = QStringLiteral("대성건설(주)"),
                               .workName = sample(i, QStringLiteral("거푸집 설치 및 철근 배근")),
                               .location = QStringLiteral("지하 2층 기계실"), .execTime = QStringLiteral("07:30"),
                               .focusHazard = QStringLiteral("개구부 추락, 자재 낙하, 협착 위험에 유의한다."),
                               .notice = QStringLiteral("안전모 턱끈 체결, 안전대 걸이 확인 후 작업 시작"),
                               .leaderName = QStringLiteral("김철수")});
        break;
    case 1: {
        SafetyCouncilLog log;
        log.siteId = siteId;
        log.meetDate = date;
        log.round = sample(i, QStringLiteral("제"));
        log.writer = QStringLiteral("박영희");
        log.place = QStringLiteral("현장 사무실 회의실");
        log.attendeeCount = QStringLiteral("12명");
        log.meetTime = QStringLiteral("14:00~14:40");
        SafetyCouncilService::createLog(log);
        break;
    }
    case 2: {
        WorkPermitLog log;
        log.siteId = siteId;
        log.siteName = QStringLiteral("한빛 신축공사");
        log.permitDate = date;
        log.writeDate = date;
        log.workName = sample(i, QStringLiteral("외부 비계 해체"));
        log.workPeriod = QStringLiteral("09:00~17:00");
        log.workLocation = QStringLiteral("동측 외벽 3층~5층");
        log.workCompany = QStringLiteral("우리비계(주)");
        log.workTypes = {QStringLiteral("고소작업"), QStringLiteral("중량물 취급")};
        WorkPermitService::createLog(log);
        break;
    }
    case 3: {
        DailyCheckLog log;
        log.siteId = siteId;
        log.siteName = QStringLiteral("한빛 신축공사");
        log.checkDate = date;
        log.checkTime = QStringLiteral("08:10");
        log.weather = QStringLiteral("흐림");
        log.remarks = QStringLiteral("가설 통로 난간 보수 필요, 소화기 점검표 갱신");
        log.approverSafetyName = QStringLiteral("정우성");
        log.approverManagerName = QStringLiteral("최민식");
        DailyCheckService::createLog(log);
        break;
    }
    case 4: {
        PpeLog log;
        log.siteId = siteId;
        log.issueDate = date;
        log.workerName = sample(i, QStringLiteral("홍길동"));
        log.workType = QStringLiteral("형틀목공");
        log.company = QStringLiteral("대성건설(주)");
        log.phone = QStringLiteral("010-1234-5678");
        log.address = QStringLiteral("서울특별시 강남구 테헤란로 123");
        log.helmet = true;
        log.shoes = true;
        PpeLogService::create(log);
        break;
    }
    case 5: {
        RaMeetingLog log;
        log.siteId = siteId;
        log.meetDate = date;
        log.workType = QStringLiteral("철근콘크리트공사");
        log.writer = QStringLiteral("강감찬");
        log.place = QStringLiteral("현장 사무실");
        log.attendeeCount = QStringLiteral("8명");
        log.meetTime = QStringLiteral("08:00~08:30");
        log.content = QStringLiteral("거푸집 동바리 해체 순서와 작업 구역 통제 방안을 협의하였다.");
        log.feedback = QStringLiteral("지난 회의 지적 사항: 안전 난간 설치 완료");
        RaMeetingService::createLog(log);
        break;
    }
    case 6: {
        PhotoSheet sheet;
        sheet.siteId = siteId;
        sheet.title = sample(i, QStringLiteral("점검"));
        sheet.sheetDate = date;
        PhotoSheetService::createSheet(sheet);
        break;
    }
    default: {
        EducationLog log;
        log.siteId = siteId;
        log.logDate = date;
        log.eduCategory = QStringLiteral("정기교육");
        log.sessionContent = QStringLiteral("추락 재해 예방, 보호구 착용 요령");
        log.eduHours = QStringLiteral("2시간");
        log.eduPlace = QStringLiteral("현장 교육장");
        log.instructor = QStringLiteral("유관순");
        log.contents = {QStringLiteral("산업안전 및 사고 예방에 관한 사항"), QStringLiteral("유해·위험 작업환경 관리에 관한 사항")};
        EducationLogService::create(log);
        break;
    }
    }
}

// A project holding `documents` documents spread over four sites, the administrator signed in.
class Archive {
public:
    explicit Archive(int documents)
    {
        project_ = bench::signedInProject(data_.path());
        QStringList sites;
        for (int i = 0; i < 4; ++i)
            sites << test::saveSite(QStringLiteral("현장 %1").arg(i + 1)).id;
        for (int i = 0; i < documents; ++i)
            addDocument(i, sites[i % sites.size()]);
    }

private:
    QTemporaryDir data_;
    std::shared_ptr<EmbeddedProject> project_;
};

void rebuild(benchmark::State& state, int documents, pdf::FontEmbedding embedding)
{
    const Archive archive(documents);
    const pdf::FontEmbedding before = pdf::fontEmbedding();
    pdf::setFontEmbedding(embedding);
    for (auto _ : state) {
        const BackfillResult result = runRebuild(ArchiveRegistry::rebuildBlocks(), {});
        if (result.ok != documents || result.fail != 0)
            state.SkipWithError("not every document was archived");
    }
    pdf::setFontEmbedding(before);
    state.counters["documents_per_second"] = benchmark::Counter(documents, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Rebuild200(benchmark::State& state) { rebuild(state, 200, pdf::FontEmbedding::preparedFaces); }
void BM_Rebuild1000(benchmark::State& state) { rebuild(state, 1000, pdf::FontEmbedding::preparedFaces); }
void BM_Rebuild200FontsPerDocument(benchmark::State& state) { rebuild(state, 200, pdf::FontEmbedding::perDocument); }

} // namespace

BENCHMARK(BM_Rebuild200FontsPerDocument)->Unit(benchmark::kSecond);
BENCHMARK(BM_Rebuild200)->Unit(benchmark::kSecond);
BENCHMARK(BM_Rebuild1000)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    veltaro::bench::HeadlessProcess headless;
    QGuiApplication app(argc, argv);
    return veltaro::bench::runWithRatios(argc, argv,
                                         {{"BM_Rebuild1000", "BM_Rebuild200", 5.5},
                                          {"BM_Rebuild200", "BM_Rebuild200FontsPerDocument", 0.5}});
}
