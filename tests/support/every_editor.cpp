/*
 * Holds a table of cases, each pairing an editor's name with a function that stores a document
 * through a service and hands back a second function that builds the editor on it. Control runs in
 * two steps: the prepare step writes to the backend and needs one in place, and the open step only
 * constructs the widget under the given window. What the two steps share, a stored record or just
 * its id, travels in the inner lambda's captures. The cost cases get their statements from one
 * template, and the other cases fill in just enough for their editor to open.
 */
#include "support/every_editor.h"

#include "constants/edu/edu_kind.h"
#include "constants/workplan/work_plan_type.h"
#include "desktop/screens/cost/cost_attachment_pages.h"
#include "desktop/screens/cost/cost_detail_page.h"
#include "desktop/screens/cost/env_cost_write_screen.h"
#include "desktop/screens/cost/safety_health_cost_write_screen.h"
#include "desktop/screens/daily/daily_check_write.h"
#include "desktop/screens/daily/safety_work_log_write_screen.h"
#include "desktop/screens/edu/education_log_write_screen.h"
#include "desktop/screens/heat/heat_index_write_screen.h"
#include "desktop/screens/heat/ppe_ledger_write.h"
#include "desktop/screens/photosheet/photo_sheet_write.h"
#include "desktop/screens/risk/ra_meeting_write.h"
#include "desktop/screens/risk/ra_regular_write.h"
#include "desktop/screens/risk/ra_susi_write.h"
#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/screens/tbm/safety_council_write.h"
#include "desktop/screens/workplan/work_permit_write.h"
#include "desktop/screens/workplan/work_plan_write.h"
#include "models/risk/ra_line_items.h"
#include "services/cost/cost_statement_services.h"
#include "services/daily/daily_check_service.h"
#include "services/daily/safety_work_log_service.h"
#include "services/edu/education_log_service.h"
#include "services/heat/heat_index_service.h"
#include "services/heat/ppe_log_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/risk/ra_meeting_service.h"
#include "services/risk/risk_assessment_service.h"
#include "services/tbm/safety_council_service.h"
#include "services/tbm/tbm_service.h"
#include "services/workplan/work_permit_service.h"
#include "services/workplan/work_plan_service.h"

