#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro::test {

// Reads and writes of stored data as the signed-in account, for a test to set up rows and
// look at what a service left behind.

// Inserts one row; answers its id.
QString insertRow(const QString& table, const QJsonObject& row);

// Every row of `table` the account reads.
QJsonArray tableRows(const QString& table);

// The bytes stored under `key`, or nothing when there is no such object.
std::optional<QByteArray> storedObject(const QString& bucket, const QString& key);

void putObject(const QString& bucket, const QString& key, const QByteArray& bytes);

// The archive entry of the document `sourceId`; an empty object unless there is exactly one.
QJsonObject archivedRow(const QString& sourceId);

} // namespace veltaro::test
