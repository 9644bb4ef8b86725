#pragma once

#include "desktop/widgets/kit/month_list_base.h"
#include "models/workplan/work_plan.h"

#include <QDateTime>
#include <QVariantMap>

namespace veltaro {

// The work plans of the site, month by month. New plans and edits open the plan editor's
// own route; the list reads its plans again when that route closes.
class WorkPlanTab : public MonthListPage<WorkPlanLog> {
public:
    explicit WorkPlanTab(QWidget* parent = nullptr);

    static const QString docType;

    // "(작업명 없음)" for a plan without a work name.
    static QString title(const WorkPlanLog& log);
    // "<category> · <label>" and "   ·   yyyy.MM.dd" when written.
    static QString subtitle(const WorkPlanLog& log);
    static QStringList searchKeys(const WorkPlanLog& log);
    // The plan stored by "복사": the same content dated `now`, " (복사)" after a work name.
    static WorkPlanLog copyOf(const WorkPlanLog& log, const QDateTime& now);

    // "새 작업계획서" after the kind is chosen, and "수정": the editor's route.
    void openPlanEditor(const QVariantMap& extra);
    // "우리현장 장비제원".
    void openEquipment();

protected:
    QList<QWidget*> extraTopButtons() override;
    bool listsWithoutSite() const override { return true; }

private:
    void chooseKindAndOpen(const Site& site);
};

} // namespace veltaro
