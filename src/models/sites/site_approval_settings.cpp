/*
 * Carries a site's approval row to a struct and back, reading names leniently and images strictly.
 */
#include "models/sites/site_approval_settings.h"

#include "models/kit/json_fields.h"

namespace veltaro {

SiteApprovalSettings SiteApprovalSettings::fromMap(const QJsonObject& row)
{
    SiteApprovalSettings s;
    s.siteId = json::text(row, "site_id");
    s.safetyName = json::text(row, "safety_name");
    // The strict reader throws on a wrongly typed image, where json::text would turn it into text
    // that toMap could then store as an image.
    s.safetySeal = json::strictOptText(row, "safety_seal");
    s.safetySign = json::strictOptText(row, "safety_sign");
    s.managerName = json::text(row, "manager_name");
    s.managerSeal = json::strictOptText(row, "manager_seal");
    s.managerSign = json::strictOptText(row, "manager_sign");
    return s;
}

QJsonObject SiteApprovalSettings::toMap() const
{
    // Every key is written each time, so clearing an image in the struct sends null for its
    // column.
    return {{QStringLiteral("site_id"), siteId},
            {QStringLiteral("safety_name"), safetyName},
            {QStringLiteral("safety_seal"), json::orNull(safetySeal)},
            {QStringLiteral("safety_sign"), json::orNull(safetySign)},
            {QStringLiteral("manager_name"), managerName},
            {QStringLiteral("manager_seal"), json::orNull(managerSeal)},
            {QStringLiteral("manager_sign"), json::orNull(managerSign)}};
}

} // namespace veltaro
