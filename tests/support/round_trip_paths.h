#pragma once

// The program's own paths whose round trips are counted (the screen test and the round-trip
// benchmark): a site with three documents of several kinds, so that a request per row
// shows in a count, and a photo sheet of four photos, grown to twenty for its own paths.
#include "desktop/desktop_router.h"
#include "desktop/screens/heat/heat_index_list_screen.h"
#include "desktop/screens/home/desktop_home_screen.h"
#include "desktop/screens/home/site_manager_home.h"
#include "desktop/screens/photosheet/photo_sheet_write.h"
#include "desktop/screens/tbm/ra_tbm_tab.h"
#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/widgets/kit/doc_list_base.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/speech/tbm_tts.h"
#include "services/cost/cost_statement_services.h"
#include "services/edu/education_log_service.h"
#include "services/heat/heat_index_service.h"
#include "services/home/home_memo_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/tbm/tbm_service.h"
#include "services/workplan/work_permit_service.h"
#include "services/workplan/work_plan_service.h"
#include "support/image_bytes.h"
#include "support/site_ref.h"
#include "support/wait.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <ostream>

namespace veltaro::test {

// The TBM editor speaks names; these paths hear nothing.
struct QuietSpeech final : SpeechEngine {
    bool setLocale(const QLocale&) override { return true; }
    bool setRate(double) override { return true; }
    bool setPitch(double) override { return true; }
    void stop() override {}
    void say(const QString&) override {}
};

struct RoundTripSite {
    SiteRef site;
    QList<TbmLog> tbmLogs; // the first with two photos
    PhotoSheet photoSheet; // four photos
};

// Seeds as the signed-in administrator.
inline RoundTripSite seedRoundTripSite()
{
    RoundTripSite seeded;
    seeded.site = saveSite(QStringLiteral("한빛 신축공사"));
    const QString siteId = seeded.site.id;
    for (int day = 1; day <= 3; ++day) {
        const QDate date(2025, 7, day);
        seeded.tbmLogs << TbmService::createLog({.siteId = siteId,
                                                 .siteName = seeded.site.name,
                                                 .tbmDate = date,
                                                 .workName = QStringLiteral("거푸집 설치 %1").arg(day)});
        HeatIndexLog heat;
        heat.siteId = siteId;
        heat.logDate = date;
        HeatIndexService::createLog(heat);
        EducationLog edu;
        edu.siteId = siteId;
        edu.logDate = date;
        EducationLogService::create(edu);
    }
    for (int i = 0; i < 2; ++i)
        PhotoSheetService::upload(PhotoOwnerType::tbm, seeded.tbmLogs.first().id, QStringLiteral("t%1.jpg").arg(i),
                                  imageBytes(QSize(640, 480), i ? Qt::yellow : Qt::cyan, QImage::Format_RGB32, "JPG"),
                                  i);
    PhotoSheet sheet;
    sheet.siteId = siteId;
    sheet.title = QStringLiteral("사진 4장");
    seeded.photoSheet = PhotoSheetService::createSheet(sheet);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::gray};
    for (int i = 0; i < 4; ++i)
        PhotoSheetService::upload(PhotoOwnerType::independent, seeded.photoSheet.id, QStringLiteral("p%1.jpg").arg(i),
                                  imageBytes(QSize(640, 480), colours[i], QImage::Format_RGB32, "JPG"), i);
    return seeded;
}

// The seeded photo sheet grown to `count` photos, each stored with its print copy.
inline void growPhotoSheet(const PhotoSheet& sheet, int count)
{
    for (int i = int(PhotoSheetService::list(PhotoOwnerType::independent, sheet.id).size()); i < count; ++i)
        PhotoSheetService::upload(PhotoOwnerType::independent, sheet.id, QStringLiteral("p%1.jpg").arg(i),
                                  imageBytes(QSize(640, 480), Qt::darkCyan, QImage::Format_RGB32, "JPG"), i);
}

