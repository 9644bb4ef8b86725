#pragma once

#include <QByteArray>

#include <functional>

namespace veltaro {

struct ArchiveEntry;

// Where the entry's site name comes from: given in the entry, or read beside the build, for a
// document whose PDF does not read its site.
enum class SiteNameOf { entry, readBeside };

// Builds a document's PDF and upserts it into the archive, blocking, in turn with the
// document's other archive runs (ArchiveQueue). With an empty site id nothing is built.
// Never throws: a failed build or upload is owed (ArchiveRetry), so an archive never fails
// the action that caused it and is never silently older than its document.
void archiveNow(const std::function<QByteArray()>& buildBytes, const ArchiveEntry& entry,
                SiteNameOf siteName = SiteNameOf::entry);

// archiveNow on a worker thread; the caller does not wait. Asks that arrive while the
// document's archive runs fold into one more run after it.
void archiveInBackground(std::function<QByteArray()> buildBytes, const ArchiveEntry& entry,
                         SiteNameOf siteName = SiteNameOf::entry);

// One run on this thread, for a run already in its document's turn (a queued run that first
// reads what it builds): a failure is owed with the run kept to be run again.
void archiveInTurn(std::function<QByteArray()> buildBytes, const ArchiveEntry& entry,
                   SiteNameOf siteName = SiteNameOf::entry);

// The same for a document that keeps its own copy of its PDF beside the archive (a log's
// `pdf_url`): `publish` gets the bytes built and runs beside the archive's upload, so the two
// cost the round trips of one. A publish that throws fails the run, which is then owed and
// run again whole.
void archiveInBackground(std::function<QByteArray()> buildBytes, const ArchiveEntry& entry,
                         std::function<void(const QByteArray&)> publish);

} // namespace veltaro
