/*
 * Picks the branch whose docType equals the given text and lets it delete the source record.
 * softDelete stops there and logs a failure before passing it on, while deleteDocument goes on to
 * the archive entry, which a throwing branch leaves in place.
 */
#include "services/archive/doc_source_delete.h"

#include "platform/async/async.h"
#include "platform/async/together.h"
#include "services/archive/archive_registry.h"
#include "services/archive/document_archive_service.h"

#include <QDebug>

#include <stdexcept>

namespace veltaro {

void DocSourceDelete::softDelete(const QString& docType, const QString& sourceDocId)
{
    for (const SourceDeleteBranch& branch : ArchiveRegistry::sourceDeleteBranches()) {
        if (branch.docType != docType)
            continue;
        try {
            branch.softDelete(sourceDocId);
            return;
        } catch (...) {
            qDebug().noquote() << QStringLiteral("DocSourceDelete 실패 [%1] id=%2: %3")
                                      .arg(docType, sourceDocId, errorText(std::current_exception()));
            throw;
        }
    }
    // Reached only when no branch matched: a type listed in docTypes throws, while other text
    // falls through to the debug line and returns normally.
    if (DocumentArchiveService::docTypes().contains(docType))
        throw std::runtime_error(
            QStringLiteral("'%1' 원본 문서는 아직 여기서 삭제할 수 없습니다").arg(docType).toStdString());
    qDebug().noquote() << QStringLiteral("DocSourceDelete: 알 수 없는 docType=") + docType;
}

void DocSourceDelete::deleteDocument(const QString& docType, const QString& sourceDocId,
                                     const std::function<void()>& alongside)
{
    for (const SourceDeleteBranch& branch : ArchiveRegistry::sourceDeleteBranches()) {
        if (branch.docType == docType) {
            branch.softDelete(sourceDocId);
            // A failed entry removal is only logged by DocumentArchiveService, so the caller sees
            // a normal return even then.
            const auto removeEntry = [&] { DocumentArchiveService::remove(docType, sourceDocId); };
            if (alongside)
                runTogether({removeEntry, alongside});
            else
                removeEntry();
            return;
        }
    }
    throw std::runtime_error(QStringLiteral("'%1' 문서는 삭제할 수 없습니다").arg(docType).toStdString());
}

} // namespace veltaro
