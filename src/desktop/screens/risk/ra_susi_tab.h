#pragma once

#include "desktop/screens/risk/ra_susi_write.h"
#include "desktop/widgets/kit/doc_list_base.h"
#include "models/risk/risk_assessment.h"

namespace veltaro {

// "수시 위험성평가": the selected site's ad-hoc assessments, with the editor shown in place of
// the list, deletes that leave the archive (and the TBM hazard pool) too, and printing or
// saving with the site's construction period.
class RaSusiTab : public DocListPage<RaSusi> {
    Q_OBJECT
public:
    explicit RaSusiTab(QWidget* parent = nullptr);

    RaSusiWrite* writer() const { return qobject_cast<RaSusiWrite*>(editor()); }

    // "yyyy-MM-dd 수시 위험성평가" ("-" undated), and the site name with " · period".
    static DocRowView rowView(const RaSusi& susi);
};

} // namespace veltaro
