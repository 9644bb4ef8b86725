// The archive's full rebuild ("기존 서류 일괄 반영") of 200 and of 1,000 documents of eight
// kinds mixed (TBM logs, council and risk-assessment minutes, work permits, daily checks,
// PPE logs, education logs, photo sheets), each in a project of its own, side by side. They
// carry what an office's carry: hazard lines, attendees who signed on the pad, and camera
// photos of 12 MP (two on a TBM log, four on a photo sheet; every second TBM log shows the
// photos of the one before, as a copied log does). The photos are stored as the program stores
// them, each with its print copy, so a rebuild decodes the copy, never the camera file:
// - the cost stays linear in the number of documents (the larger run at most 5.5 times the
//   smaller, in CPU time);
// - with the faces prepared once per process, the rebuild of 200 documents of their texts alone
//   takes at most half the time of the same with the document faces subset by Qt for each
//   document (`pdf::FontEmbedding::perDocument`, the way before), run beside it.
// Prints documents per second of the process's CPU time (goal: at least 42).
// Run: build/benchmarks/archive/veltaro_archive_rebuild_benchmark
#include "headless_process.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/backend/backend.h"
#include "platform/backend/backend_client.h"
#include "platform/pdf/pdf_prepared_faces.h"
#include "ratio_reporter.h"
#include "services/archive/archive_registry.h"
#include "services/daily/daily_check_service.h"
#include "services/edu/education_log_service.h"
#include "services/heat/ppe_log_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/risk/ra_meeting_service.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "services/workplan/work_permit_service.h"
#include "signed_in_project.h"
#include "support/image_bytes.h"
#include "support/site_ref.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

using namespace veltaro;

namespace {

QString sample(int i, const QString& text) { return QStringLiteral("%1 %2").arg(text).arg(i + 1); }

// A 12 MP camera photo (4000 x 3000), made once: shapes, gradients and a fine grain, so it
// compresses as a real one does (a few MB) rather than as a flat picture.
const QByteArray& cameraPhoto()
{
    static const QByteArray bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        quint32 seed = 12345;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 28) - 8;
                line[x] = qRgb(qBound(0, 90 + x / 40 + grain, 255), qBound(0, 120 + y / 30 + grain, 255),
                               qBound(0, 160 - (x + y) / 60 + grain, 255));
            }
        }
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 60; ++i) {
            painter.setBrush(QColor::fromHsv((i * 37) % 360, 120 + i % 100, 90 + (i * 13) % 150));
            painter.setPen(QPen(Qt::black, 6));
            painter.drawRect((i * 613) % 3600, (i * 419) % 2700, 120 + (i * 71) % 500, 90 + (i * 53) % 400);
        }
        painter.end();
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        return encoded;
    }();
    return bytes;
}

QString signature()
{
    static const QString base64 = QString::fromLatin1(test::strokedPng(Qt::white, QSize(300, 120)).toBase64());
    return base64;
}

void addPhotos(const QString& ownerType, const QString& ownerId, int count)
{
    for (int p = 0; p < count; ++p)
        PhotoSheetService::upload(ownerType, ownerId, QStringLiteral("IMG_%1.jpg").arg(p + 1), cameraPhoto(), p);
}

// The photo rows of `from` again under `to`, sharing the stored objects, as a copied log's are.
void sharePhotos(const QString& ownerType, const QString& from, const QString& to)
{
    QJsonArray rows;
    int order = 0;
    for (const PhotoSheetItem& item : PhotoSheetService::list(ownerType, from))
        rows.append(QJsonObject{{QStringLiteral("owner_type"), ownerType},
                                {QStringLiteral("owner_id"), to},
                                {QStringLiteral("file_url"), item.fileUrl.value_or(QString())},
                                {QStringLiteral("storage_path"), item.storagePath.value_or(QString())},
                                {QStringLiteral("caption"), QString()},
                                {QStringLiteral("sort_order"), order++}});
    Backend::client().from(PhotoSheetService::itemsTable).insert(rows).execute();
}

const QStringList kNames{QStringLiteral("김철수"), QStringLiteral("이영호"), QStringLiteral("박민수"),
                         QStringLiteral("최정훈"), QStringLiteral("정대현"), QStringLiteral("강성민"),
                         QStringLiteral("조현우"), QStringLiteral("윤재석"), QStringLiteral("장동건"),
                         QStringLiteral("임순자"), QStringLiteral("한상철"), QStringLiteral("오세훈")};

