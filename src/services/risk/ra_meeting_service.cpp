#include "services/risk/ra_meeting_service.h"

#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/core/row_writes.h"

#include <QJsonArray>

namespace veltaro {

namespace {
const QString kMeetingId = QStringLiteral("meeting_id");
const QString kSortOrder = QStringLiteral("sort_order");

template <typename Record>
QList<Record> recordsOf(const QJsonArray& rows)
{
    QList<Record> records;
    records.reserve(rows.size());
    for (const QJsonValue& row : rows)
        records.append(Record::fromMap(row.toObject()));
    return records;
}

template <typename Record>
QList<Record> childrenOf(const QString& table, const QString& meetingId)
{
    return recordsOf<Record>(Backend::client().from(table).select().eq(kMeetingId, meetingId)
                                 .order(kSortOrder, true, NullsOrder::Last).execute());
}

template <typename Record>
void replace(const QString& table, const QString& meetingId, const QList<Record>& records)
{
    QJsonArray rows;
    for (const Record& record : records)
        rows.append(record.toChildColumns());
    replaceChildren({.table = table, .parent = {{kMeetingId, meetingId}}}, rows);
}
} // namespace

QList<RaMeetingLog> RaMeetingService::listLogs(const std::optional<QString>& siteId)
{
    PostgrestQuery query = Backend::client().from(logsTable).select();
    query.isNull(QStringLiteral("deleted_at"));
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    query.order(QStringLiteral("meet_date"), false, NullsOrder::Last);
    return recordsOf<RaMeetingLog>(query.execute());
}

QList<RaMeetingRow> RaMeetingService::listRows(const QString& meetingId)
{
    return childrenOf<RaMeetingRow>(rowsTable, meetingId);
}

QList<RaMeetingAttendee> RaMeetingService::listAttendees(const QString& meetingId)
{
    return childrenOf<RaMeetingAttendee>(attendeesTable, meetingId);
}

RaMeetingLog RaMeetingService::createLog(const RaMeetingLog& log)
{
    RaMeetingLog stored = RaMeetingLog::fromMap(Backend::client().from(logsTable).insert(log.toInsert()).select().single());
    revision().bump();
    return stored;
}

void RaMeetingService::updateLog(const QString& meetingId, const QJsonObject& columns)
{
    RowWrites::update(logsTable, meetingId, columns);
    revision().bump();
}

void RaMeetingService::replaceRows(const QString& meetingId, const QList<RaMeetingRow>& rows)
{
    replace(rowsTable, meetingId, rows);
}

void RaMeetingService::replaceAttendees(const QString& meetingId, const QList<RaMeetingAttendee>& attendees)
{
    replace(attendeesTable, meetingId, attendees);
}

RaMeetingLog RaMeetingService::copyLog(const RaMeetingLog& source)
{
    RaMeetingLog draft = source;
    draft.id.clear();
    draft.pdfUrl.reset();
    draft.meetDate = Clock::instance().today();
    const RaMeetingLog copy = createLog(draft);
    replaceRows(copy.id, listRows(source.id));
    QList<RaMeetingAttendee> attendees = listAttendees(source.id);
    for (RaMeetingAttendee& attendee : attendees)
        attendee.signature.reset();
    replaceAttendees(copy.id, attendees);
    return copy;
}

bool RaMeetingService::softDeleteLog(const QString& meetingId)
{
    const QJsonArray changed =
        Backend::client().from(logsTable).update({{QStringLiteral("deleted_at"), isoWithOffset(Clock::instance().now())}})
            .eq(QStringLiteral("id"), meetingId).select(QStringLiteral("id")).execute();
    if (changed.isEmpty())
        return false;
    revision().bump();
    return true;
}

RevisionCounter& RaMeetingService::revision() { return RevisionCounter::shared<RaMeetingService>(); }

} // namespace veltaro
