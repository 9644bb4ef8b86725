// Opening and closing an editor must give back what it took. Each editor is opened as a
// person opens it: the router shows its list (signed in as administrator, with the shell and
// its style parts in place), the row's button opens a stored document with its lines and
// attendees filled in, and the editor's "목록" closes it again. After ten rounds to warm up,
// 30 more may grow the process by at most 1 MB, read from VmRSS after the allocator has
// returned its free pages (returnFreedMemory), so what is counted is memory still held:
// caches keyed by something new at every opening grow here.
// Each editor runs in a process of its own (this program again, with --editor NAME; as many
// at once as there are cores), so what one editor made once is not counted for the next.
// Prints a line per editor and answers non-zero when one keeps more than the goal, fails to
// open, or has no case here.
// Run: build/benchmarks/editors/veltaro_editor_reopen_benchmark [--editor NAME]
#include "constants/workplan/work_plan_type.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "models/risk/ra_line_items.h"
#include "models/risk/risk_assessment.h"
#include "platform/async/async.h"
#include "services/cost/cost_statement_services.h"
#include "services/daily/daily_check_service.h"
#include "services/daily/safety_work_log_service.h"
#include "services/edu/education_log_service.h"
#include "services/heat/heat_index_service.h"
#include "services/heat/ppe_log_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/risk/ra_meeting_service.h"
#include "services/risk/risk_assessment_service.h"
#include "services/sites/worker_profile_service.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "services/workplan/work_permit_service.h"
#include "services/workplan/work_plan_service.h"
#include "support/every_editor.h"
#include "support/image_bytes.h"
#include "support/program_like_process.h"
#include "support/resident_memory.h"
#include "support/routed_program.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace veltaro {
namespace {

using test::withSite;

// Finds out how much resident memory stays with a process after an editor has been opened and
// closed over and over. Without --editor, main goes to measureEvery, which starts this same
// program once for each entry of reopenedEditors and picks the kept kilobytes out of the child's
// output. With --editor it goes to measureOne, which stores one document and hands
// Reopening::openAndClose to residentGrowthKb as the thing to repeat. Parent and child agree
// through the case's name, the kKeptLine prefix and the exit code, so these have to change
// together. The document must be stored before the first opening, as the list needs a row to open.
const QDate kToday(2025, 3, 7);
// Lines and attendees each filled document carries.
constexpr int kLines = 8;
// A row's open button: "편집" on a document row, "수정" on a month list's.
const char* const kOpenRow = "편집|수정";

// One editor to measure: measureOne calls `store` once, and openAndClose uses the other members at
// each opening. The entries of reopenedEditors are filled by position, so the order of the members
// here is the order inside their braces. A new member belongs at the end with a default, as
// subPage has, or the entries must all change.
struct EditorCase {
    // Written without the namespace, which shownEditor puts in front. It must be the exact class
    // name, since caseNamed compares it with the --editor argument and with the names from
    // everyEditor, and unique here, since the first match is answered.
    const char* name;   // the editor's class
    // Compared as a whole string with router.location(), so it must be spelled just as the router
    // reports it; otherwise the list is gone to again at the start and end of each opening.
    const char* list;   // the list's address
    // An entry may hold alternatives parted by '|', of which shownButton accepts any one. Empty
    // where `store` answers an address.
    QStringList clicks; // the buttons pressed from the list to the editor, in order; "tab:"
                        // a tab, pressed when it is not the current one
    // Stores the filled document the list shows. Where the list opens it by going to an
    // address of its own, answers that address, which the router is sent to in place of the
    // clicks.
    std::function<QString(const test::SiteRef& site)> store;
    // A page of the editor's own reached through the router from it ("/detail").
    const char* subPage = nullptr;
};

// `kLines` records made by `make(i)`.
template <typename Line>
QList<Line> lines(const std::function<Line(int i)>& make)
{
    // Line cannot be deduced from a lambda passed as a std::function, so callers name it, as in
    // lines<TbmPair>(...).
    QList<Line> out;
    for (int i = 0; i < kLines; ++i)
        out << make(i);
    return out;
}

// Counts from one where i counts from zero: nth("근로자", 0) gives "근로자 1". The number keeps the
// lines of a document different from one another.
QString nth(const char* text, int i) { return QStringLiteral("%1 %2").arg(QString::fromUtf8(text)).arg(i + 1); }

// Serves each attendee type that has a workType and a name. Its address is passed to lines() as
// the maker, so it has to stay callable with a single int.
template <typename Attendee>
Attendee attendee(int i)
{
    Attendee a;
    a.workType = nth("철근콘크리트", i);
    a.name = nth("근로자", i);
    return a;
}

// Stores one statement with its items and answers its id. The service is chosen at compile time
// from the statement's type: SafetyHealthCost gets its own, and any other type falls to
// EnvironmentalCostService, so a third kind of statement needs a branch of its own. `number` sets
// the field in which the two callers differ, categoryNo or leafNo.
template <typename Statement, typename Item>
QString storeStatement(const test::SiteRef& site, const std::function<void(Item&, int)>& number)
{
    Statement statement = withSite<Statement>(site);
    statement.yearMonth = QStringLiteral("2025-03");
    statement.round = QStringLiteral("총괄분");
    statement.companyName = QStringLiteral("한빛건설");
    statement.projectName = QStringLiteral("한빛 신축공사");
    using Service = std::conditional_t<std::is_same_v<Statement, SafetyHealthCost>, SafetyHealthCostService,
                                       EnvironmentalCostService>;
    // Created before the items, which are stored under the id answered here.
    const QString id = Service::create(statement);
    Service::replaceItems(id, lines<Item>([&](int i) {
                              Item item;
                              item.usedDate = kToday;
                              item.description = nth("안전난간 설치", i);
                              item.unitPrice = 12000;
                              // Starts at 1 so that the first line does not carry a quantity of
                              // zero; the eight lines run from 1 to 8.
                              item.quantity = i + 1;
                              // Called after the shared fields, so the caller's value stands where
                              // both set the same one.
                              number(item, i);
                              return item;
                          }));
    return id;
}

// Used by the write, detail, proof and photo cases alike. The empty answer makes openAndClose
// reach the statement through the row's button and not by an address.
QString storeSafetyHealthCost(const test::SiteRef& site)
{
    // 1 + i % 9 stays within 1 to 9 however large kLines becomes; the eight lines now take 1 to 8,
    // one item to a category.
    storeStatement<SafetyHealthCost, SafetyHealthCostItem>(site,
                                                           [](auto& item, int i) { item.categoryNo = 1 + i % 9; });
    return {};
}

QString storeEnvCost(const test::SiteRef& site)
{
    // Counts from 0, unlike categoryNo: the eight lines take 0 to 7, and from ten lines on the
    // numbers would repeat.
    storeStatement<EnvironmentalCost, EnvCostItem>(site, [](auto& item, int i) { item.leafNo = i % 10; });
    return {};
}

// Works for both RaRegularItem and RaSusiItem, which share these field names. Frequency repeats
// after three lines and severity after four, so the eight lines hold eight different pairs: i = 0
// gives 1 and 1, i = 3 gives 1 and 4, i = 7 gives 2 and 4.
template <typename Item>
Item raLine(int i)
{
    Item item;
    item.repWork = nth("골조공사", i);
    item.subWork = nth("거푸집 설치", i);
    item.hazard = nth("개구부 추락", i);
    item.accidentType = QStringLiteral("추락");
    item.frequency = 1 + i % 3;
    item.severity = 1 + i % 4;
    item.measure = nth("안전난간 설치", i);
    return item;
}

// The cases in the order in which measureEvery starts and prints them. The list is built at the
// first call and kept for the life of the process, which is why caseNamed can answer a pointer
// into it. An editor that everyEditor names but that has no entry here makes the whole run miss
// its goal.
const QList<EditorCase>& reopenedEditors()
{
    static const QList<EditorCase> editors{
        {"RaMeetingWrite",
         "/desktop/meeting",
         {kOpenRow},
         [](const test::SiteRef& site) -> QString {
             RaMeetingLog meeting = withSite<RaMeetingLog>(site);
             meeting.meetDate = kToday;
             meeting.workType = QStringLiteral("골조공사");
             // The answer replaces the local copy because the rows and attendees below are stored
             // under the id it carries. Other cases that store lines follow the same order.
             meeting = RaMeetingService::createLog(meeting);
             RaMeetingService::replaceRows(meeting.id, lines<RaMeetingRow>([](int i) {
                                               RaMeetingRow row;
                                               row.division = nth("구분", i);
                                               row.hazard = nth("개구부 추락", i);
                                               row.measure = nth("안전난간 설치", i);
                                               return row;
                                           }));
             RaMeetingService::replaceAttendees(meeting.id, lines<RaMeetingAttendee>(&attendee<RaMeetingAttendee>));
             return {};
         }},
        {"RaRegularWrite",
         "/desktop/risk",
         {"tab:정기 위험성평가", kOpenRow},
         [](const test::SiteRef& site) -> QString {
             // Regular assessments share /desktop/risk with the RaSusi ones, so this case and the
             // next press a tab before the row's button.
             RaRegular regular = withSite<RaRegular>(site);
             regular.year = 2025;
             regular.assessedAt = kToday;
             regular = RiskAssessmentService::createRegular(regular);
             RiskAssessmentService::replaceRegularItems(regular.id, lines<RaRegularItem>(&raLine<RaRegularItem>));
             return {};
         }},
        {"RaSusiWrite",
         "/desktop/risk",
         {"tab:수시 위험성평가", kOpenRow},
         [](const test::SiteRef& site) -> QString {
             RaSusi susi = withSite<RaSusi>(site);
             susi.assessedAt = kToday;
             susi = RiskAssessmentService::createSusi(susi);
             RiskAssessmentService::replaceSusiItems(susi.id, lines<RaSusiItem>(&raLine<RaSusiItem>));
             return {};
         }},
        {"RaTbmWrite",
         "/desktop/tbm",
         {kOpenRow},
         [](const test::SiteRef& site) -> QString {
             TbmLog tbm = withSite<TbmLog>(site);
             tbm.tbmDate = kToday;
             tbm.workName = QStringLiteral("3층 슬래브 거푸집 설치");
             tbm.location = QStringLiteral("3층");
             tbm = TbmService::createLog(tbm);
             TbmService::replacePairs(tbm.id, lines<TbmPair>([](int i) {
                                          TbmPair pair;
                                          pair.cause = nth("개구부 추락", i);
                                          pair.measure = nth("안전난간 설치", i);
                                          return pair;
                                      }));
             TbmService::replaceAttendees(tbm.id, lines<TbmAttendee>(&attendee<TbmAttendee>));
             return {};
         }},
        {"SafetyCouncilWrite",
         "/desktop/council",
         {kOpenRow},
         [](const test::SiteRef& site) -> QString {
             SafetyCouncilLog council = withSite<SafetyCouncilLog>(site);
             council.meetDate = kToday;
             council.round = QStringLiteral("제 3 차");
             council.place = QStringLiteral("현장 사무실");
             council = SafetyCouncilService::createLog(council);
             SafetyCouncilService::replaceExtraRows(council.id, lines<SafetyCouncilExtraRow>([](int i) {
                                                        SafetyCouncilExtraRow row;
                                                        row.item = nth("안건", i);
                                                        row.content = nth("작업 순서 조정", i);
                                                        return row;
                                                    }));
             SafetyCouncilService::replaceAttendees(council.id,
                                                    lines<SafetyCouncilAttendee>(&attendee<SafetyCouncilAttendee>));
             return {};
         }},
        {"PhotoSheetWrite",
         "/desktop/photosheet",
         {kOpenRow},
         [](const test::SiteRef& site) -> QString {
             PhotoSheet sheet = withSite<PhotoSheet>(site);
             sheet.title = QStringLiteral("3월 안전점검");
             sheet.sheetDate = kToday;
             sheet = PhotoSheetService::createSheet(sheet);
             // The sheet exists by now, as the photos are filed under its id. The index gives both
             // the file name, p0.jpg and p1.jpg, and the last argument of upload.
             for (int i = 0; i < 2; ++i)
                 PhotoSheetService::upload(
                     PhotoOwnerType::independent, sheet.id, QStringLiteral("p%1.jpg").arg(i),
                     test::imageBytes(QSize(640, 480), Qt::darkGreen, QImage::Format_RGB32, "JPG"), i);
             return {};
         }},
        {"WorkPlanWrite",
         "/desktop/workplan",
         {kOpenRow},
         [](const test::SiteRef& site) -> QString {
             WorkPlanLog plan;
             plan.siteId = site.id;
             // Takes whichever plan type comes first, so that no key is repeated here; first()
             // needs the list to hold at least one.
             plan.planType = WorkPlanType::all().first().key;
             plan.writeDate = QDateTime(kToday, QTime(9, 0));
             WorkPlanService::create(plan);
             return {};
         }},
        {"WorkPermitWrite",
         "/desktop/permit",
         {kOpenRow},
         [](const test::SiteRef& site) -> QString {
             WorkPermitLog permit = withSite<WorkPermitLog>(site);
             permit.permitDate = kToday;
             permit = WorkPermitService::createLog(permit);
             WorkPermitService::replaceChecks(permit.id, lines<WorkPermitCheck>([](int i) {
                                                  WorkPermitCheck check;
                                                  check.label = nth("점검 항목", i);
                                                  check.done = i % 2 == 0;
                                                  return check;
                                              }));
             WorkPermitService::replaceManagers(permit.id, lines<WorkPermitManager>([](int i) {
                                                    WorkPermitManager manager;
                                                    manager.role = nth("확인자", i);
                                                    manager.name = nth("관리자", i);
                                                    return manager;
                                                }));
             return {};
         }},
        {"DailyCheckWrite",
         "/desktop/dailycheck",
         {kOpenRow},
         [](const test::SiteRef& site) -> QString {
             DailyCheckLog check = withSite<DailyCheckLog>(site);
             check.checkDate = kToday;
             check = DailyCheckService::createLog(check);
             DailyCheckService::replaceItems(check.id, lines<DailyCheckItem>([](int i) {
                                                 DailyCheckItem item;
                                                 item.category = QStringLiteral("공통");
                                                 item.label = nth("안전모 착용", i);
                                                 item.result = QStringLiteral("양호");
                                                 return item;
                                             }));
             return {};
         }},
        {"SafetyWorkLogWriteScreen",
         "/desktop/worklog",
         {},
         [](const test::SiteRef& site) -> QString {
             // This service takes field names with their values instead of a log object, followed
             // by the day and the site. Of the answer only the id is needed, for the address
             // below.
             const QString id =
                 SafetyWorkLogService::create({{QStringLiteral("work_content"), QStringLiteral("3층 슬래브 타설")}},
                                              kToday, site.id)
                     .id;
             return QStringLiteral("/desktop/worklog/%1/edit").arg(id);
         }},
        {"EducationLogWriteScreen",
         "/desktop/edu",
         {kOpenRow},
         [](const test::SiteRef& site) -> QString {
             EducationLog log = withSite<EducationLog>(site);
             log.logDate = kToday;
             log.eduCategory = QStringLiteral("정기교육");
             log.instructor = QStringLiteral("안전관리자");
             log.sessionContent = QStringLiteral("추락 재해 예방");
             const QString id = EducationLogService::create(log);
             // The attendees of an education log are worker profiles that point back to it through
             // educationLogId, so the log is created first and the profiles one by one after it.
             for (int i = 0; i < kLines; ++i) {
                 WorkerProfile worker;
                 worker.siteId = site.id;
                 worker.submitDate = kToday;
                 worker.workerName = nth("근로자", i);
                 worker.companyName = QStringLiteral("한빛건설");
                 worker.educationLogId = id;
                 WorkerProfileService::create(worker);
             }
             return {};
         }},
        {"HeatIndexEditor",
         "/desktop/heatindex/list",
         {},
         [](const test::SiteRef& site) -> QString {
             HeatIndexLog log = withSite<HeatIndexLog>(site);
             log.logDate = kToday;
             log = HeatIndexService::createLog(log);
             HeatIndexService::upsertMeasurements(log.id, lines<HeatIndexMeasurement>([](int i) {
                                                      HeatIndexMeasurement m;
                                                      m.sortOrder = i;
                                                      // The eight measurements run from "9:00" to "16:00",
                                                      // the hour without a leading zero, while the
                                                      // temperature climbs from 30 to 37.
                                                      m.measuredAt = QStringLiteral("%1:00").arg(9 + i);
                                                      m.location = nth("구역", i);
                                                      m.temperature = 30 + i;
                                                      m.humidity = 60;
                                                      return m;
                                                  }));
             // Names the log by site and day, not by id, so the day must be the one stored in
             // log.logDate; here the address ends in date=2025-03-07.
             return QStringLiteral("/desktop/heatindex?site=%1&date=%2").arg(site.id, kToday.toString(Qt::ISODate));
         }},
        {"PpeLedgerWrite",
         "/desktop/ppe",
         {kOpenRow},
         [](const test::SiteRef& site) -> QString {
             PpeLog log = withSite<PpeLog>(site);
             log.issueDate = kToday;
             log.workerName = QStringLiteral("김철수");
             log.company = QStringLiteral("한빛건설");
             PpeLogService::create(log);
             return {};
         }},
        {"SafetyHealthCostWriteScreen", "/desktop/shc", {kOpenRow}, &storeSafetyHealthCost},
        {"EnvCostWriteScreen", "/desktop/env", {kOpenRow}, &storeEnvCost},
        {"SafetyHealthCostDetailScreen", "/desktop/shc", {kOpenRow}, &storeSafetyHealthCost, "/detail"},
        {"EnvCostDetailScreen", "/desktop/env", {kOpenRow}, &storeEnvCost, "/detail"},
        {"SafetyHealthCostProofScreen", "/desktop/shc", {kOpenRow}, &storeSafetyHealthCost, "/proof"},
        {"EnvCostProofScreen", "/desktop/env", {kOpenRow}, &storeEnvCost, "/proof"},
        {"SafetyHealthCostPhotoScreen", "/desktop/shc", {kOpenRow}, &storeSafetyHealthCost, "/photos"},
    };
    return editors;
}

// A shown button whose text or tooltip is one of `labels` ("a|b").
QAbstractButton* shownButton(QWidget* root, const QString& labels)
{
    // "편집|수정" becomes two names, and a button matches when its whole text or whole tooltip equals
    // either of them.
    const QStringList names = labels.split(QLatin1Char('|'));
    // Answers the first match in the order of findChildren, so where several rows offer the same
    // button one of them is enough. Hidden and disabled buttons are passed over because they may
    // be in the tree without being open to a person's click.
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled()
            && (names.contains(button->text()) || names.contains(button->toolTip())))
            return button;
    // Null may just mean that the page is not ready yet; openAndClose keeps asking through
    // waitUntil.
    return nullptr;
}

