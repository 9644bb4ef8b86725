#include "screen_gallery.h"

#include "constants/workplan/work_plan_type.h"
#include "desktop/app_window.h"
#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/desktop_shell.h"
#include "desktop/form_page_shell.h"
#include "desktop/live_shell_session.h"
#include "desktop/screens/archive/archive_duplicate_dialog.h"
#include "desktop/screens/archive/notice_editor.h"
#include "desktop/screens/archive/notice_screen.h"
#include "desktop/screens/archive/site_file_detail_screen.h"
#include "desktop/screens/archive/site_file_screen.h"
#include "desktop/screens/archive/site_file_write_screen.h"
#include "desktop/screens/photosheet/photo_sheet_tab.h"
#include "desktop/screens/risk/ra_initial_tab.h"
#include "desktop/screens/risk/ra_library_pick_dialog.h"
#include "desktop/screens/risk/ra_library_tab.h"
#include "desktop/screens/risk/ra_meeting_tab.h"
#include "desktop/screens/risk/ra_meeting_write.h"
#include "desktop/screens/risk/ra_regular_tab.h"
#include "desktop/screens/risk/ra_susi_tab.h"
#include "desktop/screens/risk/ra_susi_write.h"
#include "desktop/screens/risk/ra_work_type_list_dialog.h"
#include "desktop/screens/risk/risk_assessment_screen.h"
#include "desktop/screens/sites/worker_profile_dialogs.h"
#include "desktop/screens/sites/worker_profile_tab_screen.h"
#include "desktop/screens/tbm/ra_tbm_tab.h"
#include "desktop/screens/tbm/safety_council_tab.h"
#include "desktop/widgets/kit/doc_copy_dialog.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/output_section_dialog.h"
#include "desktop/widgets/kit/qr_view.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "desktop/widgets/kit/side_sheet.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "desktop/widgets/kit/sign_slot.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "desktop/widgets/sites/site_approval_settings_dialog.h"
#include "desktop/widgets/sites/site_attendance_panel.h"
#include "desktop/widgets/sites/site_equipment_panel.h"
#include "desktop/widgets/sites/tbm_worker_pick_dialog.h"
#include "desktop/widgets/sites/worker_profile_picker.h"
#include "models/accounts/profile.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "models/sites/site.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_client.h"
#include "services/accounts/auth_service.h"
#include "services/archive/notice_service.h"
#include "services/archive/site_file_service.h"
#include "services/home/home_memo_service.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/risk/ra_meeting_service.h"
#include "services/risk/ra_templates.h"
#include "services/risk/risk_assessment_service.h"
#include "services/sites/site_approval_settings_service.h"
#include "services/sites/site_attendance_defaults_service.h"
#include "services/sites/site_equipment_service.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_scope.h"
#include "services/sites/site_service.h"
#include "services/sites/tbm_worker_service.h"
#include "services/sites/worker_profile_service.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "theme/app_style_sheet.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/date_picker.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace veltaro {