// The photo sheet editor opened on `sheet` in `window`; answers it once every photo shows
// and nothing it started is under way, or null.
inline PhotoSheetWrite* openPhotoSheet(const SiteRef& site, const PhotoSheet& sheet, QWidget* window,
                                       int timeoutMs = hangGuardMs)
{
    auto* editor = new PhotoSheetWrite(
        site, sheet, [] {}, window);
    editor->show();
    const auto shown = [editor] {
        PhotoSheetPanel* panel = editor->panel();
        if (editor->isPreparing() || !panel || panel->isLoading())
            return false;
        for (int i = 0; i < panel->items().size(); ++i)
            if (panel->tile(i)->thumbnail->pixmap().isNull())
                return false;
        return true;
    };
    return waitUntil(shown, timeoutMs) && settle(timeoutMs) ? editor : nullptr;
}

// A caption typed under a photo and its field left, as a person does before pressing "저장".
inline void typeCaptionAndLeave(PhotoSheetPanel& panel, int index, const QString& text)
{
    QLineEdit* field = panel.tile(index)->captionField;
    field->setText(text);
    emit field->editingFinished();
}

struct RoutedScreen {
    const char* name;
    const char* address;
    const char* screen; // the class the route shows
};

// A test parameter prints as its screen's class, never as its bytes (which change from run to run).
inline void PrintTo(const RoutedScreen& screen, std::ostream* out) { *out << screen.screen; }

// Every page a user opens from the sidebar or the forms grid that reads rows.
inline const QList<RoutedScreen>& roundTripScreens()
{
    static const QList<RoutedScreen> screens{
        {"시스템 모니터링", "/desktop/monitoring", "SystemMonitorScreen"},
        {"교육일지", "/desktop/edu", "EducationLogListScreen"},
        {"체감온도 측정일지", "/desktop/heatindex/list", "HeatIndexListScreen"},
        {"TBM 일지", "/desktop/tbm", "RaTbmTab"},
        {"안전업무일지", "/desktop/worklog", "SafetyWorkLogListScreen"},
        {"일일안전점검", "/desktop/dailycheck", "DailyCheckTab"},
        {"위험성평가 회의록", "/desktop/meeting", "RaMeetingTab"},
        {"안전보건협의체 회의록", "/desktop/council", "SafetyCouncilTab"},
        {"보호구 지급대장", "/desktop/ppe", "PpeLedgerTab"},
        {"작업허가서", "/desktop/permit", "WorkPermitTab"},
        {"사진대지", "/desktop/photosheet", "PhotoSheetTab"},
        {"작업계획서", "/desktop/workplan", "WorkPlanPermitTab"},
        {"위험성평가", "/desktop/risk", "RiskAssessmentScreen"},
        {"위험 및 조치확인서", "/desktop/action-reports", "ActionReportScreen"},
        {"산업안전보건관리비", "/desktop/shc", "SafetyHealthCostListScreen"},
        {"환경관리비", "/desktop/env", "EnvCostListScreen"},
        {"교육현황", "/desktop/edu/status", "EducationStatusScreen"},
        {"근로자 정보", "/desktop/edu/workers", "WorkerProfileTabScreen"},
        {"문서 보관함", "/desktop/doc-archive", "DocArchiveScreen"},
        {"서류 달력", "/desktop/calendar", "DocumentCalendarScreen"},
        {"현장 파일", "/desktop/files", "SiteFileScreen"},
        {"현장 관리", "/desktop/sites", "SiteListScreen"},
        {"사용자 관리", "/desktop/users", "UserManagementScreen"},
        {"QR코드", "/desktop/qr", "QrCodeScreen"},
        {"공지사항", "/desktop/notices", "NoticeScreen"},
    };
    return screens;
}

// Signs in through the sign-in page's fields and button; true once home is shown and
// everything it started has ended.
inline bool signInThroughThePage(DesktopRouter& router, const QString& email, const QString& password,
                                 int timeoutMs = hangGuardMs)
{
    QWidget* view = router.view();
    auto* id = view->findChild<QLineEdit*>(QStringLiteral("idField"));
    auto* secret = view->findChild<QLineEdit*>(QStringLiteral("passwordField"));
    auto* button = view->findChild<QPushButton*>(QStringLiteral("signInButton"));
    if (!id || !secret || !button)
        return false;
    id->setText(email);
    secret->setText(password);
    button->click();
    return waitUntil([&] { return router.location() == QStringLiteral("/desktop"); }, timeoutMs) && settle(timeoutMs);
}

