#pragma once

#include "desktop/widgets/kit/month_list_base.h"
#include "models/workplan/work_permit.h"

#include <QDateTime>
#include <QVariantMap>

namespace veltaro {

// The work permits of the site, month by month by their permit date: the second tab of the
// work plan and permit page and the whole of "/desktop/permit". New permits and edits open the
// permit editor's own route; the list reads its permits again when that route closes.
class WorkPermitTab : public MonthListPage<WorkPermitLog> {
public:
    explicit WorkPermitTab(QWidget* parent = nullptr);

    // "(작업명 없음)" for a permit without a work name.
    static QString title(const WorkPermitLog& log);
    // The labels of the known kinds joined by ", ", else the site name; then
    // "   ·   yyyy.MM.dd" when the permit is dated.
    static QString subtitle(const WorkPermitLog& log);
    // The work name, and the kinds' labels in stored order joined by one space.
    static QStringList searchKeys(const WorkPermitLog& log);
    // The permit stored by "복사": the same content and seals dated `now`, " (복사)" after a
    // work name.
    static WorkPermitLog copyOf(const WorkPermitLog& log, const QDateTime& now);
    // "복사": the new permit, then its managers, risks and checks copied in that order. What
    // was stored before a failure stays.
    static void storeCopy(const WorkPermitLog& log, const QDateTime& now);

    // "새 작업허가서" and "수정": the editor's route.
    void openPermitEditor(const QVariantMap& extra);

protected:
    // Without a site the top row stays, over "먼저 현장을 등록하세요.".
    bool listsWithoutSite() const override { return true; }
};

} // namespace veltaro
