#pragma once

#include "constants/workplan/work_plan_type.h"
#include "models/workplan/work_plan.h"

#include <QByteArray>
#include <QString>

namespace veltaro {

struct ArchiveEntry;

// The printed work plan ("작 업 계 획 서"): title block with the three approval seats, the
// overview and one block per section of the kind, flowing over A4 pages, then the plan's
// photo pages when it is stored. Blocking (pictures are downloaded one after another), so it
// runs off the UI thread. Pictures that cannot be fetched or decoded print their placeholder;
// only a list key of the sections holding another JSON type fails the build.
class WorkPlanPdf {
public:
    static QByteArray buildBytes(const WorkPlanLog& log, const WorkPlanType& kind);
    // "3월 3일 작업계획서.pdf" by the write date, "작업계획서 작업계획서.pdf" without one.
    static QString fileName(const WorkPlanLog& log);
    // The archive's title (the work name, else the stored kind label, which a save takes from
    // its kind) and date (the write date, else today), for a save and a rebuild alike.
    static ArchiveEntry archiveEntry(const WorkPlanLog& log, const QString& siteName = {});
};

} // namespace veltaro