// Waits until the page shown has read what it opens with: every document list has its
// rows (its read of the site may answer before the rows are asked for) and nothing started
// is still under way.
inline bool settleScreen(DesktopRouter& router, int timeoutMs = hangGuardMs)
{
    const auto listsLoaded = [&] {
        for (DocListPageBase* list : router.view()->findChildren<DocListPageBase*>())
            if (list->isLoading())
                return false;
        return true;
    };
    return settle(timeoutMs) && waitUntil(listsLoaded, timeoutMs) && settle(timeoutMs);
}

inline RaTbmTab* tbmList(DesktopRouter& router) { return router.view()->findChild<RaTbmTab*>(); }

// Opens a stored TBM log from its list; the editor once it is ready.
inline RaTbmWrite* openTbmEditor(RaTbmTab& list, const TbmLog& log, int timeoutMs = hangGuardMs)
{
    list.openEditor(log);
    RaTbmWrite* editor = nullptr;
    waitUntil(
        [&] {
            editor = list.findChild<RaTbmWrite*>();
            return editor && !editor->isPreparing();
        },
        timeoutMs);
    return editor && !editor->isPreparing() && settle(timeoutMs) ? editor : nullptr;
}

// On the heat-index list an administrator (who sees every site) picks `site` in its site box;
// true once the site's logs and self-check counts are read.
inline bool pickHeatIndexSite(DesktopRouter& router, const SiteRef& site, int timeoutMs = hangGuardMs)
{
    auto* list = router.view()->findChild<HeatIndexListScreen*>();
    QComboBox* box = list ? list->siteBox() : nullptr;
    const int index = box ? box->findData(site.id) : -1;
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    emit box->activated(index);
    return waitUntil([&] { return !list->isLoading(); }, timeoutMs) && settle(timeoutMs)
           && !list->shownLogs().isEmpty();
}

// What the site manager's home shows of `site` on 7 July 2025, stored as the administrator:
// June's cost statements and a plan and a permit under way.
inline void seedSiteManagerHome(const SiteRef& site)
{
    SafetyHealthCost shc;
    shc.siteId = site.id;
    shc.yearMonth = QStringLiteral("2025-06");
    shc.round = QStringLiteral("총괄분");
    shc.appropriatedAmount = 1'000'000;
    SafetyHealthCostService::create(shc);
    EnvironmentalCost env;
    env.siteId = site.id;
    env.yearMonth = QStringLiteral("2025-06");
    env.round = QStringLiteral("총괄분");
    env.appropriatedAmount = 500'000;
    EnvironmentalCostService::create(env);
    WorkPlanLog plan;
    plan.siteId = site.id;
    plan.planType = QStringLiteral("excavator");
    plan.workPeriod = QStringLiteral("2025-07-01 ~ 2025-07-31");
    WorkPlanService::create(plan);
    WorkPermitLog permit;
    permit.siteId = site.id;
    permit.permitDate = QDate(2025, 7, 7);
    permit.workPeriod = QStringLiteral("2025-07-07 ~ 2025-07-08");
    WorkPermitService::createLog(permit);
}

// The memo board of the signed-in site manager: today's, tomorrow's, an older and an
// important memo.
inline void seedSiteManagerMemos()
{
    HomeMemoService::add(HomeMemoService::dailyCategory, QStringLiteral("오전 타설"), QDate(2025, 7, 7));
    HomeMemoService::add(HomeMemoService::dailyCategory, QStringLiteral("자재 반입"), QDate(2025, 7, 8));
    HomeMemoService::add(HomeMemoService::dailyCategory, QStringLiteral("안전교육"), QDate(2025, 6, 30));
    HomeMemoService::add(HomeMemoService::importantCategory, QStringLiteral("크레인 점검"));
}

// True once the home shown has its figures: the administrator's counts, or the site
// manager's boards.
inline bool homePainted(DesktopRouter& router, int timeoutMs = hangGuardMs)
{
    return waitUntil(
        [&] {
            auto* home = router.view()->findChild<DesktopHomeScreen*>();
            if (!home)
                return false;
            if (SiteManagerHome* manager = home->siteManagerHome())
                return !manager->loading();
            return !home->loading();
        },
        timeoutMs);
}

} // namespace veltaro::test
