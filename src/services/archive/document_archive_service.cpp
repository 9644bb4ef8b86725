/*
 * Keeps one stored PDF and one table row per document in step. upsert uploads the object before it
 * writes the row, and both removals delete the row before the object, so a failure half way leaves
 * an unlinked PDF rather than a row without one. Object keys contain the position of a type in
 * docTypes, which makes the order of that list part of the stored data. Completed writes and
 * removals bump the counters of DocArchiveRefresh. fetchStoredPdf reads by address instead of by
 * key and first checks that the address lies in this backend's public storage.
 */
#include "services/archive/document_archive_service.h"

#include "models/archive/document_archive_row.h"
#include "platform/async/async.h"
#include "platform/async/user_errors.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "platform/clock/iso_offset.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/archive_rebuild.h"
#include "services/archive/archive_registry.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"

#include <QDebug>
#include <QJsonObject>
#include <QUrl>

#include <stdexcept>

namespace veltaro {

namespace {
// Call it only inside a catch block; elsewhere std::current_exception is null and there is no
// error to describe.
QString currentError() { return errorText(std::current_exception()); }

// An object address of this backend's public storage: same scheme, host and port as the
// backend, no user part, and a decoded path of "<base>/storage/v1/object/public/<bucket>/<key>"
// whose segments are never empty, "." or "..".
bool isPublicStorageUrl(const QString& text)
{
    // Strict mode makes a malformed address invalid, where QUrl's tolerant mode would try to
    // repair it.
    const QUrl url(text, QUrl::StrictMode);
    const QUrl base = Backend::client().baseUrl();
    // Two addresses without an origin key would compare equal, so an empty key is refused before
    // the keys are compared.
    if (!url.isValid() || url.isRelative() || !url.userInfo().isEmpty() || HttpClient::originKey(url).isEmpty()
        || HttpClient::originKey(url) != HttpClient::originKey(base))
        return false;
    // Trailing slashes are cut so that the join below has exactly one: a base path of "/api/"
    // becomes "/api" and then "/api/storage/v1/object/public/", and a bare "/" becomes empty
    // first.
    QString prefix = base.path(QUrl::FullyDecoded);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    prefix += QStringLiteral("/storage/v1/object/public/");
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(prefix))
        return false;
    // The split works on the decoded path, so a segment written as "%2e%2e" appears here as ".."
    // and is refused. "documents/s1/0/d9.pdf" gives four segments and passes; "documents" alone
    // has no key and fails the size check, and "documents/" fails on its empty second segment.
    const QStringList segments = path.mid(prefix.size()).split(QLatin1Char('/'));
    if (segments.size() < 2)
        return false;
    for (const QString& segment : segments)
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    return true;
}
} // namespace

const QStringList& DocumentArchiveService::docTypes()
{
    // Add new types at the end only. Moving an entry changes its folder number, so the next save
    // of an old document would go to a new key and its earlier PDF would no longer be overwritten.
    static const QStringList types{
        QStringLiteral("작업계획서"),
        QStringLiteral("작업허가서"),
        QStringLiteral("교육일지"),
        QStringLiteral("TBM 일지"),
        QStringLiteral("위험성평가"),
        QStringLiteral("위험성평가 회의록"),
        QStringLiteral("일일안전·순회점검"),
        QStringLiteral("체감온도 측정일지"),
        QStringLiteral("안전업무일지"),
        QStringLiteral("산업안전보건관리비"),
        QStringLiteral("환경관리비"),
        QStringLiteral("사진대지"),
        QStringLiteral("위험 및 조치확인서"),
        QStringLiteral("안전보건협의체 회의록"),
        QStringLiteral("근로자 정보 및 보호구 지급대장"),
    };
    return types;
}

QString DocumentArchiveService::folderOf(const QString& docType)
{
    // The match is exact: "TBM 일지" is the fourth entry and gives "3", while the same text with an
    // extra space is not found and gives "etc".
    const qsizetype position = docTypes().indexOf(docType);
    return position < 0 ? QStringLiteral("etc") : QString::number(position);
}

QString DocumentArchiveService::storageKey(const QString& siteId, const QString& docType, const QString& sourceDocId)
{
    // For site "s1", type "교육일지" (position 2) and source "d9" the key is "s1/2/d9.pdf".
    return siteId + QLatin1Char('/') + folderOf(docType) + QLatin1Char('/') + sourceDocId + QStringLiteral(".pdf");
}

