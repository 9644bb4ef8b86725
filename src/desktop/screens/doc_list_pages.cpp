// DocListPage's members, compiled here once for every document type that has a list page
// (month lists included): a change of doc_list_page.h recompiles this file and none of the
// screens and tests. A new list page adds its record type below; without it the link names
// the missing DocListPage<...> members.
#define VELTARO_LIST_PAGE_MEMBERS
#include "desktop/widgets/kit/doc_list_page.h"

#include "desktop/screens/edu/education_log_list_screen.h"
#include "models/cost/cost_statement.h"
#include "models/daily/daily_check.h"
#include "models/daily/safety_work_log.h"
#include "models/heat/ppe_log.h"
#include "models/photosheet/photo_sheet.h"
#include "models/risk/ra_meeting.h"
#include "models/risk/risk_assessment.h"
#include "models/tbm/safety_council.h"
#include "models/tbm/tbm.h"
#include "models/workplan/work_permit.h"
#include "models/workplan/work_plan.h"

namespace veltaro {

template class DocListPage<DailyCheckLog>;
template class DocListPage<EduListEntry>;
template class DocListPage<EnvironmentalCost>;
template class DocListPage<PhotoSheet>;
template class DocListPage<PpeLog>;
template class DocListPage<RaMeetingLog>;
template class DocListPage<RaRegular>;
template class DocListPage<RaSusi>;
template class DocListPage<SafetyCouncilLog>;
template class DocListPage<SafetyHealthCost>;
template class DocListPage<SafetyWorkLog>;
template class DocListPage<TbmLog>;
template class DocListPage<WorkPermitLog>;
template class DocListPage<WorkPlanLog>;

} // namespace veltaro
