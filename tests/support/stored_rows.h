#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro::test {

// Reads and writes of stored data as the signed-in account, for a test to set up rows and
// look at what a service left behind. A refused request throws as the backend's does.

// Inserts one row; answers its id.
QString insertRow(const QString& table, const QJsonObject& row);
void insertRows(const QString& table, const QJsonArray& rows);

// Every row of `table` the account reads, with these columns.
QJsonArray tableRows(const QString& table, const QString& columns = QStringLiteral("*"));

// The rows of `table` whose `column` holds `value`.
QJsonArray rowsWhere(const QString& table, const QString& column, const QString& value,
                     const QString& columns = QStringLiteral("*"));
// The one row of `table` whose `column` holds `value`; throws when there is none or several.
QJsonObject rowWhere(const QString& table, const QString& column, const QString& value,
                     const QString& columns = QStringLiteral("*"));
// The row of `table` with this id, every column.
QJsonObject storedRow(const QString& table, const QString& id);
// The rows of `table` whose columns hold the values of `equal`, ascending by the columns of
// `orderBy` in turn.
QJsonArray orderedRows(const QString& table, const QStringList& orderBy, const QJsonObject& equal = {},
                       const QString& columns = QStringLiteral("*"));

// Sets `changes` in the rows of `table` whose `column` holds `value`.
void updateRows(const QString& table, const QString& column, const QString& value, const QJsonObject& changes);
// The same, answering the ids of the rows it changed.
QJsonArray updatedRows(const QString& table, const QString& column, const QString& value, const QJsonObject& changes);
void removeRows(const QString& table, const QString& column, const QString& value);

// The bytes stored under `key`, or nothing when there is no such object.
std::optional<QByteArray> storedObject(const QString& bucket, const QString& key);
// The same; throws when the object cannot be read.
QByteArray downloadObject(const QString& bucket, const QString& key);

// Stores `bytes` under `key`, replacing what is there; throws when refused.
void putObject(const QString& bucket, const QString& key, const QByteArray& bytes,
               const QString& contentType = QString());
void removeObjects(const QString& bucket, const QStringList& keys);

// The address a row keeps for a stored object of a public bucket.
QString publicUrl(const QString& bucket, const QString& key);

// The archive entry of the document `sourceId`; an empty object unless there is exactly one.
QJsonObject archivedRow(const QString& sourceId);

} // namespace veltaro::test
