#pragma once

#include "models/cost/cost_attachment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <type_traits>

namespace veltaro {

// Where one kind of cost statement attachment lives.
struct CostAttachmentStore {
    QString table;
    QString bucket;
    bool withFileSize; // evidence files keep their length, photos do not
    QString docType;   // the statement's, whose archived PDF prints these files
};

// The evidence files and photo sheet photos of a cost statement: one row per file, the file
// an object of a public bucket under "<statement id>/<epoch ms>[.<extension>]". Blocking and
// thread-safe; backend failures reach the caller unless said otherwise. An upload or a removal
// has the statement archived again in the background (CostStatementArchive::refreshSoon).
template <typename Record, const CostAttachmentStore& store>
class CostAttachmentService {
public:
    // The statement's files by ascending sort_order.
    static QList<Record> list(const QString& statementId);
    // Stores the bytes, then inserts the row. A failed insert leaves the object behind. A file
    // the statement's PDF cannot print is refused first, with costAttachmentRefusal's reason.
    static Record upload(const QString& statementId, const QString& fileName, const QByteArray& bytes, int sortOrder);
    // Removes the object (a failure there, an empty path included, is ignored), then the row.
    static void remove(const Record& record);
    // Writes each id's position, one at a time; stops at the first id that reached no row
    // with "sort_order 저장 실패 (id=<id>) — 컬럼/RLS 확인 필요". Earlier positions stay.
    static void reorder(const QStringList& ids);
    // Photos: throws noRowChangedMessage when no row changed.
    static void updateCaption(const QString& id, const QString& caption) requires std::is_same_v<Record, CostPhoto>;
};

// Why a file cannot be attached to a statement, "" when it can: the statement's PDF prints
// every attachment, so evidence is a PDF or a picture and a photo is a picture, each whole
// (a text file named ".pdf", a cut-off photo, a ".hwp" document are refused).
QString costAttachmentRefusal(const QString& fileName, const QByteArray& bytes, bool evidence);

// The object key of a file uploaded for a statement at epoch millisecond `epochMs`.
QString costAttachmentKey(const QString& statementId, qint64 epochMs, const QString& fileName);

namespace cost_stores {
extern const CostAttachmentStore shcProofs;
extern const CostAttachmentStore shcPhotos;
extern const CostAttachmentStore envProofs;
extern const CostAttachmentStore envPhotos;
} // namespace cost_stores

using SafetyHealthCostProofService = CostAttachmentService<SafetyHealthCostProof, cost_stores::shcProofs>;
using SafetyHealthCostPhotoService = CostAttachmentService<SafetyHealthCostPhoto, cost_stores::shcPhotos>;
using EnvCostProofService = CostAttachmentService<EnvCostProof, cost_stores::envProofs>;
using EnvCostPhotoService = CostAttachmentService<EnvCostPhoto, cost_stores::envPhotos>;

extern template class CostAttachmentService<CostProof, cost_stores::shcProofs>;
extern template class CostAttachmentService<CostPhoto, cost_stores::shcPhotos>;
extern template class CostAttachmentService<CostProof, cost_stores::envProofs>;
extern template class CostAttachmentService<CostPhoto, cost_stores::envPhotos>;

} // namespace veltaro
