/*
 * Reads the submissions of the QR inbox from the backend and soft-deletes them. list brings the
 * light rows of one month and get the whole row of one submission; both skip rows whose deleted_at
 * is set. softDelete also bumps the revision counter that revision() hands out.
 */
#include "services/qr/qr_submission_service.h"

#include "platform/backend/backend_client.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"

#include <QDateTime>
#include <QTimeZone>

namespace veltaro {

namespace {
// Local midnight as a UTC instant: 1 March 2024 in a UTC+9 zone gives "2024-02-29T15:00:00.000Z".
QString utcIso(const QDate& day) { return QDateTime(day, QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs); }
} // namespace

QList<QrSubmission> QrSubmissionService::list(const QDate& month, const QString& boardKey, const QString& siteId)
{
    // Any day of the month will do. The upper bound is exclusive, so December 2024 stops just
    // before 1 January 2025 and no submission falls in two months.
    const QDate first(month.year(), month.month(), 1);
    return recordsOf<QrSubmission>(Backend::client()
                                       .from(QrSubmission::table)
                                       .select(QStringLiteral("id,site_id,qr_type,form_key,form_title,writer_name,"
                                                              "signature_url,created_at"))
                                       .eq(QStringLiteral("site_id"), siteId)
                                       .eq(QStringLiteral("qr_type"), boardKey)
                                       .isNull(QStringLiteral("deleted_at"))
                                       .gte(QStringLiteral("created_at"), utcIso(first))
                                       .lt(QStringLiteral("created_at"), utcIso(first.addMonths(1)))
                                       .order(QStringLiteral("created_at"), false)
                                       .execute());
}

QrSubmission QrSubmissionService::get(const QString& id)
{
    const QJsonArray rows = Backend::client()
                                .from(QrSubmission::table)
                                .select()
                                .eq(QStringLiteral("id"), id)
                                .isNull(QStringLiteral("deleted_at"))
                                .execute();
    // A deleted id and an unknown one both end here, since the query filters on deleted_at.
    if (rows.isEmpty())
        throw std::runtime_error("삭제되었거나 볼 수 없는 제출물입니다.");
    return QrSubmission::fromMap(rows.first().toObject());
}

void QrSubmissionService::softDelete(const QString& id)
{
    RowWrites::softDelete(QrSubmission::table, id);
    // Bumped after the write, so a write that throws leaves the counter alone.
    revision().bump();
}

RevisionCounter& QrSubmissionService::revision() { return RevisionCounter::shared<QrSubmissionService>(); }

} // namespace veltaro
