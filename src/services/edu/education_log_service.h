#pragma once

#include "models/edu/education_log.h"
#include "models/sites/worker_profile.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

namespace veltaro {

struct PhotoCaptionWrite;
class RevisionCounter;

// Reads and writes of education_logs. Blocking and thread-safe; errors reach the caller.
class EducationLogService {
public:
    // Live logs (of these sites when given), newest log_date first, then newest created;
    // drafts included. Given a month (any day of it), only the logs dated in it.
    static QList<EducationLog> list(const std::optional<QStringList>& siteIds = std::nullopt,
                                    const std::optional<QDate>& month = std::nullopt);
    // The one row of that id, deleted or not; throws when there is none.
    static EducationLog getById(const QString& id);
    // getById with the log's attendee candidates read in the same request
    // (WorkerProfileService::educationLogWithCandidates).
    static std::pair<EducationLog, std::optional<QList<WorkerProfile>>> getWithCandidates(const QString& id);
    // Inserts toMap() and answers the new id.
    // `id`, when given, is made before sending (RowWrites::createUnder).
    static QString create(const EducationLog& log, const QString& id = {});
    // Both throw noRowChangedMessage when the row is gone or hidden.
    static void update(const QString& id, const EducationLog& log);
    static void softDelete(const QString& id);
    // The published record PDF's address and when it was published (local ISO-8601).
    static void setPdf(const QString& id, const QString& url, const QDateTime& at);

    static inline const QString docType = QStringLiteral("교육일지");
    static inline const QString pdfBucket = QStringLiteral("tbm-pdfs");
    // "education/<site id or nosite>/<log id>_<yyyyMMddHHmmss>.pdf"
    static QString recordPdfKey(const std::optional<QString>& siteId, const QString& id, const QDateTime& at);
    // Uploads the record PDF as a new object under recordPdfKey (earlier ones stay) and keeps
    // its public address and `at` on the row; answers the key.
    static QString publishPdf(const QString& id, const std::optional<QString>& siteId, const QByteArray& pdf,
                              const QDateTime& at);

    // The attendee profiles a save files: `assign` under the saved log's set key, `unassign`
    // back to waiting. One profile's failure does not stop the next.
    static WorkerSetKey attendeeKey(const EducationLog& log);
    struct AttendeeFiling {
        QStringList assign;
        QStringList unassign;
    };
    // The editor's "저장" of a log that exists: the row updated and the attendees filed in one
    // request; the record PDF is then published and archived in the background (a failure
    // there is owed and retried, ArchiveRetry, and never fails the save).
    static void save(const QString& id, const EducationLog& log, const AttendeeFiling& attendees,
                     const QString& siteName);
    // The photo page's "저장": the captions written in one request (one that fails fails the
    // save), then the stored log published and archived in the background as save() does. The
    // site name is read when the log has a site.
    static void savePhotos(const QString& id, const QList<PhotoCaptionWrite>& captions);
    // Builds the stored log's PDF once, publishes it (publishPdf) and archives it. Never
    // throws: answers "PDF 업로드 경고: <reason>" when the build or the publishing failed
    // (nothing is archived then), otherwise empty; a failed archive goes to the debug log.
    // It runs in turn with the log's other archive runs (ArchiveQueue).
    static QString publishAndArchive(const EducationLog& log, const QString& siteName);

    // Raised after every write.
    static RevisionCounter& revision();

private:
    static QString publishAndArchiveNow(const EducationLog& log, const QString& siteName);
    static void publishAndArchiveSoon(const EducationLog& log, const QString& siteName);
};

} // namespace veltaro
