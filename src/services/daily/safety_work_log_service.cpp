/*
 * Stores safety work logs as backend rows with a JSON content column and tells open lists about
 * changes. Single-log reads go through firstOf or fromMap, and the writes that set site, day and
 * content together start from placed. The revision is bumped after the backend call, so a write
 * that throws there triggers no reload. save also archives what it stored, while
 * saveAttendanceAuto leaves archiving to its caller.
 */
#include "services/daily/safety_work_log_service.h"

#include "models/kit/json_fields.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/clock/iso_offset.h"
#include "services/accounts/auth_service.h"
#include "services/archive/document_archive_service.h"
#include "services/daily/safety_work_log_pdf.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/sites/site_approval_settings_service.h"

#include <QDebug>

namespace veltaro {

namespace {
const QString kId = QStringLiteral("id");

// The text carries the UTC offset, so the stored time names one instant whatever zone the device
// is in.
QString now() { return isoWithOffset(Clock::instance().now()); }

// Holds only columns that may be written again on an existing row; callers add the ones meant for
// a new row themselves.
QJsonObject placed(const QJsonObject& content, const QDate& day, const QString& siteId)
{
    return {{QStringLiteral("site_id"), siteId},
            {QStringLiteral("log_date"), json::wireDate(day)},
            {QStringLiteral("content"), content},
            {QStringLiteral("updated_at"), now()}};
}

QJsonValue createdBy() { return json::orNull(AuthService::currentUserId()); }

// Looks at the first row only, so callers must order and limit the query themselves.
std::optional<SafetyWorkLog> firstOf(const QJsonArray& rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return SafetyWorkLog::fromMap(rows.first().toObject());
}
} // namespace

QList<SafetyWorkLog> SafetyWorkLogService::getAll(const std::optional<QString>& siteId)
{
    return recordsOf<SafetyWorkLog>(liveSiteRows(SafetyWorkLog::table, siteId, QStringLiteral("log_date")));
}

std::optional<SafetyWorkLog> SafetyWorkLogService::getById(const QString& id)
{
    return firstOf(Backend::client()
                       .from(SafetyWorkLog::table)
                       .select()
                       .eq(kId, id)
                       .isNull(QStringLiteral("deleted_at"))
                       .limit(1)
                       .execute());
}

std::optional<std::pair<SafetyWorkLog, std::optional<SiteApprovalSettings>>>
SafetyWorkLogService::getWithApproval(const QString& id)
{
    // The select asks for the log's own columns plus the settings reached through its site, so
    // both are parsed from the same row below.
    const QJsonArray rows = Backend::client()
                                .from(SafetyWorkLog::table)
                                .select(QStringLiteral("*,") + SiteApprovalSettingsService::throughSite())
                                .eq(kId, id)
                                .isNull(QStringLiteral("deleted_at"))
                                .limit(1)
                                .execute();
    if (rows.isEmpty())
        return std::nullopt;
    const QJsonObject row = rows.first().toObject();
    return std::pair{SafetyWorkLog::fromMap(row), SiteApprovalSettingsService::ofEmbedded(row)};
}

std::optional<SafetyWorkLog> SafetyWorkLogService::getByDate(const QString& siteId, const QDate& day)
{
    // A site may have several live logs for one day. Descending created_at with a limit of 1
    // settles which one counts.
    return firstOf(Backend::client()
                       .from(SafetyWorkLog::table)
                       .select()
                       .isNull(QStringLiteral("deleted_at"))
                       .eq(QStringLiteral("site_id"), siteId)
                       .eq(QStringLiteral("log_date"), json::wireDate(day))
                       .order(QStringLiteral("created_at"), false)
                       .limit(1)
                       .execute());
}

SafetyWorkLog SafetyWorkLogService::create(const QJsonObject& content, const QDate& day, const QString& siteId)
{
    QJsonObject row = placed(content, day, siteId);
    row.insert(QStringLiteral("pdf_url"), QJsonValue());
    row.insert(QStringLiteral("created_by"), createdBy());
    // select().single() makes the insert answer the stored row, including values the backend
    // filled in, such as the id.
    const SafetyWorkLog created =
        SafetyWorkLog::fromMap(Backend::client().from(SafetyWorkLog::table).insert(row).select().single());
    revision().bump();
    return created;
}

SafetyWorkLog SafetyWorkLogService::update(const QString& id, const QJsonObject& content,
                                           const std::optional<QString>& siteId, const std::optional<QDate>& day)
{
    // Only the given columns are sent, so an omitted site or day keeps its stored value.
    QJsonObject values{{QStringLiteral("content"), content}, {QStringLiteral("updated_at"), now()}};
    if (siteId)
        values.insert(QStringLiteral("site_id"), *siteId);
    if (day)
        values.insert(QStringLiteral("log_date"), json::wireDate(*day));
    const QJsonArray rows = Backend::client().from(SafetyWorkLog::table).update(values).eq(kId, id).select().execute();
    // An update whose id matches nothing is no backend error; it just answers an empty list, which
    // has to be turned into a failure here.
    if (rows.isEmpty())
        throw NoRowChangedError();
    revision().bump();
    return SafetyWorkLog::fromMap(rows.first().toObject());
}

void SafetyWorkLogService::softDelete(const QString& id)
{
    // Throws when no row changed, so the bump is reached only after a real delete.
    RowWrites::softDelete(SafetyWorkLog::table, id);
    revision().bump();
}

void SafetyWorkLogService::saveAttendanceAuto(const QJsonObject& content, const std::optional<QString>& id,
                                              const QDate& day, const QString& siteId)
{
    QJsonObject values = placed(content, day, siteId);
    // The stamp travels in the same write as the lists. If the write fails, neither is stored and
    // the next run can try again.
    values.insert(QStringLiteral("attendance_auto_at"), now());
    if (id) {
        values.insert(QStringLiteral("updated_at"), now());
        RowWrites::update(SafetyWorkLog::table, *id, values);
    } else {
        // Set only on insert, so filling an existing log keeps its original creator.
        values.insert(QStringLiteral("created_by"), createdBy());
        Backend::client().from(SafetyWorkLog::table).insert(values).execute();
    }
    revision().bump();
}

QString SafetyWorkLogService::save(const EnsureId& ensureId, const QJsonObject& content, const QDate& day,
                                   const QString& siteId, const QString& siteName)
{
    // One request, whose answer is the stored row the archive prints.
    const QString logId = ensureId(newRowId);
    // The full row is for creating the log and the bare placed columns are for updating it, so
    // saving again does not reset pdf_url or created_by.
    QJsonObject row = placed(content, day, siteId);
    row.insert(QStringLiteral("pdf_url"), QJsonValue());
    row.insert(QStringLiteral("created_by"), createdBy());
    DocumentSave save;
    save.put(SafetyWorkLog::table, logId, placed(content, day, siteId), row);
    // One put was queued, so its stored row is the first answer.
    const QJsonObject storedRow = save.run().at(0).toObject();
    // Bumped before archiving, so lists reload without waiting for the PDF or depending on its
    // success.
    revision().bump();
    // The log is already stored at this point. An error from parsing or archiving is only logged,
    // and the caller still gets the id.
    try {
        // A log deleted meanwhile is not archived again.
        if (!storedRow.value(QStringLiteral("deleted_at")).isString())
            SafetyWorkLogPdf::archive(SafetyWorkLog::fromMap(storedRow), siteName);
    } catch (const std::exception& error) {
        qDebug().noquote() << "안전업무일지 보관 허브 업로드 실패:" << QString::fromUtf8(error.what());
    }
    return logId;
}

// The counter is keyed by the service type, so writers and lists reach the same one without
// passing it around.
RevisionCounter& SafetyWorkLogService::revision() { return RevisionCounter::shared<SafetyWorkLogService>(); }

} // namespace veltaro
