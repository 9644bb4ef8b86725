#pragma once

#include "constants/workplan/work_plan_type.h"
#include "models/workplan/work_plan.h"
#include "models/workplan/wp_sections_doc.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace veltaro {

struct Site;

// What the work plan editor holds, free of widgets: the one copy of the form. The overview's
// fields write into `texts` as they change, the section controls edit `model`, and every
// write of the page stores log().
struct WorkPlanForm {
    // The overview's fields, by the names their inputs carry.
    static inline const QString workName = QStringLiteral("work_name");
    static inline const QString workPeriod = QStringLiteral("work_period");
    static inline const QString workPlace = QStringLiteral("work_place");
    static inline const QString workCompany = QStringLiteral("work_company");
    static inline const QString headcount = QStringLiteral("headcount");

    const WorkPlanType* kind = &WorkPlanType::all().first();
    WpSectionsDoc model;
    std::optional<QDateTime> writeDate;
    std::optional<QDateTime> consultDate;
    QMap<QString, QString> texts;

    // A stored plan, read for its kind (`fallback` when its kind is not known).
    static WorkPlanForm stored(const WorkPlanLog& log, const WorkPlanType& fallback);
    // A new plan of `kind`, both dates `now`.
    static WorkPlanForm fresh(const WorkPlanType& kind, const QDateTime& now);

    // Another kind (the same one too): its defaults, with the headcount typed so far.
    void changeKind(const WorkPlanType& next);
    // Everything of `source` but its id, read for this form's kind.
    void takeCopy(const WorkPlanLog& source);
    // The row to store: the overview trimmed, the sections with the typed headcount.
    WorkPlanLog log(const QString& id, const Site& site) const;

private:
    void takeOverview(const WorkPlanLog& log);
};

} // namespace veltaro
