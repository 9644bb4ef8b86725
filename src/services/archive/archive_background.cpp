#include "services/archive/archive_background.h"

#include "platform/async/async.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/archive_retry.h"
#include "services/archive/document_archive_service.h"

#include <QDebug>

namespace veltaro {

namespace {
// One run: built, uploaded and filed, or owed again (ArchiveRetry) with why it failed.
// `again` runs it once more; empty when the builder cannot outlive this call.
void buildAndUpsert(const std::function<QByteArray()>& buildBytes, const ArchiveEntry& entry,
                    const std::function<void()>& again)
{
    QByteArray bytes;
    try {
        bytes = buildBytes();
    } catch (...) {
        const QString reason = errorText(std::current_exception());
        qDebug().noquote() << QStringLiteral("보관 허브(백그라운드) 실패 [%1] id=%2: %3")
                                  .arg(entry.docType, entry.sourceDocId, reason);
        ArchiveRetry::failed(entry, reason, again);
        return;
    }
    QString reason;
    if (DocumentArchiveService::upsert(entry, bytes, &reason))
        ArchiveRetry::landed(entry);
    else
        ArchiveRetry::failed(entry, reason, again);
}
// A run that, when it fails, leaves itself to be run again.
std::function<void()> runOf(std::function<QByteArray()> buildBytes, ArchiveEntry entry)
{
    return [buildBytes = std::move(buildBytes), entry = std::move(entry)] {
        buildAndUpsert(buildBytes, entry, runOf(buildBytes, entry));
    };
}
} // namespace

void archiveNow(const std::function<QByteArray()>& buildBytes, const ArchiveEntry& entry)
{
    if (entry.siteId.isEmpty())
        return;
    ArchiveRetry::starting(entry);
    // The builder reads the caller's locals: a retry builds the document from what is stored.
    ArchiveQueue::runInTurn(entry.docType, entry.sourceDocId, [&] { buildAndUpsert(buildBytes, entry, {}); });
}

void archiveInBackground(std::function<QByteArray()> buildBytes, const ArchiveEntry& entry)
{
    if (entry.siteId.isEmpty())
        return;
    ArchiveRetry::starting(entry);
    ArchiveQueue::request(entry.docType, entry.sourceDocId, runOf(std::move(buildBytes), entry));
}

} // namespace veltaro
