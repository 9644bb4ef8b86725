#pragma once

#include "models/workplan/work_permit.h"
#include "models/workplan/work_permit_form.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace veltaro {

class EnsureId;
class RevisionCounter;

// A stored permit's child rows, each list by sort_order.
struct WorkPermitChildren {
    QList<WorkPermitManager> managers;
    QList<WorkPermitRisk> risks;
    QList<WorkPermitCheck> checks;
};

// Work permits (`work_permit_logs`) and their checks, risks and managers. Blocking and
// thread-safe; nothing here catches: backend and row-format failures reach the caller.
class WorkPermitService {
public:
    static inline const QString docType = QStringLiteral("작업허가서");

    // Live permits (of one site when given), newest permit date first, undated last.
    static QList<WorkPermitLog> listLogs(const std::optional<QString>& siteId = std::nullopt);
    // Inserts the permit (its id is ignored) and answers the stored row.
    static WorkPermitLog createLog(const WorkPermitLog& log);
    // Writes exactly these columns; both fail when no row changed (a permit deleted
    // elsewhere, or one the rules hide).
    static void updateLog(const QString& id, const QJsonObject& values);
    // Sets deleted_at; the children stay.
    static void softDeleteLog(const QString& id);

    static QList<WorkPermitCheck> listChecks(const QString& permitId);
    static QList<WorkPermitRisk> listRisks(const QString& permitId);
    static QList<WorkPermitManager> listManagers(const QString& permitId);
    // Managers, risks and checks, read at once.
    static WorkPermitChildren children(const QString& permitId);

    // Replace a permit's rows with `rows` in list order, numbered 0, 1, 2, ... under
    // `permitId` whatever the rows carry. The new rows are stored before the old ones go, so
    // a failure never leaves the permit without its rows.
    static void replaceChecks(const QString& permitId, const QList<WorkPermitCheck>& rows);
    static void replaceRisks(const QString& permitId, const QList<WorkPermitRisk>& rows);
    static void replaceManagers(const QString& permitId, const QList<WorkPermitManager>& rows);

    // The editor's "저장" (`archive`), "임시저장" and the save before a preview: the permit
    // created (once) or updated, its managers, risks and checks replaced at once; a "저장"
    // then archives what was stored before the call returns (an archive failure never fails
    // the save). Answers the permit's id.
    static QString save(const EnsureId& ensureId, const WorkPermitForm& form, bool archive);

    // Raised after every write, so open lists reload.
    static RevisionCounter& revision();
};

} // namespace veltaro
