#include "services/archive/stored_archive.h"

#include "platform/async/async.h"
#include "services/archive/archive_queue.h"
#include "services/archive/archive_registry.h"

#include <QDebug>

namespace veltaro {

void StoredArchive::refreshSoon(const QString& docType, const QString& docId)
{
    if (docType.isEmpty() || docId.isEmpty())
        return;
    for (const StoredRefresh& rule : ArchiveRegistry::storedRefreshes())
        if (rule.docType == docType) {
            ArchiveQueue::request(docType, docId, [archive = rule.archive, docType, docId] {
                try {
                    archive(docId);
                } catch (...) {
                    qDebug().noquote() << QStringLiteral("보관 허브 반영 실패 [%1] id=%2: %3")
                                              .arg(docType, docId, errorText(std::current_exception()));
                }
            });
            return;
        }
}

QString StoredArchive::docTypeOfPhotoOwner(const QString& ownerType)
{
    if (!ownerType.isEmpty())
        for (const StoredRefresh& rule : ArchiveRegistry::storedRefreshes())
            if (rule.photoOwnerType == ownerType)
                return rule.docType;
    return {};
}

} // namespace veltaro
