#pragma once

#include "models/daily/safety_work_log.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace veltaro {

class EnsureId;
class RevisionCounter;
struct SiteApprovalSettings;

// Every read and write of a safety work log. Blocking and thread-safe: screens run these
// through runAsync. Nothing is caught: backend and row-format failures reach the caller.
class SafetyWorkLogService {
public:
    // Live logs of one site, or of every site; newest log_date first.
    static QList<SafetyWorkLog> getAll(const std::optional<QString>& siteId = std::nullopt);
    // None for a missing or soft-deleted log.
    static std::optional<SafetyWorkLog> getById(const QString& id);
    // getById with the approval settings of the log's site, read in the same request.
    static std::optional<std::pair<SafetyWorkLog, std::optional<SiteApprovalSettings>>>
    getWithApproval(const QString& id);
    // The live log of the site and day created last; none when there is none.
    static std::optional<SafetyWorkLog> getByDate(const QString& siteId, const QDate& day);

    // Inserts {site_id, log_date, content, pdf_url null, created_by} and answers the row.
    static SafetyWorkLog create(const QJsonObject& content, const QDate& day, const QString& siteId);
    // Writes the content, and site and day when given; fails when no row changed. Never
    // touches attendance_auto_at.
    static SafetyWorkLog update(const QString& id, const QJsonObject& content,
                                const std::optional<QString>& siteId = std::nullopt,
                                const std::optional<QDate>& day = std::nullopt);
    // The editor's "저장": the log created (once) or updated, then archived as stored; an
    // archive failure does not fail the save. Answers the log's id.
    static QString save(const EnsureId& ensureId, const QJsonObject& content, const QDate& day, const QString& siteId,
                        const QString& siteName);
    // Fails with noRowChangedMessage when no row changed.
    static void softDelete(const QString& id);
    // The automatic attendance's write: site, day, content and attendance_auto_at = now;
    // inserts (with created_by) without an id, else updates that row (which must exist).
    static void saveAttendanceAuto(const QJsonObject& content, const std::optional<QString>& id, const QDate& day,
                                   const QString& siteId);

    // Raised after every write, so open lists reload.
    static RevisionCounter& revision();
};

} // namespace veltaro
