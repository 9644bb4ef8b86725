/*
 * Registers photo sheets with the archive in three ways: as a numbered block that lists the sheets
 * and builds each one's PDF, as the branch that deletes a sheet by id, and as the refresh of one
 * stored sheet. The block and the refresh both take their entry from archiveEntry, so a refreshed
 * PDF is filed the same way as one from a full run.
 */
#include "models/photosheet/photo_owner_type.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_registry.h"
#include "services/archive/saved_document.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/photosheet/photo_sheet_service.h"

namespace veltaro {

void registerPhotoSheetArchive(ArchiveRegistry& registry)
{
    // 14 사진대지
    registry.add(recordBlock<PhotoSheet>({
        .number = 14,
        .label = QStringLiteral("사진대지"),
        .docType = PhotoSheetService::docType,
        .list = [] { return PhotoSheetService::listSheets(); },
        .idOf = [](const PhotoSheet& sheet) { return sheet.id; },
        .archive =
            [](const PhotoSheet& sheet, RebuildRun& run) {
                run.put(PhotoSheetPdf::buildBytes(sheet), PhotoSheetService::archiveEntry(sheet));
            },
    }));

    registry.add(SourceDeleteBranch{QStringLiteral("사진대지"),
                                    [](const QString& id) { PhotoSheetService::softDeleteSheet(id); }});

    registry.add(StoredRefresh{PhotoSheetService::docType, PhotoOwnerType::independent, [](const QString& id) {
                                   // The sheet is looked up by id, so the PDF is built from the
                                   // saved record; when none is found, nothing is archived.
                                   const auto saved = savedDocument<PhotoSheet>(PhotoSheetService::docType,
                                                                                PhotoSheetService::sheetsTable, id);
                                   if (saved)
                                       archiveNow([&] { return PhotoSheetPdf::buildBytes(saved->record); },
                                                  PhotoSheetService::archiveEntry(saved->record));
                               }});
}

} // namespace veltaro
