/*
 * Each function builds one request on the shared Backend::client() and runs it before returning,
 * so what it reads or changes depends on who is signed in at the call. Nothing is cached between
 * calls: a read after a write asks the backend again. Table helpers chain a filter onto the
 * table's query, while object helpers go through the storage client's bucket.
 */
#include "support/stored_rows.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"

namespace veltaro::test {

QString insertRow(const QString& table, const QJsonObject& row)
{
    // Selecting "id" makes the insert hand back the new row, and single() takes it as one object.
    return Backend::client().from(table).insert(row).select("id").single().value("id").toString();
}

void insertRows(const QString& table, const QJsonArray& rows) { Backend::client().from(table).insert(rows).execute(); }

QJsonArray tableRows(const QString& table, const QString& columns)
{
    return Backend::client().from(table).select(columns).execute();
}

QJsonArray rowsWhere(const QString& table, const QString& column, const QString& value, const QString& columns)
{
    return Backend::client().from(table).select(columns).eq(column, value).execute();
}

QJsonObject rowWhere(const QString& table, const QString& column, const QString& value, const QString& columns)
{
    return Backend::client().from(table).select(columns).eq(column, value).single();
}

QJsonObject storedRow(const QString& table, const QString& id) { return rowWhere(table, QStringLiteral("id"), id); }

QJsonArray orderedRows(const QString& table, const QStringList& orderBy, const QJsonObject& equal,
                       const QString& columns)
{
    // The query is kept in a variable because the number of filters and sort columns varies; eq()
    // and order() change it in place, so their results can be dropped.
    PostgrestQuery query = Backend::client().from(table).select(columns);
    // Filters add up, so a row must match every entry. Values go in as text: true becomes "true"
    // and 5 becomes "5", while a JSON null becomes an empty string and does not test for null.
    for (auto it = equal.begin(); it != equal.end(); ++it)
        query.eq(it.key(), it.value().toVariant().toString());
    // The first column sorts first and later ones break its ties, so the order of `orderBy`
    // matters.
    for (const QString& column : orderBy)
        query.order(column);
    return query.execute();
}

void updateRows(const QString& table, const QString& column, const QString& value, const QJsonObject& changes)
{
    Backend::client().from(table).update(changes).eq(column, value).execute();
}

QJsonArray updatedRows(const QString& table, const QString& column, const QString& value, const QJsonObject& changes)
{
    // Without the select the changed rows would not come back; an empty array means the filter
    // matched no row the account may change.
    return Backend::client().from(table).update(changes).eq(column, value).select(QStringLiteral("id")).execute();
}

void removeRows(const QString& table, const QString& column, const QString& value)
{
    Backend::client().from(table).remove().eq(column, value).execute();
}

std::optional<QByteArray> storedObject(const QString& bucket, const QString& key)
{
    // Any std::exception ends as nothing, so a refused or failed download looks the same as a
    // missing object. Use downloadObject where the difference matters.
    try {
        return Backend::client().storage().from(bucket).download(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QByteArray downloadObject(const QString& bucket, const QString& key)
{
    return Backend::client().storage().from(bucket).download(key);
}

void putObject(const QString& bucket, const QString& key, const QByteArray& bytes, const QString& contentType)
{
    Backend::client().storage().from(bucket).upload(key, bytes, contentType, QStringLiteral("3600"), true);
}

void removeObjects(const QString& bucket, const QStringList& keys)
{
    Backend::client().storage().from(bucket).remove(keys);
}

QString publicUrl(const QString& bucket, const QString& key)
{
    return Backend::client().storage().from(bucket).getPublicUrl(key);
}

QJsonObject archivedRow(const QString& sourceId)
{
    // Two entries for one document give an empty object just as none does, so a duplicate cannot
    // pass as its first row.
    const QJsonArray rows = Backend::client().from("document_archive").select().eq("source_doc_id", sourceId).execute();
    return rows.size() == 1 ? rows.first().toObject() : QJsonObject{};
}

} // namespace veltaro::test
