#pragma once

#include "models/sites/tbm_worker.h"

#include <QList>

namespace veltaro {

// A site's meeting-attendee roster (tbm_workers). Synchronous; errors reach the caller.
class TbmWorkerService {
public:
    // The site's entries, by work type (none first) then by name.
    static QList<TbmWorker> list(const QString& siteId);
    // Inserts the entry and answers it with its new id.
    static TbmWorker add(const TbmWorker& worker);
    static void setSignature(const QString& id, const QString& signatureBase64);

    // The roster order: work type (absent as ""), then name, by character codes.
    static void sortRoster(QList<TbmWorker>& workers);
};

} // namespace veltaro