QString lastTbmId;

// One document of the i-th kind, with the texts a site office types; with `office`, also the
// lines, signed attendees and photos it carries.
void addDocument(int i, const QString& siteId, bool office)
{
    const QDate date = QDate(2024, 1, 1).addDays(i % 365);
    switch (i % 8) {
    case 0: {
        const TbmLog log =
            TbmService::createLog({.siteId = siteId,
                                   .siteName = QStringLiteral("한빛 신축공사"),
                                   .tbmDate = date,
                                   .workCompany = QStringLiteral("대성건설(주)"),
                                   .workName = sample(i, QStringLiteral("거푸집 설치 및 철근 배근")),
                                   .location = QStringLiteral("지하 2층 기계실"),
                                   .execTime = QStringLiteral("07:30"),
                                   .focusHazard = QStringLiteral("개구부 추락, 자재 낙하, 협착 위험에 유의한다."),
                                   .notice = QStringLiteral("안전모 턱끈 체결, 안전대 걸이 확인 후 작업 시작"),
                                   .leaderName = QStringLiteral("김철수")});
        if (!office)
            break;
        QList<TbmPair> pairs;
        for (int p = 0; p < 4; ++p)
            pairs.append({.cause = sample(p, QStringLiteral("개구부 주변 이동 중 추락 위험 요인")),
                          .measure = QStringLiteral("안전 난간 설치 및 덮개 고정, 안전대 착용 확인"),
                          .sortOrder = p});
        TbmService::replacePairs(log.id, pairs);
        QList<TbmAttendee> attendees;
        for (int a = 0; a < 12; ++a)
            attendees.append(
                {.workType = QStringLiteral("형틀목공"), .name = kNames[a], .signature = signature(), .sortOrder = a});
        TbmService::replaceAttendees(log.id, attendees);
        if ((i / 8) % 2 == 1 && !lastTbmId.isEmpty())
            sharePhotos(PhotoOwnerType::tbm, lastTbmId, log.id);
        else
            addPhotos(PhotoOwnerType::tbm, log.id, 2);
        lastTbmId = log.id;
        break;
    }
    case 1: {
        SafetyCouncilLog log;
        log.siteId = siteId;
        log.meetDate = date;
        log.round = sample(i, QStringLiteral("제"));
        log.writer = QStringLiteral("박영희");
        log.place = QStringLiteral("현장 사무실 회의실");
        log.attendeeCount = QStringLiteral("12명");
        log.meetTime = QStringLiteral("14:00~14:40");
        const SafetyCouncilLog saved = SafetyCouncilService::createLog(log);
        if (!office)
            break;
        QList<SafetyCouncilExtraRow> rows;
        for (int r = 0; r < 3; ++r)
            rows.append({.item = sample(r, QStringLiteral("협의 안건")),
                         .content = QStringLiteral("작업 구간 중첩 시 신호수 배치와 출입 통제를 협의하였다."),
                         .note = QStringLiteral("조치 완료"),
                         .sortOrder = r});
        SafetyCouncilService::replaceExtraRows(saved.id, rows);
        QList<SafetyCouncilAttendee> attendees;
        for (int a = 0; a < 10; ++a)
            attendees.append({.workType = QStringLiteral("대성건설(주)"),
                              .name = kNames[a],
                              .signature = signature(),
                              .sortOrder = a});
        SafetyCouncilService::replaceAttendees(saved.id, attendees);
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
        const RaMeetingLog saved = RaMeetingService::createLog(log);
        if (!office)
            break;
        QList<RaMeetingRow> rows;
        for (int r = 0; r < 6; ++r)
            rows.append({.division = QStringLiteral("거푸집"),
                         .hazard = sample(r, QStringLiteral("동바리 해체 중 붕괴 위험")),
                         .measure = QStringLiteral("해체 순서 준수, 하부 출입 통제"),
                         .owner = kNames[r],
                         .sortOrder = r});
        RaMeetingService::replaceRows(saved.id, rows);
        QList<RaMeetingAttendee> attendees;
        for (int a = 0; a < 8; ++a)
            attendees.append({.workType = QStringLiteral("철근콘크리트"),
                              .name = kNames[a],
                              .signature = signature(),
                              .sortOrder = a});
        RaMeetingService::replaceAttendees(saved.id, attendees);
        break;
    }
    case 6: {
        PhotoSheet sheet;
        sheet.siteId = siteId;
        sheet.title = sample(i, QStringLiteral("점검"));
        sheet.sheetDate = date;
        const QString sheetId = PhotoSheetService::createSheet(sheet).id;
        if (office)
            addPhotos(PhotoOwnerType::independent, sheetId, 4);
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
        log.contents = {QStringLiteral("산업안전 및 사고 예방에 관한 사항"),
                        QStringLiteral("유해·위험 작업환경 관리에 관한 사항")};
        if (office)
            log.instructorSignature = signature();
        EducationLogService::create(log);
        break;
    }
    }
}

