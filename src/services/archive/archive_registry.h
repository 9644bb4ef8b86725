#pragma once

#include "services/archive/archive_rebuild.h"

#include <QList>
#include <QString>

#include <functional>

namespace veltaro {

// How the archive screen deletes one document type's source record by its id. It throws
// when nothing was deleted (a write that changed no row included), so the archive entry is
// never removed while its source stays.
struct SourceDeleteBranch {
    QString docType;  // exactly one of DocumentArchiveService::docTypes()
    std::function<void(const QString& sourceDocId)> softDelete;
};

// The one place where each document type plugs into the archive: its block of the full
// rebuild and its branch of the source delete. A document registers both here when its
// list operation, PDF builder and soft delete exist (DEVELOPING.md, "How to add a document").
class ArchiveRegistry {
public:
    // The rebuild's blocks; backfillAll runs them in the order of their numbers.
    static QList<RebuildBlock> rebuildBlocks();
    // The source-delete branches, one per document type that has one.
    static QList<SourceDeleteBranch> sourceDeleteBranches();
};

} // namespace veltaro
