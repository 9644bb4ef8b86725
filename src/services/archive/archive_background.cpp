#include "services/archive/archive_background.h"

#include "platform/async/async.h"

#include <QDebug>

namespace veltaro {

void archiveNow(const std::function<QByteArray()>& buildBytes, const ArchiveEntry& entry)
{
    if (entry.siteId.isEmpty())
        return;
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

void archiveInBackground(std::function<QByteArray()> buildBytes, const ArchiveEntry& entry)
{
    if (entry.siteId.isEmpty())
        return;
    runDetached([buildBytes = std::move(buildBytes), entry] { archiveNow(buildBytes, entry); });
}

} // namespace veltaro