// A project holding `documents` documents spread over four sites, the administrator signed in.
class Archive {
public:
    Archive(int documents, bool office)
    {
        project_ = bench::signedInProject(data_.path());
        lastTbmId.clear();
        QStringList sites;
        for (int i = 0; i < 4; ++i)
            sites << test::saveSite(QStringLiteral("현장 %1").arg(i + 1)).id;
        for (int i = 0; i < documents; ++i)
            addDocument(i, sites[i % sites.size()], office);
    }

private:
    QTemporaryDir data_;
    std::shared_ptr<EmbeddedProject> project_;
};

// Documents a second of the process's CPU time, by run, for the goal checked at the end.
constexpr double kDocumentsPerSecondGoal = 42;
std::map<int, double> documentsPerSecond;

void rebuild(benchmark::State& state, int documents, bool office, pdf::FontEmbedding embedding)
{
    const Archive archive(documents, office);
    const pdf::FontEmbedding before = pdf::fontEmbedding();
    pdf::setFontEmbedding(embedding);
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        const BackfillResult result = runRebuild(ArchiveRegistry::rebuildBlocks(), {});
        if (result.ok != documents || result.fail != 0)
            state.SkipWithError("not every document was archived");
    }
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    if (office && seconds > 0)
        documentsPerSecond[documents] = double(documents) * double(state.iterations()) / seconds;
    pdf::setFontEmbedding(before);
    state.counters["documents_per_second"] =
        benchmark::Counter(documents, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Rebuild200(benchmark::State& state) { rebuild(state, 200, true, pdf::FontEmbedding::preparedFaces); }
void BM_Rebuild1000(benchmark::State& state) { rebuild(state, 1000, true, pdf::FontEmbedding::preparedFaces); }
// The faces' figure on the documents' texts alone: photos would hide what fonts cost.
void BM_Rebuild200Texts(benchmark::State& state) { rebuild(state, 200, false, pdf::FontEmbedding::preparedFaces); }
void BM_Rebuild200TextsFontsPerDocument(benchmark::State& state)
{
    rebuild(state, 200, false, pdf::FontEmbedding::perDocument);
}

} // namespace

// The CPU time of the whole process: photos are downloaded on threads of their own.
BENCHMARK(BM_Rebuild200TextsFontsPerDocument)->Unit(benchmark::kSecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Rebuild200Texts)->Unit(benchmark::kSecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Rebuild200)->Unit(benchmark::kSecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Rebuild1000)->Unit(benchmark::kSecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    veltaro::bench::HeadlessProcess headless;
    QGuiApplication app(argc, argv);
    const int ratios = veltaro::bench::runWithRatios(
        argc, argv,
        {{"BM_Rebuild1000", "BM_Rebuild200", 5.5}, {"BM_Rebuild200Texts", "BM_Rebuild200TextsFontsPerDocument", 0.5}});
    bool met = true;
    for (const auto& [documents, rate] : documentsPerSecond) {
        const bool ok = rate >= kDocumentsPerSecondGoal;
        std::printf("%d documents: %.1f documents a second of CPU time (goal >= %.0f) %s\n", documents, rate,
                    kDocumentsPerSecondGoal, ok ? "met" : "MISSED");
        met = met && ok;
    }
    return ratios != 0 || !met ? 1 : 0;
}
