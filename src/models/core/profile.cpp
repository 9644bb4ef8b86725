/*
 * Maps roles to their stored text and label, reads and writes profile rows, and holds the rule
 * that refuses a sign-in. The stored role passes through userRoleFromString on reading and
 * userRoleWireValue on writing, both backed by one table. The rule then works on the flags that
 * fromJson has set.
 */
#include "models/core/profile.h"

#include "models/core/json_fields.h"

namespace veltaro {

namespace {
struct RoleName {
    UserRole role;
    const char* wire;
    const char* label;
};

constexpr RoleName roleNames[] = {
    {UserRole::admin, "admin", "관리자"},
    {UserRole::siteManager, "site_manager", "현장관리자"},
    {UserRole::worker, "worker", "현장근로자"},
};

const RoleName& nameOf(UserRole role)
{
    for (const RoleName& name : roleNames)
        if (name.role == role)
            return name;
    // Taken when no row matches; worker has to remain the third row for this to hold.
    return roleNames[2];
}
} // namespace

UserRole userRoleFromString(const QString& text)
{
    // This name has no row in the table, so without this test such accounts would fall through to
    // worker.
    if (text == QLatin1String("hq_manager"))
        return UserRole::siteManager;
    for (const RoleName& name : roleNames)
        if (text == QLatin1String(name.wire))
            return name.role;
    return UserRole::worker;
}

QString userRoleWireValue(UserRole role) { return QString::fromLatin1(nameOf(role).wire); }
QString userRoleLabel(UserRole role) { return QString::fromUtf8(nameOf(role).label); }

bool refusesSignIn(const std::optional<Profile>& profile)
{
    // No profile gives false before anything is dereferenced. For a loaded one, an absent isActive
    // refuses just as false does, because an empty optional differs from true.
    return profile && (profile->isActive != true || profile->deleted);
}

Profile Profile::fromJson(const QJsonObject& row)
{
    using namespace json;
    Profile p;
    p.id = requiredText(row, "id");
    p.displayName = requiredText(row, "display_name");
    // The role must be present, but an unknown word is accepted as worker, and toJson would then
    // write "worker" in its place.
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
    // These timestamps are checked for form and not stored.
    requireTimestamp(row, "created_at");
    requireTimestamp(row, "updated_at");
    requireTimestamp(row, "deleted_at", true);
    // A missing key yields Undefined, for which isNull() is false; contains() keeps such a row
    // from counting as deleted.
    p.deleted = row.contains(QStringLiteral("deleted_at")) && !row.value(QStringLiteral("deleted_at")).isNull();
    return p;
}

QJsonObject Profile::toJson() const
{
    using json::orNull;
    // Unset optionals stay in the map as null, so the ten keys are present whatever the profile
    // holds.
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
