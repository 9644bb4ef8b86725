/*
 * Pairs a table row with its archive entry by running both reads side by side, each filling its
 * own variable, and combines them once both have finished.
 */
#include "services/archive/saved_document.h"

#include "platform/async/together.h"
#include "platform/backend/backend_client.h"
#include "services/archive/document_archive_service.h"

#include <QJsonArray>

namespace veltaro {

std::optional<SavedRow> savedRow(const QString& docType, const QString& table, const QString& id,
                                 SavedDeletion deletion)
{
    QJsonArray rows;
    std::optional<DocumentArchiveRow> entry;
    runTogether({[&] {
                     PostgrestQuery query = Backend::client().from(table).select();
                     query.eq(QStringLiteral("id"), id);
                     // Tables that delete outright are queried without this filter on deleted_at.
                     if (deletion == SavedDeletion::soft)
                         query.isNull(QStringLiteral("deleted_at"));
                     rows = query.limit(1).execute();
                 },
                 [&] { entry = DocumentArchiveService::find(docType, id); }});
    // Half a result is no result: a row without an entry, or an entry without a row, gives
    // nothing.
    if (rows.isEmpty() || !entry)
        return std::nullopt;
    return SavedRow{rows.first().toObject(), *entry};
}

} // namespace veltaro
