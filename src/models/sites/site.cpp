/*
 * Reads a site row strictly, throwing on bad data, and writes back only the columns edited through
 * this record.
 */
#include "models/sites/site.h"

#include "models/kit/json_fields.h"

namespace veltaro {

Site Site::fromJson(const QJsonObject& row)
{
    using namespace json;
    Site s;
    s.id = requiredText(row, "id");
    s.name = requiredText(row, "name");
    // A row that gives no flag counts as active.
    s.isActive = strictOptFlag(row, "is_active").value_or(true);
    s.address = strictOptText(row, "address");
    s.constructionStart = strictOptDate(row, "construction_start");
    s.constructionEnd = strictOptDate(row, "construction_end");
    s.dailyWorkHours = strictOptNumber(row, "daily_work_hours");
    // The result is dropped: this call, like the timestamp checks below, only makes a malformed
    // row throw.
    strictOptNumber(row, "accident_free_target_hours");
    requireTimestamp(row, "created_at");
    requireTimestamp(row, "updated_at");
    requireTimestampUnlessBlank(row, "deleted_at");
    return s;
}

QJsonObject Site::toJson() const
{
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("address"), json::orNull(address)},
    };
}

} // namespace veltaro
