/*
 * Reads and writes worker profile rows through the backend's query builder and puts signature and
 * photo files in the bucket. A read adds its filters to a fresh query, leaves out rows with
 * deleted_at set and turns the returned JSON into WorkerProfile values. Updates address one row by
 * profile id, and the columns for filing, waiting and editing come from small builders that a
 * caller can also use in a save of its own. An upload returns a public URL and changes no row, so
 * the caller has to store that URL in a profile. No state is kept between calls.
 */
#include "services/sites/worker_profile_service.h"

#include "models/kit/json_fields.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/postgrest_filter.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "services/kit/object_key.h"

#include <QRegularExpression>

namespace veltaro {

namespace {
// A new query for each call: the filter and order methods change the query object itself, so a
// shared one would carry over earlier filters.
PostgrestQuery profiles() { return Backend::client().from(WorkerProfileService::table); }

PostgrestQuery& newestFirst(PostgrestQuery& query)
{
    // The order of the calls counts: created_at only decides between rows with the same
    // submit_date. NullsOrder::Last is explicit because PostgreSQL puts nulls first in a
    // descending sort.
    return query.order(QStringLiteral("submit_date"), false, NullsOrder::Last)
        .order(QStringLiteral("created_at"), false, NullsOrder::Last);
}

// Keeps the server's row order. An element that is not an object is read as an empty object, so
// the result is as long as the array.
QList<WorkerProfile> read(const QJsonArray& rows)
{
    QList<WorkerProfile> out;
    out.reserve(rows.size());
    for (const QJsonValue& row : rows)
        out << WorkerProfile::fromJson(row.toObject());
    return out;
}

qint64 epochMs() { return Clock::instance().now().toMSecsSinceEpoch(); }

// An unset value becomes an explicit JSON null, which clears the column in an update; leaving the
// key out would keep the old value.
QJsonValue nullable(const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(); }
QJsonValue nullable(const std::optional<int>& v) { return v ? QJsonValue(*v) : QJsonValue(); }

// The URL is built after the upload, so a failed upload that throws gives the caller no URL to
// save.
QString upload(const QString& key, const QByteArray& bytes, const QString& contentType)
{
    const StorageBucket docs = Backend::client().storage().from(WorkerProfileService::bucket);
    docs.upload(key, bytes, contentType, QStringLiteral("3600"), true);
    return docs.getPublicUrl(key);
}
} // namespace

QList<WorkerProfile> WorkerProfileService::list(const std::optional<QStringList>& siteIds)
{
    // An empty list and nullopt are opposites here: nullopt skips the site filter below and reads
    // all sites. Merging the two would turn "no sites" into "every site".
    if (siteIds && siteIds->isEmpty())
        return {};
    PostgrestQuery query = profiles();
    query.select().isNull(QStringLiteral("deleted_at"));
    if (siteIds)
        query.in_(QStringLiteral("site_id"), FilterValue::listOf(*siteIds));
    return read(newestFirst(query).execute());
}

QList<WorkerProfile> WorkerProfileService::attendeesForLog(const QString& educationLogId)
{
    PostgrestQuery query = profiles();
    // Sorted by creation alone: profiles filed by moveToLog carry the log's submit_date, so that
    // column would not tell them apart.
    query.select()
        .eq(QStringLiteral("education_log_id"), educationLogId)
        .isNull(QStringLiteral("deleted_at"))
        .order(QStringLiteral("created_at"), false, NullsOrder::Last);
    return read(query.execute());
}

QList<WorkerProfile> WorkerProfileService::candidatesForLog(const std::optional<QString>& siteId,
                                                            const QString& educationLogId)
{
    const QString column = QStringLiteral("education_log_id");
    PostgrestQuery query = profiles();
    // The conditions are joined by AND, with the OR as one of them. For log 7, a profile with log
    // null or 7 passes and one with log 8 does not. Null needs its own term because SQL equality
    // does not match it.
    query.select()
        .isNull(QStringLiteral("deleted_at"))
        .or_({Filter::isNull(column), Filter::eq(column, educationLogId)});
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    return read(newestFirst(query).execute());
}

// Filters and orders that are given the path act on the embedded profiles, not on the log row, so
// a log without candidates still comes back, with an empty list.
std::pair<QJsonObject, std::optional<QList<WorkerProfile>>>
WorkerProfileService::educationLogWithCandidates(const QString& educationLogId)
{
    // Through the log's site: education_logs.site_id -> sites <- worker_profiles.site_id.
    const QString path = QStringLiteral("sites.") + table;
    const QString column = QStringLiteral("education_log_id");
    PostgrestQuery query = Backend::client().from(QStringLiteral("education_logs"));
    // Expands to "*,sites(worker_profiles(*))": the log's columns plus its site object, which
    // holds the profiles.
    query.select(QStringLiteral("*,sites(%1(*))").arg(table))
        .eq(QStringLiteral("id"), educationLogId)
        .isNull(path + QStringLiteral(".deleted_at"))
        .or_({Filter::isNull(column), Filter::eq(column, educationLogId)}, path)
        .order(QStringLiteral("submit_date"), false, NullsOrder::Last, path)
        .order(QStringLiteral("created_at"), false, NullsOrder::Last, path);
    const QJsonObject row = query.single();
    const QJsonValue site = row.value(QStringLiteral("sites"));
    // The site is null when the log has none or it can't be read. nullopt tells the caller to ask
    // again with candidatesForLog; an empty list would claim that there are no candidates.
    if (!site.isObject())
        return {row, std::nullopt};
    return {row, read(site.toObject().value(table).toArray())};
}

// Nulls of the log are copied too: a log without a company name clears the one on the profile.
QJsonObject WorkerProfileService::logFiling(const QString& educationLogId, const WorkerSetKey& logKey)
{
    return {
        {"site_id", nullable(logKey.siteId)},
        {"submit_date", json::wireDateOrNull(logKey.submitDate)},
        {"edu_category", nullable(logKey.eduCategory)},
        {"special_work_no", nullable(logKey.specialWorkNo)},
        {"doc_no", nullable(logKey.docNo)},
        {"company_name", nullable(logKey.companyName)},
        {"education_log_id", educationLogId},
    };
}

void WorkerProfileService::moveToLog(const QString& profileId, const QString& educationLogId,
                                     const WorkerSetKey& logKey)
{
    // The key and the log id go in one update, so the profile can't end up in the log with its
    // former key.
    profiles().update(logFiling(educationLogId, logKey)).eq(QStringLiteral("id"), profileId).execute();
}

// The null has to be sent, as an empty object would change nothing. The set key that moveToLog
// wrote stays on the profile.
QJsonObject WorkerProfileService::waiting() { return {{"education_log_id", QJsonValue()}}; }

void WorkerProfileService::assign(const QString& profileId)
{
    profiles().update(waiting()).eq(QStringLiteral("id"), profileId).execute();
}

QString WorkerProfileService::clone(const WorkerProfile& source, const QString& companyName, int docNo,
                                    const QString& eduCategory, const std::optional<QString>& educationLogId,
                                    std::optional<int> specialWorkNo, const QDate& submitDate)
{
    // Inserts a new row; the source's row is not written.
    return create(source.cloneWith(companyName, docNo, eduCategory, educationLogId, specialWorkNo, submitDate));
}

QString WorkerProfileService::create(const WorkerProfile& profile)
{
    // The insert returns the id of the stored row, which saves a second read.
    const QJsonObject row = profiles().insert(profile.toMap()).select(QStringLiteral("id")).single();
    return row.value(QStringLiteral("id")).toString();
}

QJsonObject WorkerProfileService::updateRow(const WorkerProfile& profile)
{
    // create needs the full map, including the log id. Here that id is removed, or a form opened
    // before a moveToLog would write the older assignment back.
    QJsonObject row = profile.toMap();
    row.remove(QStringLiteral("education_log_id"));
    return row;
}

void WorkerProfileService::update(const QString& profileId, const WorkerProfile& profile)
{
    profiles().update(updateRow(profile)).eq(QStringLiteral("id"), profileId).execute();
}

void WorkerProfileService::softDelete(const QString& profileId)
{
    // The row stays in the table; the reads above skip it once deleted_at is set.
    const QString now = Clock::instance().now().toString(Qt::ISODateWithMs);
    profiles().update({{"deleted_at", now}}).eq(QStringLiteral("id"), profileId).execute();
}

QString WorkerProfileService::uploadSignature(const QByteArray& png)
{
    // Time and random part give each upload its own key, so a new signature does not replace an
    // earlier object.
    return upload(signatureObjectKey(epochMs(), randomKeyPart()), png, QStringLiteral("image/png"));
}

QString WorkerProfileService::uploadPhoto(const QByteArray& bytes, const QString& fileName)
{
    return upload(photoObjectKey(epochMs(), randomKeyPart(), fileName), bytes,
                  QStringLiteral("application/octet-stream"));
}

QString WorkerProfileService::photoObjectKey(qint64 epochMs, const QString& randomPart, const QString& fileName)
{
    static const QRegularExpression notAlnum(QStringLiteral("[^a-zA-Z0-9]"));
    const QString stem = QStringLiteral("photo/") + QString::number(epochMs) + QLatin1Char('_') + randomPart;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return stem;
    // Dropping other characters keeps "/" and the like out of the key. "a.b.JP-G" gives "JPG";
    // "photo." leaves nothing, so the bare stem is used.
    const QString extension = fileName.mid(dot + 1).remove(notAlnum);
    return extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
}

QString WorkerProfileService::signatureObjectKey(qint64 epochMs, const QString& randomPart)
{
    return QStringLiteral("sign/") + QString::number(epochMs) + QLatin1Char('_') + randomPart + QStringLiteral(".png");
}

QString WorkerProfileService::randomKeyPart() { return randomObjectKeyPart(); }

} // namespace veltaro
