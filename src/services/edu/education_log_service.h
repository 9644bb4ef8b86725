#pragma once

#include "models/edu/education_log.h"
#include "services/core/revision_counter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QDate>
#include <QStringList>

#include <optional>

namespace veltaro {

// Reads and writes of education_logs. Blocking and thread-safe; errors reach the caller.
class EducationLogService {
public:
    // Live logs (of these sites when given), newest log_date first, then newest created;
    // drafts included. Given a month (any day of it), only the logs dated in it.
    static QList<EducationLog> list(const std::optional<QStringList>& siteIds = std::nullopt,
                                    const std::optional<QDate>& month = std::nullopt);
    // The one row of that id, deleted or not; throws when there is none.
    static EducationLog getById(const QString& id);
    // Inserts toMap() and answers the new id.
    static QString create(const EducationLog& log);
    // Both throw noRowChangedMessage when the row is gone or hidden.
    static void update(const QString& id, const EducationLog& log);
    static void softDelete(const QString& id);
    // The published record PDF's address and when it was published (local ISO-8601).
    static void setPdf(const QString& id, const QString& url, const QDateTime& at);

    static inline const QString pdfBucket = QStringLiteral("tbm-pdfs");
    // "education/<site id or nosite>/<log id>_<yyyyMMddHHmmss>.pdf"
    static QString recordPdfKey(const std::optional<QString>& siteId, const QString& id, const QDateTime& at);
    // Uploads the record PDF as a new object under recordPdfKey (earlier ones stay) and keeps
    // its public address and `at` on the row; answers the key.
    static QString publishPdf(const QString& id, const std::optional<QString>& siteId, const QByteArray& pdf,
                              const QDateTime& at);

    // Raised after every write.
    static RevisionCounter& revision();
};

} // namespace veltaro
