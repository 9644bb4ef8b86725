#include "services/qr/qr_submission_service.h"

#include "platform/backend/backend_client.h"
#include "services/core/row_writes.h"

#include <QDateTime>
#include <QTimeZone>

namespace veltaro {

namespace {
QString utcIso(const QDate& day)
{
    return QDateTime(day, QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs);
}
} // namespace

QList<QrSubmission> QrSubmissionService::list(const QDate& month, const QString& boardKey, const QString& siteId)
{
    const QDate first(month.year(), month.month(), 1);
    return recordsOf<QrSubmission>(Backend::client()
                                       .from(QrSubmission::table)
                                       .select()
                                       .eq(QStringLiteral("site_id"), siteId)
                                       .eq(QStringLiteral("qr_type"), boardKey)
                                       .isNull(QStringLiteral("deleted_at"))
                                       .gte(QStringLiteral("created_at"), utcIso(first))
                                       .lt(QStringLiteral("created_at"), utcIso(first.addMonths(1)))
                                       .order(QStringLiteral("created_at"), false)
                                       .execute());
}

void QrSubmissionService::softDelete(const QString& id)
{
    RowWrites::softDelete(QrSubmission::table, id);
    revision().bump();
}

RevisionCounter& QrSubmissionService::revision()
{
    return RevisionCounter::shared<QrSubmissionService>();
}

} // namespace veltaro
