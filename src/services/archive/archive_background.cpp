#include "services/archive/archive_background.h"

#include "platform/async/async.h"
#include "services/archive/document_archive_service.h"

#include <QDebug>

namespace veltaro {

void archiveInBackground(std::function<QByteArray()> buildBytes, const QString& docType, const QString& siteId,
                         const QString& siteName, const QString& sourceDocId, const QString& title,
                         const QDate& workDate)
{
    if (siteId.isEmpty())
        return;
    runDetached([=] {
        QByteArray bytes;
        try {
            bytes = buildBytes();
        } catch (...) {
            qDebug().noquote() << QStringLiteral("보관 허브(백그라운드) 실패 [%1] id=%2: %3")
                                      .arg(docType, sourceDocId, errorText(std::current_exception()));
            return;
        }
        DocumentArchiveService::upsert(docType, bytes, siteId, siteName, QStringLiteral("desktop"), sourceDocId,
                                       title, workDate);
    });
}

} // namespace veltaro
