/*
 * Reads and writes work plan rows, uploads their section files, and builds the editor's save and
 * copy on top of those. The single-row writes bump the shared revision only after their request
 * returns, so one that throws leaves the counter as it was. Save and copy first settle the plan's
 * id through the caller's EnsureId, then write the captions, and start the archive build last, so
 * a plan whose write threw is not archived.
 */
#include "services/workplan/work_plan_service.h"

#include "services/archive/archive_background.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/workplan/work_plan_pdf.h"

#include "models/photosheet/photo_sheet_item.h"
#include "platform/async/async.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "platform/image/scaled_image.h"
#include "services/archive/archive_entry.h"
#include "services/kit/object_key.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/photosheet/photo_sheet_service.h"

#include <QDebug>

namespace veltaro {

QList<WorkPlanLog> WorkPlanService::list(const std::optional<QString>& siteId)
{
    PostgrestQuery query = Backend::client().from(table).select(QStringLiteral("*"));
    query.isNull(QStringLiteral("deleted_at"));
    // Only nullopt means all sites; a value that is present is sent as a filter even when it is
    // empty.
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    // Postgres puts nulls first in a descending sort, so without Last the plans lacking a write
    // date would head the list.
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
    // With plan id "p1", name key "map", extension "png" and clock 1700000000000 the key is
    // "p1/map_1700000000000.png". The time gives a later upload its own key, so a URL already
    // saved in a plan keeps showing the earlier file.
    const QString key = planId + QLatin1Char('/') + nameKey + QLatin1Char('_')
                        + QString::number(Clock::instance().now().toMSecsSinceEpoch()) + QLatin1Char('.') + ext;
    const StorageBucket files = Backend::client().storage().from(bucket);
    files.upload(key, bytes, contentTypeForKey(key), QStringLiteral("3600"), true);
    return {files.getPublicUrl(key), key};
}

namespace {
void archiveStoredPlan(WorkPlanLog stored, const QString& planId, const WorkPlanType& kind, const QString& siteName)
{
    // The PDF has photo pages only for a stored plan, so the copy must carry the id its row was
    // written under, which the editor's log may lack.
    stored.id = planId;
    // The build can outlive this call, so it captures copies. The entry is worked out before the
    // build starts, which fixes "today" for a plan without a write date at the moment of saving.
    archiveInBackground([stored, kind] { return WorkPlanPdf::buildBytes(stored, kind); },
                        WorkPlanPdf::archiveEntry(stored, siteName));
}

// Undoing a copy's first step must not hide why the copy failed.
template <typename Undo>
void undoQuietly(Undo undo)
{
    // An exception escaping from here would leave the caller's catch block in place of the one
    // being handled. Swallowed, it lets the caller's bare throw raise the first failure again.
    try {
        undo();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("복사 되돌리기 실패: ") + errorText(std::current_exception());
    }
}
} // namespace

QString WorkPlanService::save(const EnsureId& ensureId, const WorkPlanLog& log, const WorkPlanType& kind,
                              const QList<PhotoCaptionWrite>& captions, bool archive, const QString& siteName)
{
    // The plan and its captions in one request.
    const QString planId = ensureId(newRowId);
    DocumentSave save;
    save.put(table, planId, log.toInsert());
    PhotoSheetService::addCaptions(save, captions);
    save.run();
    revision().bump();
    if (archive)
        archiveStoredPlan(log, planId, kind, siteName);
    return planId;
}

QString WorkPlanService::copyFrom(const EnsureId& ensureId, const WorkPlanLog& log, const QString& sourceId,
                                  const WorkPlanType& kind, const QList<PhotoCaptionWrite>& captions,
                                  const QString& siteName)
{
    const QString planId = createOrUpdate(
        ensureId,
        [&] {
            // The id is returned to createOrUpdate only once the photos are copied, so a failed
            // copy gives it no id to keep and the next try creates a fresh plan.
            const QString made = create(log).id;
            try {
                PhotoSheetService::copyItems(sourceId, made);
            } catch (...) {
                // create has already bumped the revision, so a list may show the half-made plan;
                // softDelete bumps again and list() then leaves the row out.
                undoQuietly([&] { softDelete(made); });
                throw;
            }
            return made;
        },
        [&](const QString& id) {
            // Photos go first: if copying them throws, the kept plan's columns are still
            // unwritten. The returned items are exactly what a failed update must take back,
            // leaving photos the plan already had alone.
            const QList<PhotoSheetItem> added = PhotoSheetService::copyItems(sourceId, id);
            try {
                update(id, log.toInsert());
            } catch (...) {
                // The copies share the earlier plan's objects, so removing them keeps the files.
                for (const PhotoSheetItem& item : added)
                    undoQuietly([&] { PhotoSheetService::deleteItem(item); });
                throw;
            }
        });
    DocumentSave save;
    PhotoSheetService::addCaptions(save, captions);
    save.run();
    archiveStoredPlan(log, planId, kind, siteName);
    return planId;
}

RevisionCounter& WorkPlanService::revision() { return RevisionCounter::shared<WorkPlanService>(); }

} // namespace veltaro
