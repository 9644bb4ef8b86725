#pragma once

#include <QString>

namespace veltaro {

// Archives a document again from what is stored, through the same builder and entry its save
// uses, after a write outside its save changed what it prints (a photo added, deleted or
// captioned on its page). Only a saved document is archived again: one with a live record and
// an archive entry, and not a draft where the document's save keeps drafts unarchived (a TBM
// log's "임시저장").
class StoredArchive {
public:
    // On a worker thread, in turn with the document's other archive runs (ArchiveQueue): asks
    // that arrive while one runs fold into one more run. Never throws; a failure is owed and
    // retried (ArchiveRetry), as a save's archive failure is. A type without a rule archives
    // nothing.
    static void refreshSoon(const QString& docType, const QString& docId);
    // The document type that prints the photos of a photo_sheet_items owner type.
    static QString docTypeOfPhotoOwner(const QString& ownerType);
};

} // namespace veltaro
