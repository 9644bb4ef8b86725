#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

class EnsureId;
class RevisionCounter;
struct RaExcelParseResult;
struct RaInitial;
struct RaInitialParseResult;
struct RaLibraryItem;
struct RaRegular;
struct RaRegularItem;
struct RaSusi;
struct RaSusiItem;
struct RaWorkType;

// Risk-assessment headers, lines, initial assessments and the hazard library. Blocking
// and thread-safe: screens run these through runAsync. Backend failures are thrown.
// Every list leaves out soft-deleted rows; orders put nulls last.
class RiskAssessmentService {
public:
    static inline const QString initialTable = QStringLiteral("ra_initial");
    static inline const QString regularTable = QStringLiteral("ra_regular");
    static const QString& regularItemsTable; // RaRegularItem::table
    static inline const QString susiTable = QStringLiteral("ra_susi");
    static const QString& susiItemsTable; // RaSusiItem::table
    static inline const QString libraryTable = QStringLiteral("ra_library");
    static inline const QString workTypesTable = QStringLiteral("ra_work_types");
    static inline const QString initialBucket = QStringLiteral("ra-initial-files");

    static inline const QString xlsxContentType =
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    static inline const QString noRightToEditMessage =
        QStringLiteral("이 위험요인을 수정할 권한이 없습니다. (기본 항목은 개발자만)");
    static inline const QString noRightToDeleteMessage =
        QStringLiteral("이 위험요인을 삭제할 권한이 없습니다. (기본 항목은 개발자만)");
    // Rows per library request.
    static constexpr int libraryPageSize = 1000;

    // Raised after every stored regular or ad-hoc assessment, so open lists reload.
    static RevisionCounter& revision();

    // Newest created_at first.
    static QList<RaInitial> listInitial(const std::optional<QString>& siteId = std::nullopt);
    // Newest assessed_at first.
    static QList<RaRegular> listRegular(const std::optional<QString>& siteId = std::nullopt);
    static QList<RaSusi> listSusi(const std::optional<QString>& siteId = std::nullopt);
    // By ascending sort_order.
    static QList<RaRegularItem> listRegularItems(const QString& regularId);
    static QList<RaSusiItem> listSusiItems(const QString& susiId);

    // Set deleted_at to now; lines stay. A delete that changed no row (no such row, or one
    // the user may not change) throws noRowChangedMessage.
    static void softDeleteInitial(const QString& id);
    static void softDeleteRegular(const QString& id);
    static void softDeleteSusi(const QString& id);

    static RaInitial createInitial(const RaInitial& initial);
    static QByteArray downloadInitialFile(const QString& storagePath);
    // Stores the sheet as "<site|common>/<ms>_<32 hex digits>.xlsx", creates the record with the parsed rows,
    // then adds the parsed library entries. A failed upload creates nothing; a failed library
    // insert leaves the record and the file and is thrown.
    static RaInitial importInitial(const QByteArray& bytes, const QString& fileName, const RaInitialParseResult& parsed,
                                   const std::optional<QString>& siteId, const QString& source);
    // Stores the file unchanged as "<site|common>/orig_<ms>_<32 hex digits>.<ext>" and creates a record
    // without rows, titled with the file name.
    static RaInitial importOriginalOnly(const QByteArray& bytes, const QString& fileName,
                                        const std::optional<QString>& siteId, const QString& source);
    // The extension importOriginalOnly stores under: after the last ".", lower case;
    // "xlsx" when the name has no "."; and its content type.
    static QString originalExtension(const QString& fileName);
    static QString contentTypeForExtension(const QString& extension);

    // The entries the signed-in user may see (shared and their own; the administrator all),
    // oldest first, read in pages of libraryPageSize ordered by created_at, then id.
    static QList<RaLibraryItem> listLibrary();
    // Inserts the entry owned by the user (shared when the administrator adds it).
    static RaLibraryItem addLibraryItem(const RaLibraryItem& item);
    // One request for all; answers the number of rows stored. An empty list sends nothing.
    static int bulkInsertLibrary(const QList<RaLibraryItem>& items);
    // Refused with noRightToEditMessage / noRightToDeleteMessage when the user may not change
    // the entry, also when the backend's own rule changed no row.
    static void updateLibraryItem(const QString& id, const QJsonObject& changes);
    static void softDeleteLibrary(const QString& id);

    // RaExcelParser's two readers.
    static RaInitialParseResult parseInitialExcel(const QByteArray& bytes, const std::optional<QString>& siteId);
    static RaExcelParseResult parseLibraryExcel(const QByteArray& bytes);

    // A site's work types (every site's without one), by name as the backend sorts text.
    static QList<RaWorkType> listWorkTypes(const std::optional<QString>& siteId = std::nullopt);
    // Inserts the name (and the site when given) and answers the stored row.
    static RaWorkType addWorkType(const QString& name, const std::optional<QString>& siteId);
    // Deletes the row outright; work types have no soft delete.
    static void deleteWorkType(const QString& id);

    // The lines a new regular assessment of `year` starts with: the site's initial rows, then
    // the lines of its ad-hoc assessments of that year (undated ones always), the first of
    // equal keys (work type, sub-work, hazard, measure, each trimmed) winning; ordered by
    // trimmed work type, blank ones last. Not stored.
    static QList<RaRegularItem> buildRegularSeed(const QString& siteId, int year);
    static RaRegular createRegular(const RaRegular& regular);
    // Fails with noRowChangedMessage when no row changed.
    static void updateRegular(const QString& id, const QJsonObject& values);
    // Replaces the header's lines (regular_id and sort_order 0, 1, ... forced); the old lines
    // stay until the new ones are stored. Answers the stored lines.
    static QList<RaRegularItem> replaceRegularItems(const QString& regularId, const QList<RaRegularItem>& items);

    static RaSusi createSusi(const RaSusi& susi);
    // Fails with noRowChangedMessage when no row changed.
    static void updateSusi(const QString& id, const QJsonObject& values);
    // Replaces the assessment's lines (susi_id and sort_order 0, 1, ... forced); the old lines
    // stay until the new ones are stored, so the TBM hazard pool never loses them on a failure.
    static QList<RaSusiItem> replaceSusiItems(const QString& susiId, const QList<RaSusiItem>& items);

    // The editors' "저장": the header created (once) or updated with `values`, its lines
    // replaced in one request, then archived in the background from the lines stored (a failed
    // archive is owed and retried, ArchiveRetry; it never fails the save). Answer the header's id.
    static QString saveRegular(const EnsureId& ensureId, const RaRegular& header, const QJsonObject& values,
                               const QList<RaRegularItem>& lines);
    static QString saveSusi(const EnsureId& ensureId, const RaSusi& header, const QJsonObject& values,
                            const QList<RaSusiItem>& lines);

    // Whether the signed-in user may change entries owned by `createdBy` (null: shared).
    static bool mayModify(const std::optional<QString>& createdBy);

private:
    static std::optional<QString> ownerForInsert();
    static bool canModifyLibrary(const QString& id);
    static QString sitePart(const std::optional<QString>& siteId);
};

} // namespace veltaro