// Turns a step that did not happen into an exception, which ends the opening at that point and
// reaches measureOne as the text of its failure.
void require(bool held, const QString& failure)
{
    if (!held)
        throw std::runtime_error(failure.toStdString());
}

// The program with the editors' documents and the way to open and close them.
class Reopening : public test::RoutedProgram {
public:
    // The base class gets the same day that the stored documents are dated with, so both sides
    // take it from one constant.
    Reopening() : RoutedProgram(kToday) {}

    // Opens the case's editor from its list and closes it again with "목록".
    void openAndClose(const EditorCase& c, const QString& address)
    {
        const QString list = QString::fromLatin1(c.list);
        // Normally needed for the first opening only, since each one ends by going back to the
        // list.
        if (router.location() != list)
            router.go(list);
        if (!address.isEmpty()) {
            // Lets the list come up before the router is sent on, so that the opening includes
            // showing the list, as it does in the cases that click.
            test::settle();
            router.go(address);
        }
        // A copy, because the "tab:" mark is cut from it below while the case must stay whole for
        // the next opening.
        for (QString label : c.clicks) {
            const bool tab = label.startsWith(QStringLiteral("tab:"));
            label.remove(QStringLiteral("tab:"));
            QAbstractButton* button = nullptr;
            // The search is made anew at each poll, and the last one leaves its find in `button`.
            // That pointer is used at once, before settle lets the page change beneath it.
            require(test::waitUntil([&] { return (button = shownButton(router.view(), label)) != nullptr; }),
                    QStringLiteral("no \"%1\" at %2").arg(label, router.location()));
            // A current tab carries the role "tabCurrent" and is left alone, so returning to a
            // list whose tab is still chosen does not press it again. Other buttons are pressed
            // whatever their role.
            if (!tab || button->property("role").toString() != QStringLiteral("tabCurrent"))
                button->click();
            test::settle();
        }
        // A sub-page hangs below the statement's own address, so the statement has to be shown and
        // prepared before that address is read.
        if (c.subPage) {
            require(test::waitUntil([&] {
                        DocEditor* usage = shownEditor("CostUsageEditor");
                        return usage && !usage->isPreparing();
                    }),
                    QStringLiteral("the statement did not open at %1").arg(router.location()));
            // Cuts off the query before adding the sub-page: from "/desktop/shc/7?x=1" the router
            // goes to "/desktop/shc/7/detail".
            router.go(router.location().section(QLatin1Char('?'), 0, 0) + QString::fromLatin1(c.subPage));
        }
        DocEditor* editor = nullptr;
        // Being visible is not enough. An editor counts as open only when it has stopped
        // preparing, so that closing does not cut the opening short and leave part of its memory
        // uncounted.
        require(
            test::waitUntil([&] { return (editor = shownEditor(c.name)) && !editor->isPreparing(); }),
            QStringLiteral("did not open from %1 (at %2; editors: %3)").arg(list, router.location(), editorsPresent()));
        test::settle();
        // "목록" on every editor shown, down to the list.
        while (DocEditor* shown = router.view()->findChild<DocEditor*>()) {
            // Leaving may delete the editor. The QPointer then turns null, so the wait below can
            // accept either a deleted editor or one that is merely hidden.
            QPointer<DocEditor> leaving = shown;
            // Without this check an editor that stays in the tree hidden after closing would be
            // found again each time, and the loop would not end.
            if (!shown->isVisible())
                break;
            // In a sub-page case the statement's editor may show again once the sub-page is left;
            // the next turn of the loop then leaves that one too.
            shown->leave();
            require(test::waitUntil([&] { return !leaving || !leaving->isVisible(); }), QStringLiteral("stayed open"));
            test::settle();
        }
        // Gives the next opening the same starting point, wherever the last editor led to when it
        // closed.
        if (router.location() != list)
            router.go(list);
        test::settle();
    }

private:
    // The shown, prepared editor of the case's class.
    DocEditor* shownEditor(const char* name) const
    {
        // inherits compares the class name with its namespace and accepts derived classes too, so
        // "CostUsageEditor" finds any editor built on that class.
        const QByteArray className = QByteArray("veltaro::") + name;
        for (DocEditor* editor : router.view()->findChildren<DocEditor*>())
            if (editor->isVisible() && editor->inherits(className.constData()))
                return editor;
        return nullptr;
    }

