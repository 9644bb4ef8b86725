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
    QString docType; // exactly one of DocumentArchiveService::docTypes()
    std::function<void(const QString& sourceDocId)> softDelete;
};

// How a saved document is archived again from what is stored after a write outside its save
// changed what it prints (StoredArchive::refreshSoon). `archive` runs on a worker thread and
// archives nothing when the document is gone, never archived, or a draft its save keeps
// unarchived.
struct StoredRefresh {
    QString docType;
    QString photoOwnerType; // the photo_sheet_items owner type whose photos it prints, if any
    std::function<void(const QString& id)> archive;
};

// Where each document type plugs into the archive: its block of the full rebuild, its branch
// of the source delete and, where photos or attachments are written outside its save, how it
// is archived again. Each area adds its own in its folder (register<Area>Archive below), when
// its list operation, PDF builder and soft delete exist, so the archive names no area.
class ArchiveRegistry {
public:
    void add(RebuildBlock block) { blocks_.append(std::move(block)); }
    void add(SourceDeleteBranch branch) { deletes_.append(std::move(branch)); }
    void add(StoredRefresh refresh) { refreshes_.append(std::move(refresh)); }

    // Every area's, registered once on first use; thread-safe.
    static const ArchiveRegistry& all();

    // The rebuild's blocks, in the order of their numbers (the order backfillAll runs them).
    static const QList<RebuildBlock>& rebuildBlocks() { return all().blocks_; }
    // The source-delete branches, one per document type that has one.
    static const QList<SourceDeleteBranch>& sourceDeleteBranches() { return all().deletes_; }
    // The stored refreshes, one per document type that has one.
    static const QList<StoredRefresh>& storedRefreshes() { return all().refreshes_; }

private:
    QList<RebuildBlock> blocks_;
    QList<SourceDeleteBranch> deletes_;
    QList<StoredRefresh> refreshes_;
};

// One registration function per area; each lives beside that area's services.
void registerWorkplanArchive(ArchiveRegistry& registry);
void registerEduArchive(ArchiveRegistry& registry);
void registerTbmArchive(ArchiveRegistry& registry);
void registerRiskArchive(ArchiveRegistry& registry);
void registerDailyArchive(ArchiveRegistry& registry);
void registerHeatArchive(ArchiveRegistry& registry);
void registerCostArchive(ArchiveRegistry& registry);
void registerPhotoSheetArchive(ArchiveRegistry& registry);

} // namespace veltaro
