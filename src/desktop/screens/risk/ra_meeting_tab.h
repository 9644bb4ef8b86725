#pragma once

#include "desktop/widgets/kit/month_list_base.h"
#include "models/risk/ra_meeting.h"

namespace veltaro {

// The risk-assessment meetings of the scoped site, month by month, with a search, ticks for
// "선택 삭제", and per row "PDF", "복사", "수정" and "삭제". The editor is shown in place of
// the list.
class RaMeetingTab : public MonthListPage<RaMeetingLog> {
    Q_OBJECT
public:
    explicit RaMeetingTab(QWidget* parent = nullptr);

    // Work type, time, "참석 n명" and the date, the present ones joined by "   ·   ".
    static QString meta(const RaMeetingLog& meeting);
    // The date, work type, time, place, writer and content.
    static QStringList searchKeys(const RaMeetingLog& meeting);
};

} // namespace veltaro
