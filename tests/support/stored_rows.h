#pragma once

#include "platform/backend/backend_client.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace veltaro::test {

// Reads and writes of stored data as the signed-in account, for a test to set up rows and
// look at what a service left behind.

// Inserts one row; answers its id.
inline QString insertRow(const QString& table, const QJsonObject& row)
{
    return Backend::client().from(table).insert(row).select("id").single().value("id").toString();
}

// Every row of `table` the account reads.
inline QJsonArray tableRows(const QString& table)
{
    return Backend::client().from(table).select("*").execute();
}

// The bytes stored under `key`, or nothing when there is no such object.
inline std::optional<QByteArray> storedObject(const QString& bucket, const QString& key)
{
    try {
        return Backend::client().storage().from(bucket).download(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

inline void putObject(const QString& bucket, const QString& key, const QByteArray& bytes)
{
    Backend::client().storage().from(bucket).upload(key, bytes, QString(), QStringLiteral("3600"), true);
}

} // namespace veltaro::test