    // Serves the message of a failed opening: "veltaro::RaTbmWrite preparing" tells an editor that
    // came but did not finish from one that did not come at all.
    QString editorsPresent() const
    {
        QStringList found;
        for (DocEditor* editor : router.view()->findChildren<DocEditor*>())
            found << QStringLiteral("%1%2%3").arg(QString::fromLatin1(editor->metaObject()->className()),
                                                  editor->isVisible() ? QString() : QStringLiteral(" hidden"),
                                                  editor->isPreparing() ? QStringLiteral(" preparing") : QString());
        return found.join(QStringLiteral(", "));
    }
};

// Null for a name without a case, which main answers with exit code 2 and measureEvery counts as a
// miss. The comparison is exact, upper and lower case included.
const EditorCase* caseNamed(const QString& name)
{
    for (const EditorCase& c : reopenedEditors())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Printed by measureOne and searched for by measureEvery. The first occurrence counts, so nothing
// printed earlier to standard output may contain it.
const char* const kKeptLine = "kept_kB ";

// One editor in this process: prints its kept kilobytes.
int measureOne(const EditorCase& c)
{
    try {
        // Lives inside the try block, so the program is taken down before main waits for
        // background work.
        Reopening program;
        // Stored once and outside the measured function, so making the document is not counted and
        // each opening shows the same one.
        const QString address = c.store(program.site);
        const double kept = test::residentGrowthKb([&] { program.openAndClose(c, address); });
        std::printf("%s%.0f\n", kKeptLine, kept);
        return 0;
    } catch (const std::exception& failure) {
        // Failures go to standard error and the figure to standard output, so the parent can look
        // for the one and repeat the other.
        std::fprintf(stderr, "%s: %s\n", c.name, failure.what());
        return 2;
    }
}

// Every editor, each in a process of its own, as many at once as there are cores: each
// process counts its own memory only.
int measureEvery()
{
    // Once false it stays false, yet the run goes on: one miss does not keep the other editors
    // from being measured and printed.
    bool met = true;
    // Every document editor of the program has a case here.
    for (const test::EditorCase& editor : test::everyEditor())
        if (!caseNamed(QString::fromLatin1(editor.name))) {
            std::printf("%-30s no case here: MISSED\n", editor.name);
            met = false;
        }
    std::printf("%-30s %12s  (goal <= %.0f kB over %d openings after %d)\n", "editor", "kept", test::memoryAllowedKb,
                test::memoryRounds, test::memoryWarmUps);
    const QList<EditorCase>& cases = reopenedEditors();
    // One slot for each case, null until `start` fills it, so a run is found by its case's index
    // in whatever order the children end. QProcess can be neither copied nor moved, hence the
    // pointers.
    std::vector<std::unique_ptr<QProcess>> runs(size_t(cases.size()));
    const auto start = [&](qsizetype at) {
        auto& one = runs[size_t(at)];
        one = std::make_unique<QProcess>();
        // Keeps the child's error text out of the output that is searched for kKeptLine.
        one->setProcessChannelMode(QProcess::SeparateChannels);
        // Returns without waiting for the child, which is what lets several run side by side until
        // the loop below collects them.
        one->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--editor"), QString::fromLatin1(cases.at(at).name)});
    };
    // At least one: with zero, nothing would have been started when the loop below reads its first
    // slot, which would still be null.
    const qsizetype atOnce = std::max(1, QThread::idealThreadCount());
    for (qsizetype at = 0; at < std::min(atOnce, cases.size()); ++at)
        start(at);
    // Read in order; each one read makes room for the next.
    for (qsizetype at = 0; at < cases.size(); ++at) {
        const EditorCase& c = cases.at(at);
        // Filled by now: the first `atOnce` slots before this loop, each later one when the run
        // `atOnce` places ahead of it was collected. With 8 at once, reading case 0 starts case 8.
        QProcess& one = *runs[size_t(at)];
        // Up to ten minutes, counted from this call and not from the child's start. No event loop
        // may run in between: it could note a child's end early, and waitForFinished answers false
        // for a process already known to be finished.
        const bool ended = one.waitForFinished(600000);
        // Comes before the result is judged, so that the `continue` of a failed run cannot skip
        // the start of a later one.
        if (at + atOnce < cases.size())
            start(at + atOnce);
        const QByteArray out = one.readAllStandardOutput();
        const qsizetype keptAt = out.indexOf(kKeptLine);
        // A time-out, a crash, an exit code other than 0 and a missing figure all count as a miss.
        // The exit code has a meaning only after a normal exit, so the status is asked first.
        if (!ended || one.exitStatus() != QProcess::NormalExit || one.exitCode() != 0 || keptAt < 0) {
            std::printf("%-30s did not finish: MISSED\n%s", c.name, one.readAllStandardError().constData());
            met = false;
            continue;
        }
        // From "kept_kB 812" and its line end this takes 812. All text behind the prefix goes into
        // the number, so the child must print nothing more to standard output after it.
        const double kept = out.mid(keptAt + qstrlen(kKeptLine)).trimmed().toDouble();
        const bool within = kept <= test::memoryAllowedKb;
        met = met && within;
        std::printf("%-30s %9.0f kB  %s\n", c.name, kept, within ? "met" : "MISSED");
        // Shows each result as it comes, also when the output goes to a pipe or a file and is
        // buffered.
        std::fflush(stdout);
    }
    std::printf("every editor reopened: %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}

} // namespace
} // namespace veltaro

int main(int argc, char** argv)
{
    using namespace veltaro;
    // Made before the QApplication, while the styling has to wait until after it, as it takes the
    // application as its argument.
    test::ProgramLikeProcess process(QStringLiteral("veltaro-bench"));
    QApplication app(argc, argv);
    process.styleLikeTheProgram(app);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype option = arguments.indexOf(QStringLiteral("--editor"));
    int code = 0;
    if (option < 0) {
        code = measureEvery();
    } else {
        // value() accepts an index past the end, so a bare --editor finds no case and ends with
        // the message below.
        const EditorCase* c = caseNamed(arguments.value(option + 1));
        if (!c) {
            std::fprintf(stderr, "no editor named %s\n", qPrintable(arguments.value(option + 1)));
            return 2;
        }
        code = measureOne(*c);
    }
    // Waited for here because `app` is destroyed when main returns, and work still running could
    // outlive it.
    waitForBackgroundWork();
    return code;
}
