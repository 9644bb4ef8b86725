#pragma once

// The schema the migrations declare, kept in the data folder so that a start whose
// migrations are all applied and unchanged does not read their DDL again. The file is
// stored data: whatever it holds, reading answers a schema or nothing, and nothing means
// the migrations are read as before.

#include "platform/embedded/schema.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace veltaro::embedded {

// The cache's name in the data folder.
inline const QString kSchemaCacheFile = QStringLiteral("schema-cache");

// What the migrations are: their names and bytes in the order they are applied.
QByteArray migrationsDigest(const QList<QPair<QString, QByteArray>>& migrations);

// The cache's key, drawn from the data folder's secret.
QByteArray schemaCacheKey(const QByteArray& secret);

// The cache of `schema` for migrations of `digest`, its hash keyed with the data folder's
// secret `key` (at least 16 bytes), so a cache the program did not write is never read.
// Empty for a schema it cannot hold.
QByteArray writeSchemaCache(const Schema& schema, const QByteArray& digest, const QByteArray& key);

// The schema a cache holds, when it was written for `digest` with `key` and is whole.
std::optional<Schema> readSchemaCache(const QByteArray& cache, const QByteArray& digest, const QByteArray& key);

// The schema part of a cache, unchecked (the fuzz target drives it past the checks).
std::optional<Schema> readSchemaPayload(QByteArrayView payload);

} // namespace veltaro::embedded
