/*
 * Turns a `profiles` row into a Profile and back, and decides whether a loaded profile bars its
 * user from signing in. Reading checks more than it keeps: three timestamps are validated, yet all
 * that remains of them is whether deleted_at held a value. That flag and isActive are what the
 * sign-in rule tests later.
 */
#include "models/accounts/profile.h"

#include "models/kit/json_fields.h"

namespace veltaro {

bool refusesSignIn(const std::optional<Profile>& profile)
{
    // Comparing the optional itself with true makes an absent flag fail like a stored false, since
    // nullopt != true holds.
    return profile && (profile->isActive != true || profile->deleted);
}

Profile Profile::fromJson(const QJsonObject& row)
{
    using namespace json;
    Profile p;
    p.id = requiredText(row, "id");
    p.displayName = requiredText(row, "display_name");
    p.role = userRoleFromString(requiredText(row, "role"));
    p.email = strictOptText(row, "email");
    p.siteId = strictOptText(row, "site_id");
    p.phone = strictOptText(row, "phone");
    p.jobGrade = strictOptText(row, "job_grade");
    p.jobTitle = strictOptText(row, "job_title");
    p.isActive = strictOptFlag(row, "is_active");
    p.pushEnabled = strictOptFlag(row, "push_enabled");
    p.aiTestEnabled = strictOptFlag(row, "ai_test_enabled");
    p.aiSettingsEnabled = strictOptFlag(row, "ai_settings_enabled");
    requireTimestamp(row, "created_at");
    requireTimestamp(row, "updated_at");
    requireTimestamp(row, "deleted_at", true);
    // Both tests are needed: value() gives Undefined for a missing key and isNull() is false for
    // that, so without contains() a row lacking the column would count as deleted.
    p.deleted = row.contains(QStringLiteral("deleted_at")) && !row.value(QStringLiteral("deleted_at")).isNull();
    return p;
}

QJsonObject Profile::toJson() const
{
    using json::orNull;
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("display_name"), displayName},
        {QStringLiteral("role"), userRoleWireValue(role)},
        {QStringLiteral("email"), orNull(email)},
        {QStringLiteral("site_id"), orNull(siteId)},
        {QStringLiteral("phone"), orNull(phone)},
        {QStringLiteral("job_grade"), orNull(jobGrade)},
        {QStringLiteral("job_title"), orNull(jobTitle)},
        {QStringLiteral("is_active"), orNull(isActive)},
        {QStringLiteral("push_enabled"), orNull(pushEnabled)},
    };
}

} // namespace veltaro
