#pragma once

#include "models/archive/document_archive_row.h"
#include "services/archive/archive_entry.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// A stored row with the archive entry its document's last save wrote.
struct SavedRow {
    QJsonObject row;
    DocumentArchiveRow entry;
};

enum class SavedDeletion { soft, outright };

// The row of `table` with `id` and the archive entry of (`docType`, `id`), read together (one
// round trip); nothing when the row is gone, soft deleted (unless the table deletes
// outright), or was never archived. Throws when a read fails.
std::optional<SavedRow> savedRow(const QString& docType, const QString& table, const QString& id,
                                 SavedDeletion deletion = SavedDeletion::soft);

// The same as a record.
template <typename Record>
struct SavedDocument {
    Record record;
    DocumentArchiveRow entry;

    // The type's own entry, under the entry's site name where the record carries none.
    ArchiveEntry keepSiteName(ArchiveEntry fresh) const
    {
        if (fresh.siteName.isEmpty())
            fresh.siteName = entry.siteName;
        return fresh;
    }
};

template <typename Record>
std::optional<SavedDocument<Record>> savedDocument(const QString& docType, const QString& table, const QString& id,
                                                   SavedDeletion deletion = SavedDeletion::soft)
{
    std::optional<SavedRow> saved = savedRow(docType, table, id, deletion);
    if (!saved)
        return std::nullopt;
    return SavedDocument<Record>{Record::fromMap(saved->row), std::move(saved->entry)};
}

} // namespace veltaro
