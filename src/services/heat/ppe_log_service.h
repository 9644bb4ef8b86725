#pragma once

#include "models/heat/ppe_log.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

class EnsureId;
class RevisionCounter;

// The worker information and PPE issue records and their handover photos. Blocking and
// thread-safe: screens run these through runAsync. Nothing is caught: backend failures reach
// the caller.
class PpeLogService {
public:
    static inline const QString docType = QStringLiteral("근로자 정보 및 보호구 지급대장");
    static inline const QString bucket = QStringLiteral("ppe-photos");

    // Live records of the site, or of every site without one, oldest created_at first.
    static QList<PpeLog> listLogs(const std::optional<QString>& siteId = std::nullopt);
    // Inserts the record's columns and answers the new id.
    static QString create(const PpeLog& log);
    // The row with that id, soft-deleted or not; fails when there is none.
    static PpeLog getById(const QString& id);
    // Overwrites all written columns. Fails when no row changed (deleted elsewhere, or
    // hidden by the rules), so a lost record is never reported as saved.
    static void update(const QString& id, const PpeLog& log);
    // Fails when no row changed.
    static void softDeleteLog(const QString& id);
    // The editor's "저장" (and each record an import makes, with an id that is always new):
    // the record created (once) or overwritten, then archived as written under the site of
    // that id and name, in the background (ArchiveRetry owes a failed run; it never fails the
    // save). Answers the record's id.
    static QString save(const EnsureId& ensureId, const PpeLog& log, const QString& siteId, const QString& siteName);

    // Stores one image as "<site id>/<epoch ms>_<32 hex digits>[.<ext>]" and answers its
    // public URL. The random part (128 bits) keeps the bucket's public URLs unguessable; an
    // existing object is never replaced.
    static QString uploadPhoto(const QString& siteId, const QByteArray& bytes, const QString& extension);
    // The object name: the extension keeps only [A-Za-z0-9]; without one there is no dot.
    static QString photoKey(const QString& siteId, qint64 epochMs, const QString& randomPart, const QString& extension);

    // Raised after every write, so open lists reload.
    static RevisionCounter& revision();
};

} // namespace veltaro