bool DocumentArchiveService::upsert(const ArchiveEntry& entry, const QByteArray& bytes, QString* failure, bool* refused)
{
    const QString key = storageKey(entry.siteId, entry.docType, entry.sourceDocId);
    try {
        auto& db = Backend::client();
        const StorageBucket documents = db.storage().from(bucket);
        // The key depends only on site, type and source id, so saving the same document again
        // replaces its object. When the row write below fails, the new PDF is already stored, and
        // a later upsert writes over it.
        documents.upload(key, bytes, QStringLiteral("application/pdf"), QStringLiteral("0"), true);
        const QString url = documents.getPublicUrl(key);
        QJsonObject row{
            {QStringLiteral("site_id"), entry.siteId},
            {QStringLiteral("site_name"), entry.siteName},
            {QStringLiteral("doc_type"), entry.docType},
            {QStringLiteral("title"), entry.title},
            {QStringLiteral("work_date"), ymd(entry.workDate)},
            {QStringLiteral("pdf_url"), url},
            {QStringLiteral("pdf_path"), key},
            {QStringLiteral("source_doc_id"), entry.sourceDocId},
            // When the entry last took the document: a record written later is newer than it.
            {QStringLiteral("updated_at"), isoWithOffset(Clock::instance().now())},
        };
        // An empty source leaves the column out of the request instead of sending an empty text.
        if (!entry.source.isEmpty())
            row.insert(QStringLiteral("source"), entry.source);
        // The conflict columns make a second save of the same document update its row instead of
        // adding another.
        db.from(table).upsert(row, QStringLiteral("doc_type,source_doc_id")).execute();
        DocArchiveRefresh::rev().bump();
        return true;
    } catch (...) {
        const QString error = currentError();
        qDebug().noquote() << QStringLiteral("DocumentArchiveService.upsert 실패 (key=%1): %2").arg(key, error);
        // Both out parameters are written on this path only. After a success they keep the
        // caller's values, so reset them before reusing them for another call.
        if (failure)
            *failure = error;
        if (refused)
            *refused = isRefusedForRights(std::current_exception());
        return false;
    }
}

void DocumentArchiveService::remove(const QString& docType, const QString& sourceDocId)
{
    // After an archive run of the document under way, so it cannot file the entry again.
    ArchiveQueue::runInTurn(docType, sourceDocId, [&] { removeNow(docType, sourceDocId); });
}

void DocumentArchiveService::removeNow(const QString& docType, const QString& sourceDocId)
{
    // The row first, answering its PDF's path, then the PDF: two round trips, and a PDF
    // whose removal fails is only left unlinked, never linked from a row without it.
    try {
        auto& db = Backend::client();
        // The delete answers the rows it removed, which is the last chance to learn their paths.
        // Using the recorded pdf_path rather than a fresh storageKey also finds an object filed
        // under a different key.
        const QJsonArray rows = db.from(table)
                                    .remove()
                                    .eq(QStringLiteral("doc_type"), docType)
                                    .eq(QStringLiteral("source_doc_id"), sourceDocId)
                                    .select(QStringLiteral("pdf_path"))
                                    .execute();
        QStringList paths;
        for (const QJsonValue& row : rows) {
            const QJsonValue path = row.toObject().value(QStringLiteral("pdf_path"));
            if (path.isString() && !path.toString().isEmpty())
                paths.append(path.toString());
        }
        // Without a matching row, or with an empty path, the storage is not called, yet the
        // counters below are still bumped.
        if (!paths.isEmpty()) {
            // The row is already gone here, so a storage failure is caught separately and cannot
            // skip the bumps that tell open lists about it.
            try {
                db.storage().from(bucket).remove(paths);
            } catch (...) {
                qDebug().noquote() << QStringLiteral("DocumentArchiveService.remove(storage) 실패: ") + currentError();
            }
        }
        DocArchiveRefresh::rev().bump();
        DocArchiveRefresh::removals().bump();
    } catch (...) {
        // A failed row delete lands here before the storage is touched, and neither counter moves.
        qDebug().noquote() << QStringLiteral("DocumentArchiveService.remove 실패: ") + currentError();
    }
}

