#pragma once

#include "models/risk/ra_meeting.h"
#include "services/photosheet/photo_caption_write.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

class EnsureId;
class RevisionCounter;

// Risk-assessment meeting minutes and their child rows. Blocking and thread-safe: screens
// run these through runAsync. Backend failures are thrown.
class RaMeetingService {
public:
    static inline const QString docType = QStringLiteral("위험성평가 회의록");
    static inline const QString logsTable = QStringLiteral("ra_meeting_logs");
    static inline const QString& rowsTable = RaMeetingRow::table;
    static inline const QString& attendeesTable = RaMeetingAttendee::table;

    // Live meetings (of one site when given), newest meet_date first, undated last.
    static QList<RaMeetingLog> listLogs(const std::optional<QString>& siteId = std::nullopt);
    // By ascending sort_order.
    static QList<RaMeetingRow> listRows(const QString& meetingId);
    static QList<RaMeetingAttendee> listAttendees(const QString& meetingId);

    // Inserts the record (never its id) and answers the stored row.
    // `id`, when given, is made before sending (RowWrites::createUnder).
    static RaMeetingLog createLog(const RaMeetingLog& log, const QString& id = {});
    // Throws noRowChangedMessage when the meeting is gone or hidden.
    static void updateLog(const QString& meetingId, const QJsonObject& columns);
    // Replace the meeting's children with `rows` in list order, numbered from 0 (ids,
    // meeting ids and sort orders of the records are ignored). The new rows go in before
    // the old ones are deleted, so a failure never leaves a meeting without them.
    static void replaceRows(const QString& meetingId, const QList<RaMeetingRow>& rows);
    static void replaceAttendees(const QString& meetingId, const QList<RaMeetingAttendee>& attendees);
    // The editor's "저장": the meeting created (once) or updated with `columns`, its rows and
    // attendees replaced at once, then archived as stored, in the background (an archive
    // failure never fails the save). Answers the meeting's id.
    // `captions`: photo captions the photo page has not managed to store by their own write.
    static QString save(const EnsureId& ensureId, const RaMeetingLog& log, const QJsonObject& columns,
                        const QList<RaMeetingRow>& rows, const QList<RaMeetingAttendee>& attendees,
                        const QList<PhotoCaptionWrite>& captions = {});
    // A new meeting dated today with the source's texts, rows and attendees (signatures,
    // photos and the PDF stay behind). Answers the new meeting; what was stored before a
    // failure stays stored.
    static RaMeetingLog copyLog(const RaMeetingLog& source);
    // Sets deleted_at to now; the children stay. Answers whether a row changed (false: no
    // such meeting, or one the user may not change).
    static bool softDeleteLog(const QString& meetingId);

    // A list's delete: the soft delete (throwing noRowChangedMessage when no row changed),
    // then the meeting's archive entry.
    static void deleteWithArchive(const QString& meetingId);

    // Raised after every meeting written or deleted.
    static RevisionCounter& revision();
};

} // namespace veltaro
