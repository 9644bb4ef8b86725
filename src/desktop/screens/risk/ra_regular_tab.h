#pragma once

#include "desktop/screens/risk/ra_regular_write.h"
#include "desktop/widgets/kit/doc_list_base.h"
#include "models/risk/risk_assessment.h"

namespace veltaro {

// "정기 위험성평가": the selected site's regular assessments, with the editor shown in place of
// the list, deletes that leave the archive too, and printing or saving with the site's
// construction period.
class RaRegularTab : public DocListPage<RaRegular> {
    Q_OBJECT
public:
    explicit RaRegularTab(QWidget* parent = nullptr);

    RaRegularWrite* writer() const { return qobject_cast<RaRegularWrite*>(editor()); }

    // "<year> 정기 위험성평가" (the year of the date without a year), and "site · yyyy-MM-dd".
    static DocRowView rowView(const RaRegular& regular);
};

} // namespace veltaro
