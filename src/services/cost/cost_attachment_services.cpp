/*
 * Stores, lists, orders, captions and removes the files attached to cost statements, with one
 * template serving four pairs of table and bucket. An upload is checked, stored as an object and
 * then recorded as a row; a removal goes the other way, row first. The other writes ask the
 * backend for the cost_id of the rows they changed, and those ids decide which statements are
 * archived again. An upload already knows its statement and uses that id.
 */
#include "services/cost/cost_attachment_services.h"

#include "platform/async/async.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "platform/image/scaled_image.h"
#include "services/archive/attachment_key.h"
#include "services/cost/cost_statement_archive.h"
#include "services/kit/row_columns.h"
#include "services/kit/row_writes.h"

#include <QDebug>

#include <stdexcept>

namespace veltaro {

namespace cost_stores {
// The flag does two things: it stores the file's size in the row, and it makes upload() treat the
// file as evidence, which may be a PDF. The header's extern declarations give these const objects
// external linkage, so every user of the templates refers to the same store.
const CostAttachmentStore shcProofs{QStringLiteral("safety_health_cost_proofs"), QStringLiteral("shc-proofs"), true,
                                    QStringLiteral("산업안전보건관리비")};
const CostAttachmentStore shcPhotos{QStringLiteral("safety_health_cost_photos"), QStringLiteral("shc-photos"), false,
                                    QStringLiteral("산업안전보건관리비")};
const CostAttachmentStore envProofs{QStringLiteral("env_cost_proofs"), QStringLiteral("env-proofs"), true,
                                    QStringLiteral("환경관리비")};
const CostAttachmentStore envPhotos{QStringLiteral("env_cost_photos"), QStringLiteral("env-photos"), false,
                                    QStringLiteral("환경관리비")};
} // namespace cost_stores

namespace {
const QString kSortOrder = QStringLiteral("sort_order");
const QString kStatementColumn = QStringLiteral("cost_id");

// The statements of the written rows print them: each is archived again, once.
void archiveStatementsOf(const QString& docType, const QJsonArray& rows)
{
    QStringList statements;
    for (const QJsonValue& row : rows) {
        const QString id = row.toObject().value(kStatementColumn).toString();
        // Moving ten photos of one statement gives ten rows with the same cost_id but one refresh.
        // Rows without a cost_id are passed over.
        if (!id.isEmpty() && !statements.contains(id))
            statements << id;
    }
    for (const QString& id : statements)
        CostStatementArchive::refreshSoon(docType, id);
}
} // namespace

QString costAttachmentKey(const QString& statementId, qint64 epochMs, const QString& fileName)
{
    // Statement "a1" at 1700000000000 gives "a1/1700000000000", and a cleaned extension "jpg" adds
    // ".jpg". The file's own name is not in the key; the row keeps it in file_name.
    QString key = statementId + QLatin1Char('/') + QString::number(epochMs);
    const QString extension = cleanedExtension(fileName);
    if (!extension.isEmpty())
        key += QLatin1Char('.') + extension;
    return key;
}

template <typename Record, const CostAttachmentStore& store>
QList<Record> CostAttachmentService<Record, store>::list(const QString& statementId)
{
    QList<Record> records;
    // Rows without a position come after the numbered ones instead of leading the list.
    for (const QJsonValue& row : Backend::client()
                                     .from(store.table)
                                     .select()
                                     .eq(QStringLiteral("cost_id"), statementId)
                                     .order(kSortOrder, true, NullsOrder::Last)
                                     .execute())
        records.append(Record::fromJson(row.toObject()));
    return records;
}

QString costAttachmentRefusal(const QString& fileName, const QByteArray& bytes, bool evidence)
{
    // The marker may stand anywhere in the first 1024 bytes, since some PDF files carry other
    // bytes before their header. The test applies to evidence only; a photo named ".pdf" goes on
    // to the checks below.
    if (evidence && fileName.toLower().endsWith(QStringLiteral(".pdf")))
        return bytes.left(1024).contains("%PDF-") ? QString() : QStringLiteral("PDF 파일이 아닙니다: ") + fileName;
    if (namesImageFile(fileName)) {
        try {
            // An image name proves nothing about the content, so the bytes are checked too. A
            // refusal arrives as an exception, and its text becomes the answer because callers
            // expect a reason, not a throw.
            requireDecodableImage(bytes, fileName);
        } catch (const std::exception& refused) {
            return QString::fromUtf8(refused.what());
        }
        return {};
    }
    // Neither an image name nor PDF evidence: refused by the name alone, without looking at the
    // bytes.
    return evidence ? QStringLiteral("증빙서류는 PDF나 사진(JPG·PNG 등)만 올릴 수 있습니다. "
                                     "한글·워드·엑셀 문서는 PDF로 저장해 올려주세요: ")
                          + fileName
                    : QStringLiteral("사진(JPG·PNG 등)만 올릴 수 있습니다: ") + fileName;
}

template <typename Record, const CostAttachmentStore& store>
Record CostAttachmentService<Record, store>::upload(const QString& statementId, const QString& fileName,
                                                    const QByteArray& bytes, int sortOrder)
{
    // Evidence is what keeps its file size.
    if (const QString refusal = costAttachmentRefusal(fileName, bytes, store.withFileSize); !refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    auto& db = Backend::client();
    // The key is built once and used for the object, its public address and storage_path; remove()
    // later finds the object by that stored path.
    const QString key = costAttachmentKey(statementId, Clock::instance().now().toMSecsSinceEpoch(), fileName);
    const StorageBucket bucket = db.storage().from(store.bucket);
    // The object is stored before the row is inserted, so a failed upload leaves no row pointing
    // to a missing file.
    bucket.upload(key, bytes, QString(), QStringLiteral("3600"), true);
    QJsonObject row{
        {QStringLiteral("cost_id"), statementId},
        {QStringLiteral("file_name"), fileName},
        {QStringLiteral("file_url"), bucket.getPublicUrl(key)},
        {QStringLiteral("storage_path"), key},
        {kSortOrder, sortOrder},
    };
    // Photo rows leave the key out altogether rather than sending null or 0. JSON numbers are
    // doubles here, which hold every length up to 2^53 bytes exactly.
    if (store.withFileSize)
        row.insert(QStringLiteral("file_size"), double(bytes.size()));
    const Record stored = Record::fromJson(db.from(store.table).insert(row).select().single());
    CostStatementArchive::refreshSoon(store.docType, statementId);
    return stored;
}

template <typename Record, const CostAttachmentStore& store>
void CostAttachmentService<Record, store>::remove(const Record& record)
{
    // The row goes first and the file only with it: an orphaned object is harmless, a row
    // without its file is not.
    const QJsonArray removed =
        Backend::client().from(store.table).remove().eq(column_name::id, record.id).select(kStatementColumn).execute();
    // An empty answer means that no row was deleted, so the object is kept: a row may still point
    // to it.
    if (!removed.isEmpty()) {
        try {
            Backend::client().storage().from(store.bucket).remove({record.storagePath});
        } catch (...) {
            // Only logged: the row is already gone, and throwing would report a removal that took
            // place as failed and skip the refresh below.
            qDebug().noquote() << QStringLiteral("첨부 파일 삭제 실패 [%1]: ").arg(store.bucket)
                                      + errorText(std::current_exception());
        }
    }
    archiveStatementsOf(store.docType, removed);
}

template <typename Record, const CostAttachmentStore& store>
void CostAttachmentService<Record, store>::reorder(const QStringList& ids)
{
    // A position is the index in the list: ids {c, a, b} store c as 0, a as 1 and b as 2. Each is
    // a request of its own, with no transaction around them.
    QJsonArray written;
    for (int i = 0; i < ids.size(); ++i) {
        const QJsonArray changed = Backend::client()
                                       .from(store.table)
                                       .update({{kSortOrder, i}})
                                       .eq(column_name::id, ids[i])
                                       .select(kStatementColumn)
                                       .execute();
        // An update that matches no row is not an error to the backend and shows only as an empty
        // answer. If the second of three ids is missing, the first keeps its new position and the
        // third is not tried.
        if (changed.isEmpty()) {
            archiveStatementsOf(store.docType, written); // the positions written so far print
            throw std::runtime_error(
                (QStringLiteral("sort_order 저장 실패 (id=") + ids[i] + QStringLiteral(") — 컬럼/RLS 확인 필요"))
                    .toStdString());
        }
        written.append(changed.first());
    }
    archiveStatementsOf(store.docType, written);
}

// The constraint leaves this method out of the CostProof instantiations below, so the evidence
// tables are never asked to write a caption.
template <typename Record, const CostAttachmentStore& store>
void CostAttachmentService<Record, store>::updateCaption(
    const QString& id, const QString& caption) requires std::is_same_v<Record, CostPhoto>
{
    const QJsonArray changed = Backend::client()
                                   .from(store.table)
                                   .update({{QStringLiteral("caption"), caption}})
                                   .eq(column_name::id, id)
                                   .select(kStatementColumn)
                                   .execute();
    if (changed.isEmpty())
        throw NoRowChangedError();
    archiveStatementsOf(store.docType, changed);
}

// The template bodies are in this source file, so the pairs the header declares extern must be
// instantiated here. A further store needs a line in both places, or its users will not link.
template class CostAttachmentService<CostProof, cost_stores::shcProofs>;
template class CostAttachmentService<CostPhoto, cost_stores::shcPhotos>;
template class CostAttachmentService<CostProof, cost_stores::envProofs>;
template class CostAttachmentService<CostPhoto, cost_stores::envPhotos>;

} // namespace veltaro