void DocumentArchiveService::removeById(const QString& id, const std::optional<QString>& pdfPath)
{
    auto& db = Backend::client();
    // The row goes first, and must go: a refused delete leaves the entry whole, never one
    // without its PDF.
    RowWrites::remove(table, id);
    // Only reached once the row is deleted. From here on a failure is logged, not thrown, and the
    // counters are bumped in either case.
    if (pdfPath && !pdfPath->isEmpty()) {
        try {
            db.storage().from(bucket).remove({*pdfPath});
        } catch (...) {
            qDebug().noquote() << QStringLiteral("DocumentArchiveService.removeById(storage) 실패: ") + currentError();
        }
    }
    DocArchiveRefresh::rev().bump();
    DocArchiveRefresh::removals().bump();
}

std::optional<DocumentArchiveRow> DocumentArchiveService::find(const QString& docType, const QString& sourceDocId)
{
    const QJsonArray rows = Backend::client()
                                .from(table)
                                .select()
                                .eq(QStringLiteral("doc_type"), docType)
                                .eq(QStringLiteral("source_doc_id"), sourceDocId)
                                .limit(1)
                                .execute();
    // An empty answer means never archived; a failed read has already thrown, so the two cannot be
    // confused.
    if (rows.isEmpty())
        return std::nullopt;
    return DocumentArchiveRow::fromMap(rows.first().toObject());
}

QList<DocumentArchiveRow> DocumentArchiveService::listBySite(const QString& siteId)
{
    // Callers cannot tell a site without documents from a failed read, as both give an empty list.
    // A row that throws during conversion also discards the rows already converted.
    try {
        const QJsonArray rows = Backend::client()
                                    .from(table)
                                    .select()
                                    .eq(QStringLiteral("site_id"), siteId)
                                    .order(QStringLiteral("work_date"), false, NullsOrder::Last)
                                    .execute();
        QList<DocumentArchiveRow> result;
        result.reserve(rows.size());
        for (const QJsonValue& row : rows)
            result.append(DocumentArchiveRow::fromMap(row.toObject()));
        return result;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("DocumentArchiveService.listBySite 실패: ") + currentError();
        return {};
    }
}

BackfillResult DocumentArchiveService::backfillAll(const std::function<void(int, int)>& onProgress)
{
    return runRebuild(ArchiveRegistry::rebuildBlocks(), onProgress);
}

QByteArray DocumentArchiveService::fetchStoredPdf(const QString& url)
{
    // The check comes before the request, so no connection is opened to an address outside the
    // storage.
    if (!isPublicStorageUrl(url))
        throw std::runtime_error(QStringLiteral("보관 저장소의 주소가 아닙니다: %1").arg(url).toStdString());
    const HttpResponse response = HttpClient::get(QUrl(url));
    if (response.status != 200)
        throw std::runtime_error(QStringLiteral("HTTP %1").arg(response.status).toStdString());
    // The limit is inclusive: a body of exactly 52,428,800 bytes (50 * 1024 * 1024) passes, and
    // one byte more throws.
    if (response.body.size() > maxStoredPdfBytes)
        throw std::runtime_error(
            QStringLiteral("PDF가 너무 큽니다 (%1바이트)").arg(response.body.size()).toStdString());
    // A 200 answer can still carry something else, such as an HTML page, so the leading bytes
    // decide.
    if (!response.body.startsWith("%PDF-"))
        throw std::runtime_error(QStringLiteral("PDF 파일이 아닙니다").toStdString());
    return response.body;
}

QString DocumentArchiveService::docTitle(const QDate& date, const QString& text)
{
    return ymd(date) + QLatin1Char(' ') + text;
}

QString DocumentArchiveService::ymd(const QDate& date)
{
    // Only month and day are padded: 7 March 2025 gives "2025-03-07" and a year of 987 gives
    // "987-03-07".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

RevisionCounter& DocArchiveRefresh::rev() { return RevisionCounter::shared<DocArchiveRefresh>(); }

RevisionCounter& DocArchiveRefresh::removals()
{
    // The type is never defined, because it serves only as the template argument that keeps this
    // counter apart from the one rev() answers.
    struct Removals;
    return RevisionCounter::shared<Removals>();
}

} // namespace veltaro
