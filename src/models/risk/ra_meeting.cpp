/*
 * Maps risk-assessment meetings, their hazard rows and their attendees between JSON and structs.
 * The meeting itself is converted field by field, while the two child types each describe their
 * columns once in a ChildRowSpec. Their fromMap and toInsert both go through that description, so
 * reading and writing share one column list.
 */
#include "models/risk/ra_meeting.h"

#include "models/kit/child_row.h"
#include "models/kit/json_fields.h"

namespace veltaro {

RaMeetingLog RaMeetingLog::fromMap(const QJsonObject& row)
{
    RaMeetingLog log;
    log.id = json::requiredText(row, "id");
    log.siteId = json::optText(row, "site_id");
    log.siteName = json::optText(row, "site_name");
    log.meetDate = json::lenientDate(row, "meet_date");
    log.workType = json::optText(row, "work_type");
    log.writer = json::optText(row, "writer");
    log.place = json::optText(row, "place");
    log.attendeeCount = json::optText(row, "attendee_count");
    log.meetTime = json::optText(row, "meet_time");
    log.content = json::optText(row, "content");
    log.feedback = json::optText(row, "feedback");
    log.pdfUrl = json::optText(row, "pdf_url");
    return log;
}

QJsonObject RaMeetingLog::toInsert() const
{
    QJsonObject row{
        {QStringLiteral("site_name"), json::orNull(siteName)},
        {QStringLiteral("work_type"), json::orNull(workType)},
        {QStringLiteral("writer"), json::orNull(writer)},
        {QStringLiteral("place"), json::orNull(place)},
        {QStringLiteral("attendee_count"), json::orNull(attendeeCount)},
        {QStringLiteral("meet_time"), json::orNull(meetTime)},
        {QStringLiteral("content"), json::orNull(content)},
        {QStringLiteral("feedback"), json::orNull(feedback)},
    };
    // The site and date keys are added only when set, whereas the texts above are sent as null
    // when empty. A caller therefore cannot use this map to send an explicit null for either one.
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
    if (meetDate)
        row.insert(QStringLiteral("meet_date"), json::wireDate(*meetDate));
    return row;
}

const ChildRowSpec<RaMeetingRow>& RaMeetingRow::rows()
{
    using C = ChildRowSpec<RaMeetingRow>;
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. Each entry ties a column name to the member that holds it; a new field needs an
    // entry here to be read or inserted.
    static const C spec{table,
                        RowReading::lenient,
                        {C::id(&RaMeetingRow::id), C::parent("meeting_id", &RaMeetingRow::meetingId),
                         C::text("division", &RaMeetingRow::division), C::text("hazard", &RaMeetingRow::hazard),
                         C::text("measure", &RaMeetingRow::measure), C::text("owner", &RaMeetingRow::owner),
                         C::order(&RaMeetingRow::sortOrder)}};
    return spec;
}

const ChildRowSpec<RaMeetingAttendee>& RaMeetingAttendee::rows()
{
    using C = ChildRowSpec<RaMeetingAttendee>;
    // Follows the same pattern as RaMeetingRow::rows, with the same parent column, meeting_id,
    // linking an attendee to its meeting.
    static const C spec{table,
                        RowReading::lenient,
                        {C::id(&RaMeetingAttendee::id), C::parent("meeting_id", &RaMeetingAttendee::meetingId),
                         C::text("work_type", &RaMeetingAttendee::workType), C::text("name", &RaMeetingAttendee::name),
                         C::text("signature", &RaMeetingAttendee::signature), C::order(&RaMeetingAttendee::sortOrder)}};
    return spec;
}

// Throws if the id or meeting_id is missing, as the spec marks them as id and parent.
RaMeetingRow RaMeetingRow::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject RaMeetingRow::toInsert() const { return rows().insertMap(*this); }

RaMeetingAttendee RaMeetingAttendee::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject RaMeetingAttendee::toInsert() const { return rows().insertMap(*this); }

} // namespace veltaro
