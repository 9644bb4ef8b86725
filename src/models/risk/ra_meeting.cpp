#include "models/risk/ra_meeting.h"

#include "models/core/json_fields.h"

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
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
    if (meetDate)
        row.insert(QStringLiteral("meet_date"), json::wireDate(*meetDate));
    return row;
}

RaMeetingRow RaMeetingRow::fromMap(const QJsonObject& row)
{
    return {
        .id = json::requiredText(row, "id"),
        .meetingId = json::requiredText(row, "meeting_id"),
        .division = json::optText(row, "division"),
        .hazard = json::optText(row, "hazard"),
        .measure = json::optText(row, "measure"),
        .owner = json::optText(row, "owner"),
        .sortOrder = json::integer(row, "sort_order"),
    };
}

QJsonObject RaMeetingRow::toChildColumns() const
{
    return {
        {QStringLiteral("division"), json::orNull(division)},
        {QStringLiteral("hazard"), json::orNull(hazard)},
        {QStringLiteral("measure"), json::orNull(measure)},
        {QStringLiteral("owner"), json::orNull(owner)},
    };
}

RaMeetingAttendee RaMeetingAttendee::fromMap(const QJsonObject& row)
{
    return {
        .id = json::requiredText(row, "id"),
        .meetingId = json::requiredText(row, "meeting_id"),
        .workType = json::optText(row, "work_type"),
        .name = json::optText(row, "name"),
        .signature = json::optText(row, "signature"),
        .sortOrder = json::integer(row, "sort_order"),
    };
}

QJsonObject RaMeetingAttendee::toChildColumns() const
{
    return {
        {QStringLiteral("work_type"), json::orNull(workType)},
        {QStringLiteral("name"), json::orNull(name)},
        {QStringLiteral("signature"), json::orNull(signature)},
    };
}

} // namespace veltaro
