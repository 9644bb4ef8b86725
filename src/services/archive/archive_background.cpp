#include "services/archive/archive_background.h"

#include "platform/async/async.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/document_archive_service.h"

#include <QDebug>

namespace veltaro {

namespace {
void buildAndUpsert(const std::function<QByteArray()>& buildBytes, const ArchiveEntry& entry)
{
    QByteArray bytes;
    try {
        bytes = buildBytes();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("보관 허브(백그라운드) 실패 [%1] id=%2: %3")
                                  .arg(entry.docType, entry.sourceDocId, errorText(std::current_exception()));
        return;
    }
    DocumentArchiveService::upsert(entry, bytes);
}
} // namespace

void archiveNow(const std::function<QByteArray()>& buildBytes, const ArchiveEntry& entry)
{
    if (entry.siteId.isEmpty())
        return;
    ArchiveQueue::runInTurn(entry.docType, entry.sourceDocId, [&] { buildAndUpsert(buildBytes, entry); });
}

void archiveInBackground(std::function<QByteArray()> buildBytes, const ArchiveEntry& entry)
{
    if (entry.siteId.isEmpty())
        return;
    ArchiveQueue::request(entry.docType, entry.sourceDocId,
                          [buildBytes = std::move(buildBytes), entry] { buildAndUpsert(buildBytes, entry); });
}

} // namespace veltaro
