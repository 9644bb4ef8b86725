#pragma once

#include <QString>

#include <functional>

namespace veltaro {

// Deletes an archived document's source record through the service that owns it, chosen
// by the archive row's exact type name (ArchiveRegistry::sourceDeleteBranches). The
// archive entry itself is left to the caller, who removes it only after this succeeded.
class DocSourceDelete {
public:
    // Throws with a Korean message when the owner's delete fails or changes no row, and
    // for a known type whose owner cannot delete yet. A text that is not a document type
    // deletes nothing and only writes a debug line.
    static void softDelete(const QString& docType, const QString& sourceDocId);
    // A list's "삭제" of one document: its source as softDelete deletes it, then its archive
    // entry, which stays when the source delete failed. `alongside` (the list's read of its
    // rows) runs beside the entry's removal, once the source is deleted, and must not throw.
    // A text that is not a document type with a branch deletes nothing and throws.
    static void deleteDocument(const QString& docType, const QString& sourceDocId,
                               const std::function<void()>& alongside = {});
};

} // namespace veltaro
