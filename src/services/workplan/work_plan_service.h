#pragma once

#include "constants/workplan/work_plan_type.h"
#include "models/workplan/work_plan.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace veltaro {

class EnsureId;
struct PhotoCaptionWrite;
class RevisionCounter;

// Work plans (`work_plan_logs`) and their section pictures (bucket `work-plan`). Blocking and
// thread-safe; nothing here catches: failures reach the caller. Objects are never removed
// from the bucket: a picture taken out of a plan, or a deleted plan, leaves them in place.
class WorkPlanService {
public:
    static inline const QString table = QStringLiteral("work_plan_logs");
    static inline const QString docType = QStringLiteral("작업계획서");
    static inline const QString bucket = QStringLiteral("work-plan");

    struct StoredFile {
        QString url;
        QString path;
    };

    // Live plans (of one site when given), newest write date first, then newest created.
    static QList<WorkPlanLog> list(const std::optional<QString>& siteId = std::nullopt);
    // Inserts the plan (its id is ignored) and answers the stored row.
    static WorkPlanLog create(const WorkPlanLog& log);
    // Writes exactly these columns; throws noRowChangedMessage when the plan is gone or hidden.
    static void update(const QString& id, const QJsonObject& values);
    // Sets deleted_at; throws noRowChangedMessage when no row changed.
    static void softDelete(const QString& id);
    // Stores the bytes at "<plan id>/<name key>_<epoch ms>.<extension>", replacing what is there.
    static StoredFile uploadSectionFile(const QString& planId, const QString& nameKey, const QString& fileName,
                                        const QByteArray& bytes);

    // The editor's "저장" (`archive`) and "임시저장": the plan created (once) or updated, its
    // photos' captions written in one request; a "저장" then archives the plan as stored in the
    // background (a failed archive is owed and retried; it never fails the save). Answers the
    // plan's id.
    static QString save(const EnsureId& ensureId, const WorkPlanLog& log, const WorkPlanType& kind,
                        const QList<PhotoCaptionWrite>& captions, bool archive, const QString& siteName);

    // The editor's "복사": the plan created (once) or updated with `log` (the earlier plan's
    // contents), the earlier plan's photos added to its own, its captions written, then
    // archived as stored. A failure part-way leaves no half copy: a plan made for the copy is
    // deleted again (and never kept by `ensureId`), photos added to a kept plan are removed.
    static QString copyFrom(const EnsureId& ensureId, const WorkPlanLog& log, const QString& sourceId,
                            const WorkPlanType& kind, const QList<PhotoCaptionWrite>& captions,
                            const QString& siteName);

    // Raised after every plan written or deleted.
    static RevisionCounter& revision();
};

} // namespace veltaro
