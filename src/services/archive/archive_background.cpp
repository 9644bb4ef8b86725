#include "services/archive/archive_background.h"

#include "platform/async/async.h"
#include "platform/async/together.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/archive_retry.h"
#include "services/archive/document_archive_service.h"
#include "services/sites/site_names.h"

#include <QDebug>

#include <exception>
#include <tuple>
#include <utility>

namespace veltaro {

namespace {
using Publish = std::function<void(const QByteArray&)>;

// The PDF, and the site's name beside it when the entry has none to give. Throws what either
// threw, once both have ended.
std::pair<QByteArray, ArchiveEntry> built(const std::function<QByteArray()>& buildBytes, const ArchiveEntry& entry,
                                          SiteNameOf siteName)
{
    if (siteName == SiteNameOf::entry)
        return {buildBytes(), entry};
    ArchiveEntry named = entry;
    QByteArray bytes;
    runTogether({[&] { named.siteName = siteNameById(entry.siteId); }, [&] { bytes = buildBytes(); }});
    return {bytes, named};
}

// One run: built, uploaded and filed (and published beside, when given), or owed again
// (ArchiveRetry) with why it failed. `again` runs it once more; empty when the builder cannot
// outlive this call.
void buildAndUpsert(const std::function<QByteArray()>& buildBytes, const ArchiveEntry& entry, SiteNameOf siteName,
                    const std::function<void()>& again, const Publish& publish = {})
{
    QByteArray bytes;
    ArchiveEntry filedAs;
    try {
        std::tie(bytes, filedAs) = built(buildBytes, entry, siteName);
    } catch (...) {
        const QString reason = errorText(std::current_exception());
        qDebug().noquote() << QStringLiteral("보관 허브(백그라운드) 실패 [%1] id=%2: %3")
                                  .arg(entry.docType, entry.sourceDocId, reason);
        ArchiveRetry::failed(entry, reason, again);
        return;
    }
    QString reason;
    bool filed = false;
    bool refused = false;
    QString published;
    if (publish)
        runTogether({[&] { filed = DocumentArchiveService::upsert(filedAs, bytes, &reason, &refused); },
                     [&] {
                         try {
                             publish(bytes);
                         } catch (...) {
                             published = errorText(std::current_exception());
                         }
                     }});
    else
        filed = DocumentArchiveService::upsert(filedAs, bytes, &reason, &refused);
    if (filed && published.isEmpty())
        ArchiveRetry::landed(entry);
    else if (refused)
        ArchiveRetry::refused(entry, reason);
    else
        ArchiveRetry::failed(entry, filed ? published : reason, again);
}
// A run that, when it fails, leaves itself to be run again.
std::function<void()> runOf(std::function<QByteArray()> buildBytes, ArchiveEntry entry, SiteNameOf siteName,
                            Publish publish)
{
    return [buildBytes = std::move(buildBytes), entry = std::move(entry), siteName, publish = std::move(publish)] {
        buildAndUpsert(buildBytes, entry, siteName, runOf(buildBytes, entry, siteName, publish), publish);
    };
}
} // namespace

void archiveNow(const std::function<QByteArray()>& buildBytes, const ArchiveEntry& entry, SiteNameOf siteName)
{
    if (entry.siteId.isEmpty())
        return;
    ArchiveRetry::starting(entry);
    // The builder reads the caller's locals: a retry builds the document from what is stored.
    ArchiveQueue::runInTurn(entry.docType, entry.sourceDocId, [&] { buildAndUpsert(buildBytes, entry, siteName, {}); });
}

void archiveInBackground(std::function<QByteArray()> buildBytes, const ArchiveEntry& entry, SiteNameOf siteName)
{
    if (entry.siteId.isEmpty())
        return;
    ArchiveRetry::starting(entry);
    ArchiveQueue::request(entry.docType, entry.sourceDocId, runOf(std::move(buildBytes), entry, siteName, {}));
}

void archiveInTurn(std::function<QByteArray()> buildBytes, const ArchiveEntry& entry, SiteNameOf siteName)
{
    if (entry.siteId.isEmpty())
        return;
    runOf(std::move(buildBytes), entry, siteName, {})();
}

void archiveInBackground(std::function<QByteArray()> buildBytes, const ArchiveEntry& entry,
                         std::function<void(const QByteArray&)> publish)
{
    if (entry.siteId.isEmpty())
        return;
    ArchiveRetry::starting(entry);
    ArchiveQueue::request(entry.docType, entry.sourceDocId,
                          runOf(std::move(buildBytes), entry, SiteNameOf::entry, std::move(publish)));
}

} // namespace veltaro
