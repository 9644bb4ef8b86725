#include "services/workplan/work_plan_service.h"

#include "services/archive/archive_background.h"
#include "services/workplan/work_plan_pdf.h"

#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/image/scaled_image.h"
#include "services/core/object_key.h"
#include "services/core/row_writes.h"

namespace veltaro {

QList<WorkPlanLog> WorkPlanService::list(const std::optional<QString>& siteId)
{
    PostgrestQuery query = Backend::client().from(table).select(QStringLiteral("*"));
    query.isNull(QStringLiteral("deleted_at"));
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    query.order(QStringLiteral("write_date"), false, NullsOrder::Last)
        .order(QStringLiteral("created_at"), false, NullsOrder::Last);
    return recordsOf<WorkPlanLog>(query.execute());
}

WorkPlanLog WorkPlanService::create(const WorkPlanLog& log)
{
    WorkPlanLog created = WorkPlanLog::fromMap(Backend::client().from(table).insert(log.toInsert()).select().single());
    revision().bump();
    return created;
}

void WorkPlanService::update(const QString& id, const QJsonObject& values)
{
    RowWrites::update(table, id, values);
    revision().bump();
}

void WorkPlanService::softDelete(const QString& id)
{
    RowWrites::softDelete(table, id);
    revision().bump();
}

WorkPlanService::StoredFile WorkPlanService::uploadSectionFile(const QString& planId, const QString& nameKey,
                                                               const QString& fileName, const QByteArray& bytes)
{
    const QString ext = plainExtension(fileName);
    // Everything but an attached PDF is drawn as a picture on screen and in the PDF.
    if (ext.compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
        requireDecodableImage(bytes, fileName);
    const QString key = planId + QLatin1Char('/') + nameKey + QLatin1Char('_')
                        + QString::number(Clock::instance().now().toMSecsSinceEpoch()) + QLatin1Char('.') + ext;
    const StorageBucket files = Backend::client().storage().from(bucket);
    files.upload(key, bytes, contentTypeForKey(key), QStringLiteral("3600"), true);
    return {files.getPublicUrl(key), key};
}

QString WorkPlanService::save(const EnsureId& ensureId, const WorkPlanLog& log, const WorkPlanType& kind,
                             const QList<PhotoCaptionWrite>& captions, bool archive, const QString& siteName)
{
    const QString planId =
        createOrUpdate(ensureId, [&] { return create(log).id; }, [&](const QString& id) { update(id, log.toInsert()); });
    PhotoSheetService::updateCaptions(captions);
    if (archive) {
        WorkPlanLog stored = log;
        stored.id = planId;
        archiveNow([&] { return WorkPlanPdf::buildBytes(stored, kind); }, WorkPlanPdf::archiveEntry(stored, siteName));
    }
    return planId;
}

RevisionCounter& WorkPlanService::revision() { return RevisionCounter::shared<WorkPlanService>(); }

} // namespace veltaro
