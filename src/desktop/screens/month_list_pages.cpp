// MonthListPage's members, compiled here once for every document type listed by month: a
// change of month_list_page.h recompiles this file and none of the screens and tests. A new
// month list adds its record type below and to doc_list_pages.cpp; without it the link names
// the missing members.
#define VELTARO_LIST_PAGE_MEMBERS
#include "desktop/widgets/kit/month_list_page.h"

#include "desktop/screens/edu/education_log_list_screen.h"
#include "models/cost/cost_statement.h"
#include "models/daily/daily_check.h"
#include "models/daily/safety_work_log.h"
#include "models/heat/ppe_log.h"
#include "models/risk/ra_meeting.h"
#include "models/tbm/safety_council.h"
#include "models/workplan/work_permit.h"
#include "models/workplan/work_plan.h"

namespace veltaro {

template class MonthListPage<DailyCheckLog>;
template class MonthListPage<EduListEntry>;
template class MonthListPage<EnvironmentalCost>;
template class MonthListPage<PpeLog>;
template class MonthListPage<RaMeetingLog>;
template class MonthListPage<SafetyCouncilLog>;
template class MonthListPage<SafetyHealthCost>;
template class MonthListPage<SafetyWorkLog>;
template class MonthListPage<WorkPermitLog>;
template class MonthListPage<WorkPlanLog>;

} // namespace veltaro
