#pragma once

#include "models/tbm/tbm.h"
#include "services/photosheet/photo_caption_write.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

class EnsureId;
class RevisionCounter;
struct RaSusiItem;

// A stored log's child rows, each list by sort_order.
struct TbmChildren {
    QList<TbmPair> pairs;
    QList<TbmPotential> potentials;
    QList<TbmAttendee> attendees;
};

// What the editor saves: the log's columns and its three lists in order.
struct TbmForm {
    TbmLog log;
    QList<TbmPair> pairs;
    QList<TbmPotential> potentials;
    QList<TbmAttendee> attendees;
    // Photo captions the photo page has not managed to store by their own write.
    QList<PhotoCaptionWrite> captions;
};

// Tool-box meeting logs and their child rows. Blocking and thread-safe: screens run these
// through runAsync. Nothing is caught: backend and row-format failures reach the caller.
class TbmService {
public:
    static inline const QString docType = QStringLiteral("TBM 일지");

    // Live logs (drafts included) of one site, or of every site; newest tbm_date first,
    // undated last.
    static QList<TbmLog> listLogs(const std::optional<QString>& siteId = std::nullopt);
    // A log's children by sort_order; the children of a soft-deleted log are still returned.
    static QList<TbmPair> listPairs(const QString& logId);
    static QList<TbmPotential> listPotentials(const QString& logId);
    static QList<TbmAttendee> listAttendees(const QString& logId);
    // The three lists, read one after another.
    static TbmChildren children(const QString& logId);

    // Inserts the log and answers the stored row with its new id.
    // `id`, when given, is made before sending (RowWrites::createUnder).
    static TbmLog createLog(const TbmLog& log, const QString& id = {});
    // Both fail when no row changed (a log deleted elsewhere, or one the rules hide).
    static void updateLog(const QString& id, const QJsonObject& values);
    // Sets deleted_at; the children stay.
    static void softDeleteLog(const QString& id);

    // Replace a log's children with `rows` in list order, numbered 0, 1, 2, ... under
    // `logId` whatever the rows carry. The new rows are stored before the old ones go, so a
    // failure never leaves the log without its children.
    static void replacePairs(const QString& logId, const QList<TbmPair>& rows);
    static void replacePotentials(const QString& logId, const QList<TbmPotential>& rows);
    static void replaceAttendees(const QString& logId, const QList<TbmAttendee>& rows);

    // The editor's "저장" (`archive`) and "임시저장": the log created (once) or updated, its
    // three lists replaced at once; a save then archives the log as stored, in the
    // background, from the rows it stored and the photo rows read when the archive runs (a
    // draft is not archived, and an archive failure never fails the save). Answers the log's id.
    static QString save(const EnsureId& ensureId, const TbmForm& form, bool archive);

    // Raised after every write, so open lists reload.
    static RevisionCounter& revision();

    // The site's ad-hoc hazard lines to draw from: blank hazards left out, lines equal after
    // trimming (work, sub-work, hazard, measure) kept once as first met (newest assessment,
    // lowest sort_order), sorted by trimmed work then sub-work. Lines are answered as stored.
    static QList<RaSusiItem> getSusiPool(const QString& siteId);
};

} // namespace veltaro
