/*
 * Maps safety council minutes and their two kinds of child rows between JSON and structs. The
 * minutes are mapped by hand: fromMap checks the columns and brings the statutory entries to a
 * fixed count through pad, and toInsert filters the result of toUpdate so that both share one
 * column list. The child rows describe their columns once in a ChildRowSpec, which then does both
 * the reading and the writing.
 */
#include "models/tbm/safety_council.h"

#include "models/kit/child_row.h"
#include "models/kit/json_fields.h"

#include <QJsonArray>
#include <QJsonValue>

namespace veltaro {

namespace {
using namespace json;

QList<CouncilStatutory> statutoryOf(const QJsonObject& row)
{
    QList<CouncilStatutory> entries;
    const QJsonValue value = row.value(QLatin1String("statutory"));
    if (!value.isArray())
        return entries;
    for (const QJsonValue& element : value.toArray()) {
        // Skipping an element moves the later ones up: [A, 3, B] gives A and B as the first two
        // entries.
        if (element.isObject())
            entries.append(CouncilStatutory::fromJson(element.toObject()));
    }
    return entries;
}
} // namespace

CouncilStatutory CouncilStatutory::fromJson(const QJsonObject& entry)
{
    return {strictOptText(entry, "decision").value_or(QString()), strictOptText(entry, "note").value_or(QString())};
}

QJsonObject CouncilStatutory::toJson() const
{
    return {{QStringLiteral("decision"), decision}, {QStringLiteral("note"), note}};
}

SafetyCouncilLog SafetyCouncilLog::fromMap(const QJsonObject& row)
{
    SafetyCouncilLog log;
    QList<CouncilStatutory> entries = statutoryOf(row);
    log.id = requiredText(row, "id");
    log.siteId = strictOptText(row, "site_id");
    log.siteName = strictOptText(row, "site_name");
    log.round = strictOptText(row, "round");
    log.writer = strictOptText(row, "writer");
    log.place = strictOptText(row, "place");
    log.attendeeCount = strictOptText(row, "attendee_count");
    log.meetTime = strictOptText(row, "meet_time");
    log.meetDate = lenientDate(row, "meet_date", true);
    // Neither date is kept. The calls are made for their type check, so that a row with the wrong
    // kind of value in these columns is refused.
    lenientDate(row, "created_at", true);
    lenientDate(row, "deleted_at", true);
    log.statutory = pad(std::move(entries));
    return log;
}

// Two entries get three blank ones appended; seven lose the last two. The list is taken by value,
// so the caller's own list does not change.
QList<CouncilStatutory> SafetyCouncilLog::pad(QList<CouncilStatutory> entries)
{
    while (entries.size() < statutoryCount)
        entries.append(CouncilStatutory{});
    if (entries.size() > statutoryCount)
        entries.resize(statutoryCount);
    return entries;
}

QJsonArray SafetyCouncilLog::statutoryJson() const
{
    QJsonArray entries;
    // Pads again because the member is public and may have been changed since it was read. Only
    // the written copy is padded.
    for (const CouncilStatutory& entry : pad(statutory))
        entries.append(entry.toJson());
    return entries;
}

QJsonObject SafetyCouncilLog::toInsert() const
{
    QJsonObject row;
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
    const QJsonObject values = toUpdate();
    for (auto it = values.begin(); it != values.end(); ++it) {
        // toUpdate writes a missing meet_date as null, which an insert must not carry, so the key
        // is dropped here. A column added to toUpdate reaches inserts through this loop without
        // further work.
        if (it.key() != QLatin1String("meet_date") || meetDate)
            row.insert(it.key(), it.value());
    }
    return row;
}

// Missing values are written as null instead of being left out, so a field the user has emptied is
// also emptied in the stored row.
QJsonObject SafetyCouncilLog::toUpdate() const
{
    QJsonObject row;
    row.insert(QStringLiteral("site_name"), orNull(siteName));
    row.insert(QStringLiteral("meet_date"), wireDateOrNull(meetDate));
    row.insert(QStringLiteral("round"), orNull(round));
    row.insert(QStringLiteral("writer"), orNull(writer));
    row.insert(QStringLiteral("place"), orNull(place));
    row.insert(QStringLiteral("attendee_count"), orNull(attendeeCount));
    row.insert(QStringLiteral("meet_time"), orNull(meetTime));
    row.insert(QStringLiteral("statutory"), statutoryJson());
    return row;
}

const ChildRowSpec<SafetyCouncilExtraRow>& SafetyCouncilExtraRow::rows()
{
    using C = ChildRowSpec<SafetyCouncilExtraRow>;
    // Ties each column to a struct member through a member pointer. A new column needs the member
    // and an entry here; fromMap and toInsert then follow. The id is listed for reading and does
    // not appear in the insert payload.
    static const C spec{table,
                        RowReading::strict,
                        {C::id(&SafetyCouncilExtraRow::id), C::parent("log_id", &SafetyCouncilExtraRow::logId),
                         C::text("item", &SafetyCouncilExtraRow::item),
                         C::text("content", &SafetyCouncilExtraRow::content),
                         C::text("note", &SafetyCouncilExtraRow::note), C::order(&SafetyCouncilExtraRow::sortOrder)}};
    return spec;
}

const ChildRowSpec<SafetyCouncilAttendee>& SafetyCouncilAttendee::rows()
{
    using C = ChildRowSpec<SafetyCouncilAttendee>;
    // Built once on the first call, then shared by reads and inserts.
    static const C spec{
        table,
        RowReading::strict,
        {C::id(&SafetyCouncilAttendee::id), C::parent("log_id", &SafetyCouncilAttendee::logId),
         C::text("work_type", &SafetyCouncilAttendee::workType), C::text("name", &SafetyCouncilAttendee::name),
         C::text("signature", &SafetyCouncilAttendee::signature), C::order(&SafetyCouncilAttendee::sortOrder)}};
    return spec;
}

SafetyCouncilExtraRow SafetyCouncilExtraRow::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject SafetyCouncilExtraRow::toInsert() const { return rows().insertMap(*this); }

SafetyCouncilAttendee SafetyCouncilAttendee::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject SafetyCouncilAttendee::toInsert() const { return rows().insertMap(*this); }

} // namespace veltaro