namespace veltaro::test {

namespace {
// Works for both cost statement types because it touches only the three fields they have in
// common. Each cost case calls it afresh, so the statements of one site carry the same month and
// round and are told apart by the id that create returns.
template <typename Statement>
Statement statementOf(const SiteRef& site)
{
    Statement statement;
    statement.siteId = site.id;
    // Text in year-month form, not a QDate; it is the month of kEditorDay, 2025-03-07, and has to
    // be changed by hand if that day moves.
    statement.yearMonth = QStringLiteral("2025-03");
    // The two cost write screens below are opened with this same text next to the id, so a change
    // here has to be made there too.
    statement.round = QStringLiteral("총괄분");
    return statement;
}

} // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Building it stores nothing: documents are created when a case's prepare runs, and running
// it twice stores two. The inner lambdas capture by value, which copies the site behind the
// reference as well as the local record, because both may be gone when the editor is opened. Each
// editor class has to derive from DocEditor for the returned pointer to convert.
const QList<EditorCase>& everyEditor()
{
    static const QList<EditorCase> editors{
        {"RaMeetingWrite",
         [](const SiteRef& site) -> OpenEditor {
             // The editor gets the record that createLog returns, not the one passed in, so it
             // works on the document as the service answered it.
             const RaMeetingLog meeting = RaMeetingService::createLog(withSite<RaMeetingLog>(site));
             return [=](QWidget* w) {
                 return new RaMeetingWrite(
                     site, meeting, [] {}, w);
             };
         }},
        {"RaRegularWrite",
         [](const SiteRef& site) -> OpenEditor {
             const RaRegular regular = RiskAssessmentService::createRegular(withSite<RaRegular>(site));
             return [=](QWidget* w) {
                 return new RaRegularWrite(
                     site, regular, [] {}, w);
             };
         }},
        {"RaSusiWrite",
         [](const SiteRef& site) -> OpenEditor {
             const RaSusi susi = RiskAssessmentService::createSusi(withSite<RaSusi>(site));
             // One line, so that the document can be saved as it opens.
             RaSusiItem line;
             // The line refers to its document by id, so the document has to be created first.
             line.susiId = susi.id;
             line.hazard = QStringLiteral("추락");
             // This runs in the prepare step, so the line is already stored when the editor is
             // constructed; the susi record passed to the editor is the one returned before the
             // line was added.
             RiskAssessmentService::replaceSusiItems(susi.id, {line});
             return [=](QWidget* w) {
                 return new RaSusiWrite(
                     site, {}, susi, [] {}, {}, w);
             };
         }},
        {"RaTbmWrite",
         [](const SiteRef& site) -> OpenEditor {
             const TbmLog tbm = TbmService::createLog(withSite<TbmLog>(site));
             return [=](QWidget* w) {
                 return new RaTbmWrite(
                     site, tbm, [] {}, w);
             };
         }},
        {"SafetyCouncilWrite",
         [](const SiteRef& site) -> OpenEditor {
             const SafetyCouncilLog council = SafetyCouncilService::createLog(withSite<SafetyCouncilLog>(site));
             return [=](QWidget* w) {
                 return new SafetyCouncilWrite(
                     site, council, [] {}, w);
             };
         }},
        {"PhotoSheetWrite",
         [](const SiteRef& site) -> OpenEditor {
             const PhotoSheet sheet = PhotoSheetService::createSheet(withSite<PhotoSheet>(site));
             return [=](QWidget* w) {
                 return new PhotoSheetWrite(
                     site, sheet, [] {}, w);
             };
         }},
        {"WorkPlanWrite",
         [](const SiteRef& site) -> OpenEditor {
             // Any type would do, so the first one is taken; all() must not be empty. The lambda
             // below copies only the pointer, so the entry it points to has to outlive the prepare
             // step.
             const WorkPlanType* type = &WorkPlanType::all().first();
             WorkPlanLog plan;
             plan.siteId = site.id;
             // The stored plan names its type by key while the editor takes the type itself, so
             // both come from the same entry and cannot disagree.
             plan.planType = type->key;
             plan = WorkPlanService::create(plan);
             return [=](QWidget* w) {
                 return new WorkPlanWrite(
                     site, plan, type, [] {}, w);
             };
         }},
        {"WorkPermitWrite",
         [](const SiteRef& site) -> OpenEditor {
             WorkPermitLog permit = withSite<WorkPermitLog>(site);
             // withSite sets nothing but the site, so the date is filled in before the record is
             // stored.
             permit.permitDate = kEditorDay;
             permit = WorkPermitService::createLog(permit);
             return [=](QWidget* w) {
                 return new WorkPermitWrite(
                     site, permit, [] {}, w);
             };
         }},
        {"DailyCheckWrite",
         [](const SiteRef& site) -> OpenEditor {
             DailyCheckLog check = withSite<DailyCheckLog>(site);
             check.checkDate = kEditorDay;
             check = DailyCheckService::createLog(check);
             return [=](QWidget* w) {
                 return new DailyCheckWrite(
                     site, check, [] {}, w);
             };
         }},
        {"SafetyWorkLogWriteScreen",
         [](const SiteRef& site) -> OpenEditor {
             // This screen is given an id instead of a record, so only the id is kept from what
             // create returns.
             const QString id = SafetyWorkLogService::create({}, kEditorDay, site.id).id;
             return [=](QWidget* w) { return new SafetyWorkLogWriteScreen(id, w); };
         }},
        {"EducationLogWriteScreen",
         [](const SiteRef& site) -> OpenEditor {
             EducationLog log = withSite<EducationLog>(site);
             log.logDate = kEditorDay;
             log.eduCategory = EduKind::all().first().code; // saved as it opens
             const QString id = EducationLogService::create(log);
             return [=](QWidget* w) { return new EducationLogWriteScreen(id, w); };
         }},
        {"HeatIndexEditor",
         [](const SiteRef& site) -> OpenEditor {
             HeatIndexLog log = withSite<HeatIndexLog>(site);
             log.logDate = kEditorDay;
             // The returned value is not needed: this editor is opened by site and day, not by
             // record or id. The day passed below therefore has to equal the logDate stored here,
             // or the editor would be opened on a day without this log.
             HeatIndexService::createLog(log);
             return [=](QWidget* w) {
                 return new HeatIndexEditor(
                     site, kEditorDay, true, [] {}, [](QDate) {}, w);
             };
         }},
        {"PpeLedgerWrite",
         [](const SiteRef& site) -> OpenEditor {
             PpeLog log = withSite<PpeLog>(site);
             log.issueDate = kEditorDay;
             log.workerName = QStringLiteral("김철수"); // saved as it opens
             // Here create answers with an id while the editor wants a whole record, so the stored
             // log is read back and replaces the local one.
             log = PpeLogService::getById(PpeLogService::create(log));
             return [=](QWidget* w) {
                 return new PpeLedgerWrite(
                     site, log, [] {}, w);
             };
         }},
        {"SafetyHealthCostWriteScreen",
         [](const SiteRef& site) -> OpenEditor {
             const QString id = SafetyHealthCostService::create(statementOf<SafetyHealthCost>(site));
             return [=](QWidget* w) { return new SafetyHealthCostWriteScreen(id, QStringLiteral("총괄분"), w); };
         }},
        {"EnvCostWriteScreen",
         [](const SiteRef& site) -> OpenEditor {
             const QString id = EnvironmentalCostService::create(statementOf<EnvironmentalCost>(site));
             return [=](QWidget* w) { return new EnvCostWriteScreen(id, QStringLiteral("총괄분"), w); };
         }},
        {"SafetyHealthCostDetailScreen",
         [](const SiteRef& site) -> OpenEditor {
             // The detail, proof and photo cases store a statement of their own too, so none
             // depends on a write case having run before it.
             const QString id = SafetyHealthCostService::create(statementOf<SafetyHealthCost>(site));
             return [=](QWidget* w) { return new SafetyHealthCostDetailScreen(id, w); };
         }},
        {"EnvCostDetailScreen",
         [](const SiteRef& site) -> OpenEditor {
             const QString id = EnvironmentalCostService::create(statementOf<EnvironmentalCost>(site));
             return [=](QWidget* w) { return new EnvCostDetailScreen(id, w); };
         }},
        {"SafetyHealthCostProofScreen",
         [](const SiteRef& site) -> OpenEditor {
             const QString id = SafetyHealthCostService::create(statementOf<SafetyHealthCost>(site));
             return [=](QWidget* w) { return new SafetyHealthCostProofScreen(id, w); };
         }},
        {"EnvCostProofScreen",
         [](const SiteRef& site) -> OpenEditor {
             const QString id = EnvironmentalCostService::create(statementOf<EnvironmentalCost>(site));
             return [=](QWidget* w) { return new EnvCostProofScreen(id, w); };
         }},
        {"SafetyHealthCostPhotoScreen",
         [](const SiteRef& site) -> OpenEditor {
             const QString id = SafetyHealthCostService::create(statementOf<SafetyHealthCost>(site));
             return [=](QWidget* w) { return new SafetyHealthCostPhotoScreen(id, w); };
         }},
    };
    return editors;
}

} // namespace veltaro::test
