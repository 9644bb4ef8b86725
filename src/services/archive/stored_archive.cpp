/*
 * Maps document types and photo owner types onto the rules of ArchiveRegistry and queues a fresh
 * archive run for a stored document. Errors inside the queued job are caught there and handed to
 * ArchiveRetry, so they do not reach the queue.
 */
#include "services/archive/stored_archive.h"

#include "platform/async/async.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/archive_registry.h"
#include "services/archive/archive_retry.h"

#include <QDebug>

namespace veltaro {

void StoredArchive::refreshSoon(const QString& docType, const QString& docId)
{
    if (docType.isEmpty() || docId.isEmpty())
        return;
    for (const StoredRefresh& rule : ArchiveRegistry::storedRefreshes())
        if (rule.docType == docType) {
            // The job holds its own copies of the archive function and both ids, since it may run
            // after this call has returned.
            ArchiveQueue::request(
                docType, docId, [archive = rule.archive, docType, docId] {
                    try {
                        archive(docId);
                    } catch (...) {
                        // The document could not be read: owed, and built again from what is stored
                        // by the retry, which the window offers.
                        const QString reason = errorText(std::current_exception());
                        qDebug().noquote()
                            << QStringLiteral("보관 허브 반영 실패 [%1] id=%2: %3").arg(docType, docId, reason);
                        ArchiveRetry::failed({.docType = docType, .sourceDocId = docId, .title = docType}, reason, {});
                    }
                });
            return;
        }
}

QString StoredArchive::docTypeOfPhotoOwner(const QString& ownerType)
{
    // Without this check an empty owner type would match any rule whose photoOwnerType is empty.
    if (!ownerType.isEmpty())
        for (const StoredRefresh& rule : ArchiveRegistry::storedRefreshes())
            if (rule.photoOwnerType == ownerType)
                return rule.docType;
    return {};
}

} // namespace veltaro
