#pragma once

// The migrations compiled into the program, known without reading them: a start whose data
// folder has them all applied, with a cache of the schema they declare, reads none of them.

#include <QByteArray>
#include <QStringList>

namespace veltaro::embedded {

// Their file names, in the order they apply.
const QStringList& builtInMigrationNames();

// Changes whenever a name or a byte of them does.
QByteArray builtInMigrationsDigest();

} // namespace veltaro::embedded
