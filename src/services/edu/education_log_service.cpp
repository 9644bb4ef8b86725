#include "services/edu/education_log_service.h"

#include "models/workplan/work_plan.h"
#include "platform/backend/backend_client.h"
#include "services/core/row_writes.h"

namespace veltaro {

QList<EducationLog> EducationLogService::list(const std::optional<QStringList>& siteIds,
                                              const std::optional<QDate>& month)
{
    if (siteIds && siteIds->isEmpty())
        return {};
    PostgrestQuery query = Backend::client().from(EducationLog::table).select();
    query.isNull(QStringLiteral("deleted_at"));
    if (siteIds)
        query.in_(QStringLiteral("site_id"), FilterValue::listOf(*siteIds));
    if (month) {
        const QDate first(month->year(), month->month(), 1);
        query.gte(QStringLiteral("log_date"), first).lt(QStringLiteral("log_date"), first.addMonths(1));
    }
    query.order(QStringLiteral("log_date"), false, NullsOrder::Last)
        .order(QStringLiteral("created_at"), false, NullsOrder::Last);
    return recordsOf<EducationLog>(query.execute());
}

EducationLog EducationLogService::getById(const QString& id)
{
    return EducationLog::fromMap(
        Backend::client().from(EducationLog::table).select().eq(QStringLiteral("id"), id).single());
}

QString EducationLogService::create(const EducationLog& log)
{
    const QJsonObject row =
        Backend::client().from(EducationLog::table).insert(log.toMap()).select(QStringLiteral("id")).single();
    revision().bump();
    return row.value(QStringLiteral("id")).toString();
}

void EducationLogService::update(const QString& id, const EducationLog& log)
{
    RowWrites::update(EducationLog::table, id, log.toMap());
    revision().bump();
}

void EducationLogService::softDelete(const QString& id)
{
    RowWrites::softDelete(EducationLog::table, id);
    revision().bump();
}

void EducationLogService::setPdf(const QString& id, const QString& url, const QDateTime& at)
{
    RowWrites::update(EducationLog::table, id,
                      {{QStringLiteral("pdf_url"), url}, {QStringLiteral("pdf_uploaded_at"), localIsoDateTime(at)}});
    revision().bump();
}

QString EducationLogService::recordPdfKey(const std::optional<QString>& siteId, const QString& id, const QDateTime& at)
{
    const QString site = siteId.value_or(QString()).isEmpty() ? QStringLiteral("nosite") : *siteId;
    return QStringLiteral("education/%1/%2_%3.pdf").arg(site, id, at.toString(QStringLiteral("yyyyMMddHHmmss")));
}

QString EducationLogService::publishPdf(const QString& id, const std::optional<QString>& siteId, const QByteArray& pdf,
                                        const QDateTime& at)
{
    const StorageBucket bucket = Backend::client().storage().from(pdfBucket);
    const QString key = bucket.upload(recordPdfKey(siteId, id, at), pdf, QStringLiteral("application/pdf"),
                                      QStringLiteral("3600"), true);
    setPdf(id, bucket.getPublicUrl(key), at);
    return key;
}

RevisionCounter& EducationLogService::revision()
{
    return RevisionCounter::shared<EducationLogService>();
}

} // namespace veltaro