namespace {

constexpr const char* kPassword = "gallery-password-1";

void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Something still loads while a busy bar or spinner shows.
bool busy(QWidget* root)
{
    for (QProgressBar* bar : root->findChildren<QProgressBar*>())
        if (bar->isVisible() && bar->maximum() == 0)
            return true;
    for (BusySpinner* spinner : root->findChildren<BusySpinner*>())
        if (spinner->isVisible())
            return true;
    return false;
}

// Waits for `ready` (and for no busy bar under `root`), then lets late images and
// animations end, so that two runs give the same picture.
void waitFor(QWidget* root, const std::function<bool()>& ready = {}, int maxMs = 8000)
{
    QDeadlineTimer deadline(maxMs);
    while (!deadline.hasExpired() && ((ready && !ready()) || busy(root)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle(500);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

QByteArray png(QSize size, const QColor& fill, const QColor& mark)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(fill);
    QPainter painter(&image);
    painter.setPen(QPen(mark, 6));
    painter.drawLine(QPoint(size.width() / 6, size.height() * 5 / 6), QPoint(size.width() * 5 / 6, size.height() / 6));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray signaturePng()
{
    QImage image(457, 217, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawPolyline(QPolygon({{60, 150}, {140, 60}, {220, 150}, {320, 80}, {400, 120}}));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The embedded project with sample data, made the process-wide backend.
class SampleProject {
public:
    SampleProject()
    {
        EmbeddedOptions options;
        options.passwordCost = embedded::PasswordCost::Minimal;
        project_ = EmbeddedProject::open(dir_.filePath(QStringLiteral("data")), options);
        origin_ = QUrl(QString::fromLatin1(EmbeddedProject::kOrigin));
        HttpClient::registerLocalOrigin(origin_, project_);
        Backend::initialize(std::make_shared<BackendClient>(origin_, QString::fromLatin1(project_->anonKey()),
                                                            HttpClient::transport(),
                                                            dir_.filePath(QStringLiteral("session.json"))));
        project_->createAccount(QStringLiteral("admin@veltaro.example"), QStringLiteral("김관리"),
                                QStringLiteral("admin"), QString(), QString::fromLatin1(kPassword));
        signIn(QStringLiteral("admin@veltaro.example"));
        seed();
    }
    ~SampleProject()
    {
        AuthService::setCurrentProfileForTesting(std::nullopt);
        Backend::initialize(nullptr);
        HttpClient::unregisterLocalOrigin(origin_);
    }

    void signIn(const QString& email)
    {
        AuthService::signIn(email, QString::fromLatin1(kPassword));
        SiteScope::resetForTesting();
    }

    // A site manager of the main site.
    void signInAsManager()
    {
        if (!managerMade_) {
            project_->createAccount(QStringLiteral("manager@veltaro.example"), QStringLiteral("박현장"),
                                    QStringLiteral("site_manager"), main.id, QString::fromLatin1(kPassword));
            managerMade_ = true;
        }
        signIn(QStringLiteral("manager@veltaro.example"));
    }

    Site main;
    PhotoSheet sheet;
    RaSusi susi;
    RaMeetingLog meeting;
    QByteArray samplePdf;

private:
    void seed()
    {
        SiteService::save({.name = QStringLiteral("세종 공동주택 A-3블록"),
                           .address = std::optional<QString>(QStringLiteral("세종특별자치시 나성동 123")),
                           .isActive = std::optional<bool>(false),
                           .constructionStart = std::optional<QDate>(QDate(2025, 9, 1))});
        SiteService::save({.name = QStringLiteral("부산 항만 배후단지 조성공사")});
        // Fixed id and token: the registration QR code is the same picture in every run.
        Backend::client()
            .from(QStringLiteral("sites"))
            .insert(QJsonObject{
                {QStringLiteral("id"), QStringLiteral("5e0f0d1c-0000-4000-8000-000000000001")},
                {QStringLiteral("name"), QStringLiteral("판교 물류센터 신축공사")},
                {QStringLiteral("address"), QStringLiteral("경기도 성남시 분당구 판교로 100")},
                {QStringLiteral("construction_start"), QStringLiteral("2025-01-06")},
                {QStringLiteral("construction_end"), QStringLiteral("2026-06-30")},
                {QStringLiteral("daily_work_hours"), 8},
                {QStringLiteral("qr_token"), QStringLiteral("0123456789abcdef0123456789abcdef")},
            })
            .execute();
        main = *SiteService::getById(QStringLiteral("5e0f0d1c-0000-4000-8000-000000000001"));

        sheet = PhotoSheetService::createSheet({.siteId = main.id,
                                                .siteName = main.name,
                                                .title = QStringLiteral("6월 구조물 점검"),
                                                .sheetDate = QDate(2025, 6, 3)});
        const PhotoSheetItem first =
            PhotoSheetService::upload(PhotoOwnerType::independent, sheet.id, QStringLiteral("기초.png"),
                                      png({640, 480}, QColor(0xD9, 0x48, 0x1E), Qt::white), 0);
        PhotoSheetService::updateCaption(first.id, QStringLiteral("2025-06-02|기초 타설"));
        PhotoSheetService::upload(PhotoOwnerType::independent, sheet.id, QStringLiteral("철근.png"),
                                  png({480, 640}, QColor(0x2F, 0x6F, 0xD0), Qt::white), 1);
        PhotoSheetService::createSheet(
            {.siteId = main.id, .siteName = main.name, .title = std::nullopt, .sheetDate = QDate(2025, 5, 28)});
        samplePdf = PhotoSheetPdf::buildBytes(sheet);

        SiteApprovalSettings approval;
        approval.siteId = main.id;
        approval.safetyName = QStringLiteral("김안전");
        approval.safetySeal = QString::fromLatin1(png({120, 120}, Qt::white, Qt::red).toBase64());
        approval.managerName = QStringLiteral("이소장");
        SiteApprovalSettingsService::save(approval);

        SiteAttendanceDefaults attendance;
        attendance.siteId = main.id;
        attendance.staffCount = QStringLiteral("4");
        attendance.companies = {{QStringLiteral("가나건설"), QStringLiteral("12")},
                                {QStringLiteral("다라전기"), QStringLiteral("5")}};
        attendance.equipment = {{QStringLiteral("굴착기"), QStringLiteral("2")}};
        SiteAttendanceDefaultsService::save(attendance);

        const WorkPlanType* excavator = WorkPlanType::byKey(QStringLiteral("excavator"));
        QMap<QString, QString> values;
        for (const QString& field : excavator->equipFields())
            values.insert(field, QStringLiteral("값"));
        values[QStringLiteral("장비명(모델명)")] = QStringLiteral("DX140LCR");
        values[QStringLiteral("제조사")] = QStringLiteral("두산");
        SiteEquipmentService::create(main.id, excavator->key, excavator->label, QStringLiteral("1호 굴착기"),
                                     excavator->equipFields(), values);

        for (const auto& [trade, name] : {std::pair{QStringLiteral("철근"), QStringLiteral("김철수")},
                                          std::pair{QStringLiteral("형틀"), QStringLiteral("이영희")},
                                          std::pair{QStringLiteral("전기"), QStringLiteral("박민수")}}) {
            TbmWorker worker;
            worker.siteId = main.id;
            worker.workType = trade;
            worker.name = name;
            TbmWorkerService::add(worker);
        }

        for (const auto& [name, company] : {std::pair{QStringLiteral("김철수"), QStringLiteral("가나건설")},
                                            std::pair{QStringLiteral("최지훈"), QStringLiteral("다라전기")}}) {
            WorkerProfile profile;
            profile.siteId = main.id;
            profile.submitDate = QDate(2025, 6, 2);
            profile.eduCategory = QStringLiteral("hire");
            profile.docNo = 1;
            profile.workerName = name;
            profile.residentNo = QStringLiteral("900101-1234567");
            profile.companyName = company;
            profile.trade = QStringLiteral("철근");
            profile.phone = QStringLiteral("010-1234-5678");
            profile.privacyAgreed = true;
            WorkerProfileService::create(profile);
        }
        seedRisk();
    }

    void seedRisk()
    {
        for (const QString& name : {QStringLiteral("가설"), QStringLiteral("철근콘크리트")})
            RiskAssessmentService::addWorkType(name, main.id);
        const QByteArray form = RaInitialTemplate::buildBytes();
        RiskAssessmentService::importInitial(form, QStringLiteral("최초 위험성평가.xlsx"),
                                             RiskAssessmentService::parseInitialExcel(form, main.id), main.id,
                                             RaInitial::sourceService);
        RiskAssessmentService::importOriginalOnly("hwp", QStringLiteral("회사 원본.hwp"), main.id,
                                                  RaInitial::sourceDirect);
        // The absorbed sheet also fills the library; one entry only, since entries made in the
        // same instant list in no fixed order.

        const RaLineFields line{.repWork = QStringLiteral("가설"),
                                .subWork = QStringLiteral("비계 설치"),
                                .hazard = QStringLiteral("고소작업 중 떨어짐"),
                                .accidentType = QStringLiteral("떨어짐"),
                                .frequency = 2,
                                .severity = 3,
                                .measure = QStringLiteral("안전대 체결"),
                                .owner = QStringLiteral("김반장")};
        susi = RiskAssessmentService::createSusi({.siteId = main.id,
                                                  .siteName = main.name,
                                                  .period = QStringLiteral("2025.06.03 ~ 2025.06.30"),
                                                  .assessedAt = QDate(2025, 6, 3)});
        RaSusiItem susiItem;
        static_cast<RaLineFields&>(susiItem) = line;
        RiskAssessmentService::replaceSusiItems(susi.id, {susiItem});
        const RaRegular regular = RiskAssessmentService::createRegular(
            {.siteId = main.id, .siteName = main.name, .year = 2025, .assessedAt = QDate(2025, 3, 2)});
        RaRegularItem regularItem;
        static_cast<RaLineFields&>(regularItem) = line;
        RiskAssessmentService::replaceRegularItems(regular.id, {regularItem});

        meeting = RaMeetingService::createLog({.siteId = main.id,
                                               .siteName = main.name,
                                               .meetDate = QDate(2025, 6, 3),
                                               .workType = QStringLiteral("철근"),
                                               .place = QStringLiteral("현장 사무실"),
                                               .attendeeCount = QStringLiteral("12"),
                                               .meetTime = QStringLiteral("08:00~08:30")});
        RaMeetingService::replaceRows(meeting.id, {RaMeetingRow{.division = QStringLiteral("철근"),
                                                                .hazard = QStringLiteral("자재 인양 중 낙하"),
                                                                .measure = QStringLiteral("신호수 배치"),
                                                                .owner = QStringLiteral("김반장")}});
        RaMeetingService::createLog({.siteId = main.id,
                                     .siteName = main.name,
                                     .meetDate = QDate(2025, 6, 2),
                                     .place = QStringLiteral("현장 사무실")});
    }

    QTemporaryDir dir_;
    QUrl origin_;
    std::shared_ptr<EmbeddedProject> project_;
    bool managerMade_ = false;
};

// The program's window with the router, signed in as whoever the project has signed in.
class Window {
public:
    Window()
    {
        router_.setShellFactory(DesktopShell::factory(std::make_shared<LiveShellSession>()));
        window_.setCentralWidget(router_.view());
        window_.resize(AppWindow::openingSize);
        window_.show();
    }

    DesktopRouter& router() { return router_; }
    QWidget* widget() { return &window_; }

    void go(const QString& address, const std::function<bool()>& ready = {})
    {
        router_.go(address);
        waitFor(&window_, ready);
    }

    template <typename Screen>
    Screen* page()
    {
        QWidget* current = router_.currentPage();
        if (auto* frame = qobject_cast<FormPageShell*>(current))
            current = frame->child();
        return qobject_cast<Screen*>(current);
    }

private:
    DesktopRouter router_{desktopRoutes(), [] { return AuthService::isLoggedIn(); }};
    AppWindow window_;
};

class Gallery {
public:
    explicit Gallery(QDir out) : out_(std::move(out)) {}

    void save(QWidget* widget, const QString& name)
    {
        waitFor(widget);
        widget->grab().save(out_.filePath(QStringLiteral("screen-%1.png").arg(name)));
    }

    // Runs `open`, which ends up in a modal dialog's own event loop, and pictures that dialog
    // from inside its loop before closing it.
    void saveModal(const QString& name, const std::function<void()>& open)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, name] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll->stop();
            save(dialog, name);
            dialog->reject();
            poll->deleteLater();
        });
        poll->start(20);
        open();
    }

private:
    QDir out_;
};

void routesAsAdministrator(Gallery& gallery, SampleProject& project)
{
    Window window;
    window.go(QStringLiteral("/desktop"));
    gallery.save(window.widget(), QStringLiteral("home-administrator"));
    window.go(QStringLiteral("/desktop/forms"));
    gallery.save(window.widget(), QStringLiteral("forms"));
    window.go(QStringLiteral("/desktop/sites"));
    gallery.save(window.widget(), QStringLiteral("site-list"));
    window.go(QStringLiteral("/desktop/sites/new"));
    gallery.save(window.widget(), QStringLiteral("site-new"));
    window.go(QStringLiteral("/desktop/sites/") + project.main.id);
    gallery.save(window.widget(), QStringLiteral("site-edit"));
    window.go(QStringLiteral("/desktop/approval-settings"));
    gallery.save(window.widget(), QStringLiteral("approval-settings"));
    window.go(QStringLiteral("/desktop/tbm"));
    gallery.save(window.widget(), QStringLiteral("pending"));
    window.go(QStringLiteral("/desktop/workers"));
    gallery.save(window.widget(), QStringLiteral("placeholder"));
    window.go(QStringLiteral("/desktop/nowhere"));
    gallery.save(window.widget(), QStringLiteral("not-found"));

    window.go(QStringLiteral("/desktop/photosheet"));
    gallery.save(window.widget(), QStringLiteral("photo-sheet-list"));
    if (auto* tab = window.page<PhotoSheetTab>()) {
        tab->openEditor(tab->sheets().value(0));
        waitFor(window.widget(), [tab] { return tab->writer() && !tab->writer()->isPreparing(); });
        gallery.save(window.widget(), QStringLiteral("photo-sheet-write"));
        Toast::show(tab->writer(), QStringLiteral("저장 완료"));
        gallery.save(window.widget(), QStringLiteral("toast"));
    }

    window.go(QStringLiteral("/desktop/edu/workers"));
    gallery.save(window.widget(), QStringLiteral("worker-list"));
    if (auto* workers = window.page<WorkerProfileTabScreen>()) {
        if (!workers->profiles().isEmpty()) {
            workers->openEdit(workers->profiles().first());
            gallery.save(window.widget(), QStringLiteral("worker-form"));
            workers->closeForm();
            const WorkerProfile first = workers->profiles().first();
            gallery.saveModal(QStringLiteral("worker-clone"), [&] { workers->openClone(first); });
        }
        workers->openRegQr();
        waitFor(window.widget(), [workers] { return workers->qrDialog() && workers->qrDialog()->isVisible(); });
        if (workers->qrDialog()) {
            gallery.save(workers->qrDialog(), QStringLiteral("worker-registration-qr"));
            workers->qrDialog()->close();
        }
    }
}

// The risk assessment tabs, their editors and dialogs.
void risk(Gallery& gallery, SampleProject& project)
{
    Window window;
    window.go(QStringLiteral("/desktop/risk"));
    if (auto* screen = window.page<RiskAssessmentScreen>()) {
        const QStringList names{QStringLiteral("susi"), QStringLiteral("initial"), QStringLiteral("regular"),
                                QStringLiteral("library"), QStringLiteral("work-type")};
        for (int i = 0; i < names.size(); ++i) {
            screen->showTab(i);
            waitFor(window.widget());
            gallery.save(window.widget(), QStringLiteral("risk-") + names[i]);
        }
        screen->showTab(0);
        waitFor(window.widget());
        if (auto* susi = qobject_cast<RaSusiTab*>(screen->currentTab())) {
            susi->openEditor(susi->records().value(0));
            waitFor(window.widget(), [susi] { return susi->writer() && !susi->writer()->isPreparing(); });
            gallery.save(window.widget(), QStringLiteral("risk-susi-write"));
        }
        screen->showTab(2);
        waitFor(window.widget());
        if (auto* regular = qobject_cast<RaRegularTab*>(screen->currentTab())) {
            regular->openEditor(regular->records().value(0));
            waitFor(window.widget(), [regular] { return regular->writer() && !regular->writer()->isPreparing(); });
            gallery.save(window.widget(), QStringLiteral("risk-regular-write"));
        }
    }

    window.go(QStringLiteral("/desktop/meeting"));
    gallery.save(window.widget(), QStringLiteral("risk-meeting-list"));
    if (auto* meetings = window.page<RaMeetingTab>()) {
        meetings->openEditor(project.meeting);
        waitFor(window.widget(), [meetings] {
            auto* editor = qobject_cast<RaMeetingWrite*>(meetings->editor());
            return editor && !editor->isPreparing();
        });
        gallery.save(window.widget(), QStringLiteral("risk-meeting-write"));
    }

    QWidget page;
    page.setStyleSheet(appStyleSheetRules(StyleScope::risk));
    page.resize(1200, 800);
    page.show();
    auto* pick = new RaLibraryPickDialog(project.main.id, &page);
    pick->show();
    waitFor(pick, [pick] { return !pick->isLoading(); });
    gallery.save(pick, QStringLiteral("risk-library-pick"));
    delete pick;

    QList<DocCopyEntry> copyEntries;
    for (const RaMeetingLog& meeting : RaMeetingService::listLogs(project.main.id))
        copyEntries << RaMeetingWrite::copyEntry(meeting);
    auto* copy = new DocCopyDialog(RaMeetingService::docType, copyEntries, &page);
    copy->show();
    gallery.save(copy, QStringLiteral("risk-meeting-copy"));
    delete copy;

    auto* item = new RaLibraryItemDialog(RiskAssessmentService::listLibrary().value(0), &page);
    item->show();
    gallery.save(item, QStringLiteral("risk-library-item"));
    delete item;

    auto* name =
        new RaNameDialog(QStringLiteral("대표공종 등록"), QStringLiteral("공종명 입력"), QStringLiteral("등록"), &page);
    name->show();
    gallery.save(name, QStringLiteral("risk-name"));
    delete name;

    auto* types =
        new RaWorkTypeListDialog(project.main.id, RiskAssessmentService::listWorkTypes(project.main.id), &page);
    types->show();
    waitFor(types, [types] { return !types->isBusy(); });
    if (!types->ticks().isEmpty())
        types->ticks().first()->setChecked(true); // a tick turns "선택 삭제" red
    gallery.save(types, QStringLiteral("risk-work-type-list"));
    delete types;

    auto* import = new RaImportConfirmDialog(
        {.title = QStringLiteral("최초 위험성평가 흡수"),
         .width = 440,
         .before = {{QStringLiteral("파일: 최초 위험성평가.xlsx")}, {QStringLiteral("정상 1행 · 오류 2행"), true}},
         .errorsHeading = QStringLiteral("오류 행(제외됨)"),
         .paleRedBox = true,
         .errors = {QStringLiteral("3행: 위험요인이 비어 있습니다."), QStringLiteral("4행: 빈도는 1~3입니다.")},
         .after = {{QStringLiteral("정상 행이 DB와 라이브러리에 흡수됩니다.")}},
         .acceptLabel = QStringLiteral("흡수")},
        &page);
    import->show();
    gallery.save(import, QStringLiteral("risk-import-confirm"));
    delete import;

    for (const RaInitial& initial : RiskAssessmentService::listInitial(project.main.id)) {
        if (initial.isOriginal())
            continue;
        auto* preview = new RaInitialPreviewDialog(initial, &page);
        preview->show();
        gallery.save(preview, QStringLiteral("risk-initial-preview"));
        delete preview;
        break;
    }
}

void routesAsSiteManager(Gallery& gallery, SampleProject& project)
{
    project.signInAsManager();
    HomeMemoService::add(HomeMemoService::dailyCategory, QStringLiteral("오후 3시 타워크레인 점검"));
    HomeMemoService::add(HomeMemoService::importantCategory, QStringLiteral("다음 주 안전보건협의체 회의"));
    Window window;
    window.go(QStringLiteral("/desktop"));
    gallery.save(window.widget(), QStringLiteral("home-site-manager"));
    // A site manager's page opens the settings dialog at once.
    gallery.saveModal(QStringLiteral("approval-settings-site-manager"),
                      [&] { window.go(QStringLiteral("/desktop/approval-settings")); });
    gallery.save(window.widget(), QStringLiteral("approval-settings-page-site-manager"));
    project.signIn(QStringLiteral("admin@veltaro.example"));
}

void signIn(Gallery& gallery)
{
    AuthService::signOut();
    Window window;
    window.go(QStringLiteral("/login"));
    gallery.save(window.widget(), QStringLiteral("login"));
}

void dialogs(Gallery& gallery, SampleProject& project)
{
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    // Stands in for the pages of several parts.
    page.setStyleSheet(appStyleSheetRules(StyleScope::all));
    page.resize(1200, 800);
    page.show();

    gallery.saveModal(QStringLiteral("confirm"), [&] {
        ConfirmDialog::ask(&page, QStringLiteral("사진대지 삭제"), QStringLiteral("이 사진대지를 삭제할까요?"));
    });
    gallery.saveModal(QStringLiteral("output-choice"), [&] { DocOutput::ask(&page); });
    gallery.saveModal(QStringLiteral("output-sections"), [&] {
        showOutputSectionDialog(&page, {2},
                                {QStringLiteral("사용내역서"), QStringLiteral("세부내역서"), QStringLiteral("증빙서류"),
                                 QStringLiteral("사진대지")});
    });
    gallery.saveModal(QStringLiteral("date-picker"),
                      [&] { pickDate(&page, QDate(2025, 6, 3), QDate(2000, 1, 1), QDate(2100, 1, 1)); });

    SignPadDialog* pad = showSignPad(&page, QStringLiteral("김철수 서명"), [](std::optional<QByteArray>) {});
    gallery.save(pad, QStringLiteral("sign-pad"));
    pad->reject();

    auto* preview = new PdfPreviewDialog(&page, project.samplePdf, QStringLiteral("6월 3일 사진대지.pdf"),
                                         QStringLiteral("사진대지 미리보기"));
    preview->show();
    waitFor(preview, [preview] { return preview->pagesView()->renderedPageCount() > 0; });
    gallery.save(preview, QStringLiteral("pdf-preview"));
    preview->openFullScreen();
    if (FullscreenPdfViewer* viewer = preview->viewer()) {
        waitFor(viewer, [viewer] { return !viewer->isLoading(); });
        gallery.save(viewer, QStringLiteral("pdf-fullscreen"));
        viewer->close();
    }
    preview->reject();
    delete preview;

    auto* approval = new SiteApprovalSettingsDialog(&page, project.main.id, project.main.name);
    approval->show();
    waitFor(approval, [approval] { return !approval->isLoading(); });
    gallery.save(approval, QStringLiteral("approval-dialog"));
    delete approval;

    auto* roster = new TbmWorkerPickDialog(project.main.id, &page);
    roster->show();
    waitFor(roster, [roster] { return !roster->isLoading(); });
    gallery.save(roster, QStringLiteral("tbm-worker-pick"));
    delete roster;

    WorkerProfilePickerDialog::show(&page, {}, WorkerProfilePickerDialog::nameKey, {project.main.id},
                                    [](std::optional<QList<WorkerProfile>>) {});
    WorkerProfilePickerDialog* picker = nullptr;
    waitFor(&page, [&] { return (picker = page.findChild<WorkerProfilePickerDialog*>()) != nullptr; });
    if (picker) {
        gallery.save(picker, QStringLiteral("worker-picker"));
        picker->reject();
    }

    SideSheet* attendance = showSiteAttendancePanel(&page, {}, project.main.id, project.main.name);
    gallery.save(&page, QStringLiteral("attendance-sheet"));
    attendance->dismiss();
    waitFor(&page, [attendance] { return !attendance->isVisible(); });
    SideSheet* equipment = showSiteEquipmentPanel(&page, project.main.id, project.main.name, {});
    gallery.save(&page, QStringLiteral("equipment-sheet"));
    if (auto* panel = qobject_cast<SiteEquipmentPanel*>(equipment->body())) {
        panel->openAdd();
        panel->chooseKind(WorkPlanType::byKey(QStringLiteral("excavator")));
        gallery.save(&page, QStringLiteral("equipment-form"));
    }
    equipment->dismiss();
    waitFor(&page, [equipment] { return !equipment->isVisible(); });

    // Picking for a work plan: one tile chosen.
    SideSheet* pick = showSiteEquipmentPanel(&page, project.main.id, project.main.name, {.pickMode = true});
    if (auto* panel = qobject_cast<SiteEquipmentPanel*>(pick->body())) {
        waitFor(&page, [panel] { return !panel->isLoading(); });
        if (!panel->entries().isEmpty())
            panel->toggleSelected(panel->entries().first().id);
        gallery.save(&page, QStringLiteral("equipment-pick"));
    }
    pick->dismiss();
}

// The document kit's pieces on a white page, as document screens will compose them.
void kit(Gallery& gallery)
{
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    page.setStyleSheet(appStyleSheetRules(StyleScope::core));
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(DocListKit::topBar({DocListKit::newButton(QStringLiteral("새 회의록"), {})},
                                         new QLabel(QStringLiteral("제1현장"))));
    column->addWidget(DocListKit::monthSearchBar(QDate(2025, 3, 1), {}, {}, QStringLiteral("검색"), {}));
    auto* pad = new QWidget;
    auto* padded = new QVBoxLayout(pad);
    padded->setContentsMargins(16, 0, 16, 0);
    padded->addWidget(DocListKit::selectionBar(
        false, 2, {}, [] {}, [] {}));
    column->addWidget(pad);
    column->addWidget(
        new SubTabBar({QStringLiteral("목록"), QStringLiteral("근로자정보"), QStringLiteral("교육현황")}, 0, {}));
    column->addWidget(new ShcPageNav(1, {},
                                     {QStringLiteral("사용내역서"), QStringLiteral("세부내역서"),
                                      QStringLiteral("증빙서류"), QStringLiteral("사진대지")}));
    column->addWidget(DocListKit::listView(
                          [](int i) {
                              return DocListKit::row(i < 2, QStringLiteral("3월 %1일 안전보건협의체 회의록").arg(i + 1),
                                                     QStringLiteral("2025-03-%1").arg(i + 1, 2, 10, QChar(u'0')), {},
                                                     {}, {}, {}, {});
                          },
                          4),
                      1);
    auto* signRow = new QWidget;
    signRow->setFixedHeight(140);
    auto* qr = new QrView(QStringLiteral("https://worker.veltaro.example?site=s1&t=token"), 120, signRow);
    qr->move(16, 10);
    auto* cell = new QFrame(signRow);
    cell->setGeometry(200, 40, 120, 60);
    cell->setFrameShape(QFrame::Box);
    auto* slot = new SignSlot(cell, signRow);
    SignSlotValues values;
    values.image = signaturePng();
    slot->setValues(values);
    auto* emptyCell = new QFrame(signRow);
    emptyCell->setGeometry(360, 40, 120, 60);
    emptyCell->setFrameShape(QFrame::Box);
    auto* emptySlot = new SignSlot(emptyCell, signRow);
    SignSlotValues empty;
    empty.emptyLabel = QStringLiteral("＋ 직인/서명");
    emptySlot->setValues(empty);
    column->addWidget(signRow);
    page.resize(900, 760);
    page.show();
    waitFor(&page);
    // A tap selects the signed slot: its handles show.
    const QPointF centre = slot->boxRect().center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, slot->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(slot, &event);
    }
    gallery.save(&page, QStringLiteral("document-kit"));
}

PickedFile sampleFile(const QString& name, int size) { return {name, size, QByteArray(size, 'x')}; }

// Notices and the site file library, with their dialogs; seeded here so the pages before
// them picture the same project as ever.
void archivePages(Gallery& gallery, SampleProject& project)
{
    const QString urgent = NoticeService::createNotice(
        QStringLiteral("동절기 콘크리트 양생 관리 철저"),
        QStringLiteral("한파 특보 기간에는 보온 양생을 철저히 하고\n매일 오전 양생 온도를 기록하십시오."),
        NoticeImportance::urgent, true);
    NoticeService::uploadAttachment(urgent, sampleFile(QStringLiteral("양생 관리 기준.pdf"), 120'000));
    NoticeService::uploadAttachment(urgent, sampleFile(QStringLiteral("온도 기록표.xlsx"), 18'000));
    NoticeService::createNotice(QStringLiteral("12월 정기 안전교육 일정 안내"), QStringLiteral("12월 20일 오전 7시"),
                                NoticeImportance::important, false);
    NoticeService::createNotice(QStringLiteral("사무실 이전 안내"), QString(), NoticeImportance::normal, false);

    SiteFileService::addCategory(QStringLiteral("도면"));
    SiteFileService::addCategory(QStringLiteral("공문"));
    const QList<FileCategory> categories = SiteFileService::listCategories();
    const std::optional<QString> firstCategory =
        categories.isEmpty() ? std::nullopt : std::optional(categories.first().id);
    const QString post =
        SiteFileService::createPost(project.main.id, firstCategory, QStringLiteral("지하 2층 구조 도면"),
                                    QStringLiteral("변경된 기둥 배근 상세를 반영한 도면입니다."));
    const FileAttachment drawing =
        SiteFileService::uploadAttachment(post, sampleFile(QStringLiteral("B2 구조도.pdf"), 2'400'000));
    SiteFileService::uploadAttachment(post, sampleFile(QStringLiteral("배근 상세.dwg"), 640'000));
    const QString bare =
        SiteFileService::createPost(project.main.id, std::nullopt, QStringLiteral("현장 연락망"), std::nullopt);

    Window window;
    window.go(QStringLiteral("/desktop/notices"));
    gallery.save(window.widget(), QStringLiteral("notice-list"));
    if (auto* notices = window.page<NoticeScreen>(); notices && !notices->notices().isEmpty()) {
        const Notice first = notices->notices().first();
        notices->select(first);
        waitFor(window.widget(), [notices] { return !notices->isLoadingAttachments(); });
        if (!notices->attachments().isEmpty())
            notices->setTicked(notices->attachments().first().id, true);
        gallery.save(window.widget(), QStringLiteral("notice-preview"));
        notices->select(notices->notices().last());
        waitFor(window.widget(), [notices] { return !notices->isLoadingAttachments(); });
        gallery.save(window.widget(), QStringLiteral("notice-preview-empty"));
        notices->startCreate();
        if (NoticeEditor* editor = notices->editor())
            editor->addFiles({sampleFile(QStringLiteral("공지 첨부.hwp"), 30'000)});
        gallery.save(window.widget(), QStringLiteral("notice-new"));
        notices->startEdit(first);
        NoticeEditor* editor = notices->editor();
        waitFor(window.widget(), [editor] { return !editor || !editor->isLoadingAttachments(); });
        if (editor) {
            const QList<NoticeAttachment> stored = NoticeService::listAttachments(first.id);
            if (!stored.isEmpty())
                editor->toggleRemoval(stored.first().id);
        }
        gallery.save(window.widget(), QStringLiteral("notice-edit"));
        notices->cancelEdit();
    }

    window.go(QStringLiteral("/desktop/files"));
    gallery.save(window.widget(), QStringLiteral("site-file-list"));
    if (auto* files = window.page<SiteFileScreen>()) {
        files->selectCategory(firstCategory);
        waitFor(window.widget(), [files] { return !files->isLoading(); });
        gallery.save(window.widget(), QStringLiteral("site-file-list-category"));
        gallery.saveModal(QStringLiteral("site-file-add-category"), [files] { files->addCategory(); });
    }
    window.go(QStringLiteral("/desktop/files/") + post);
    if (auto* detail = window.page<SiteFileDetailScreen>()) {
        detail->setTicked(drawing.id, true);
        gallery.save(window.widget(), QStringLiteral("site-file-detail"));
    }
    window.go(QStringLiteral("/desktop/files/") + bare);
    gallery.save(window.widget(), QStringLiteral("site-file-detail-bare"));
    window.go(QStringLiteral("/desktop/files/new"));
    gallery.save(window.widget(), QStringLiteral("site-file-new"));
    window.go(QStringLiteral("/desktop/files/") + post + QStringLiteral("/edit"));
    if (auto* writer = window.page<SiteFileWriteScreen>())
        writer->addPicked({sampleFile(QStringLiteral("추가 도면.png"), 90'000)});
    gallery.save(window.widget(), QStringLiteral("site-file-edit"));

    project.signInAsManager();
    {
        Window managerWindow;
        managerWindow.go(QStringLiteral("/desktop/files/new"));
        gallery.save(managerWindow.widget(), QStringLiteral("site-file-new-site-manager"));
    }
    project.signIn(QStringLiteral("admin@veltaro.example"));

    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    page.setStyleSheet(appStyleSheetRules(StyleScope::archive));
    page.resize(1200, 800);
    page.show();
    gallery.saveModal(QStringLiteral("archive-duplicate"),
                      [&] { ArchiveDuplicateDialog::ask(&page, QStringLiteral("6월 3일 사진대지.pdf")); });
}

// The month lists of meetings and council minutes with a tick and their bulk-delete
// question, and the TBM list.
void documentLists(Gallery& gallery, SampleProject& project)
{
    for (const auto& [day, company] :
         {std::pair{3, QStringLiteral("가나건설")}, std::pair{2, QStringLiteral("다라전기")}})
        TbmService::createLog({.siteId = project.main.id,
                               .siteName = project.main.name,
                               .tbmDate = QDate(2025, 6, day),
                               .workCompany = company,
                               .workName = QStringLiteral("기초 타설"),
                               .location = QStringLiteral("A동")});
    for (const auto& [day, round] : {std::pair{3, QStringLiteral("제 7 차")}, std::pair{1, QStringLiteral("제 6 차")}})
        SafetyCouncilService::createLog({.siteId = project.main.id,
                                         .siteName = project.main.name,
                                         .meetDate = QDate(2025, 6, day),
                                         .round = round,
                                         .place = QStringLiteral("현장 사무실"),
                                         .attendeeCount = QStringLiteral("12"),
                                         .meetTime = QStringLiteral("14:00~14:40")});
    Window window;
    window.go(QStringLiteral("/desktop/tbm"));
    gallery.save(window.widget(), QStringLiteral("list-tbm"));

    window.go(QStringLiteral("/desktop/council"));
    if (auto* council = window.page<SafetyCouncilTab>()) {
        waitFor(window.widget(), [council] { return !council->isLoading(); });
        council->setTicked(council->records().value(0).id, true);
        gallery.save(window.widget(), QStringLiteral("list-council"));
        gallery.saveModal(QStringLiteral("list-council-bulk-delete"), [council] { council->deleteTicked(); });
    }

    window.go(QStringLiteral("/desktop/meeting"));
    if (auto* meetings = window.page<RaMeetingTab>()) {
        waitFor(window.widget(), [meetings] { return !meetings->isLoading(); });
        meetings->setTicked(meetings->records().value(0).id, true);
        gallery.save(window.widget(), QStringLiteral("list-meeting"));
        gallery.saveModal(QStringLiteral("list-meeting-bulk-delete"), [meetings] { meetings->deleteTicked(); });
    }
}

} // namespace

void renderScreenGallery(const QDir& out)
{
    Clock::setInstance(std::make_shared<FixedClock>(QDateTime(QDate(2025, 6, 3), QTime(10, 0))));
    QApplication::setCursorFlashTime(0); // a caret that never blinks pictures the same
    setDatePicker({});
    Gallery gallery(out);
    {
        SampleProject project;
        routesAsAdministrator(gallery, project);
        risk(gallery, project);
        documentLists(gallery, project);
        routesAsSiteManager(gallery, project);
        dialogs(gallery, project);
        kit(gallery);
        archivePages(gallery, project);
        signIn(gallery);
    }
    Clock::setInstance(nullptr);
}

} // namespace veltaro
