#pragma once

#include "models/tbm/safety_council.h"
#include "services/photosheet/photo_caption_write.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

class EnsureId;
class RevisionCounter;

// Safety council minutes and their child rows. Blocking and thread-safe: screens run these
// through runAsync. Nothing is caught: backend and row-format failures reach the caller.
class SafetyCouncilService {
public:
    // Live minutes of one site, or of every site; newest meet_date first, undated last.
    static QList<SafetyCouncilLog> listLogs(const std::optional<QString>& siteId = std::nullopt);
    // The children by sort_order; those of soft-deleted minutes are still returned.
    static QList<SafetyCouncilExtraRow> listExtraRows(const QString& logId);
    static QList<SafetyCouncilAttendee> listAttendees(const QString& logId);

    // Inserts the minutes and answers the stored row with its new id.
    // `id`, when given, is made before sending (RowWrites::createUnder).
    static SafetyCouncilLog createLog(const SafetyCouncilLog& log, const QString& id = {});
    // Both fail when no row changed (minutes deleted elsewhere, or hidden by the rules).
    static void updateLog(const QString& id, const QJsonObject& values);
    // Sets deleted_at; the children stay.
    static void softDeleteLog(const QString& id);
    // Stores a copy of `source` dated today with its extra rows and its attendees without
    // signatures, and answers it. Not archived.
    static SafetyCouncilLog copyLog(const SafetyCouncilLog& source);

    // Replace the children with `rows` in list order, numbered 0, 1, 2, ... under `logId`
    // whatever the rows carry. The new rows are stored before the old ones go, so a failure
    // never leaves the minutes without their children.
    static void replaceExtraRows(const QString& logId, const QList<SafetyCouncilExtraRow>& rows);
    static void replaceAttendees(const QString& logId, const QList<SafetyCouncilAttendee>& rows);

    // The editor's "저장": the minutes created (once) or updated, their extra rows and
    // attendees replaced at once, then archived as stored, in the background (an archive
    // failure never fails the save). Answers the minutes' id.
    // `captions`: photo captions the photo page has not managed to store by their own write.
    static QString save(const EnsureId& ensureId, const SafetyCouncilLog& log,
                        const QList<SafetyCouncilExtraRow>& extras, const QList<SafetyCouncilAttendee>& attendees,
                        const QList<PhotoCaptionWrite>& captions = {});

    // Raised after every write, so open lists reload.
    static RevisionCounter& revision();
};

} // namespace veltaro
