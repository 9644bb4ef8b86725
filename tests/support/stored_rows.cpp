#include "support/stored_rows.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"

namespace veltaro::test {

QString insertRow(const QString& table, const QJsonObject& row)
{
    return Backend::client().from(table).insert(row).select("id").single().value("id").toString();
}

QJsonArray tableRows(const QString& table)
{
    return Backend::client().from(table).select("*").execute();
}

std::optional<QByteArray> storedObject(const QString& bucket, const QString& key)
{
    try {
        return Backend::client().storage().from(bucket).download(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void putObject(const QString& bucket, const QString& key, const QByteArray& bytes)
{
    Backend::client().storage().from(bucket).upload(key, bytes, QString(), QStringLiteral("3600"), true);
}

QJsonObject archivedRow(const QString& sourceId)
{
    const QJsonArray rows = Backend::client().from("document_archive").select().eq("source_doc_id", sourceId).execute();
    return rows.size() == 1 ? rows.first().toObject() : QJsonObject{};
}

} // namespace veltaro::test
