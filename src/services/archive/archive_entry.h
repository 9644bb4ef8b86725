#pragma once

#include <QDate>
#include <QString>

namespace veltaro {

// One archived document: where its PDF belongs and how its archive row reads.
struct ArchiveEntry {
    QString docType; // one of DocumentArchiveService::docTypes(), e.g. "사진대지"
    QString siteId;
    QString siteName;
    QString sourceDocId; // the id of the document's own row
    QString title;
    QDate workDate;
    // "desktop" or "auto"; empty: an entry already stored keeps its mark, a new one is "desktop"
    QString source = QStringLiteral("desktop");
};

} // namespace veltaro
