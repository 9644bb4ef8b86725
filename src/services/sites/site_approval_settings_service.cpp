/*
 * Reads and saves the approval settings of a site, either by a query of their own or embedded in
 * another row's answer. For the embedded way, throughSite supplies the select text and ofEmbedded
 * unpacks what comes back, so the two must name the same nesting. Saving passes through mayEdit
 * first.
 */
#include "services/sites/site_approval_settings_service.h"

#include "models/accounts/profile.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/accounts/auth_service.h"
#include "services/sites/site_scope.h"

#include <stdexcept>

namespace veltaro {

namespace {
const QString approvalSettingsTable = QStringLiteral("site_approval_settings");

[[noreturn]] void refuse(const QString& message) { throw std::runtime_error(message.toStdString()); }
} // namespace

std::optional<SiteApprovalSettings> SiteApprovalSettingsService::get(const QString& siteId)
{
    const QJsonArray rows = Backend::client()
                                .from(approvalSettingsTable)
                                .select(QStringLiteral("*"))
                                .eq(QStringLiteral("site_id"), siteId)
                                .limit(1)
                                .execute();
    if (rows.isEmpty())
        return std::nullopt;
    return SiteApprovalSettings::fromMap(rows.first().toObject());
}

// Gives "sites(site_approval_settings(*))", the nesting ofEmbedded walks down.
QString SiteApprovalSettingsService::throughSite() { return QStringLiteral("sites(%1(*))").arg(approvalSettingsTable); }

std::optional<SiteApprovalSettings> SiteApprovalSettingsService::ofEmbedded(const QJsonObject& row)
{
    // A site has one row (site_id is unique): a hosted project answers it as an object, an
    // older one or the embedded project as a list of one.
    const QJsonValue settings = row.value(QStringLiteral("sites")).toObject().value(approvalSettingsTable);
    // A missing site, a null and an empty list all end as an empty object here, which reads as no
    // settings.
    const QJsonObject first = settings.isArray() ? settings.toArray().first().toObject() : settings.toObject();
    if (first.isEmpty())
        return std::nullopt;
    return SiteApprovalSettings::fromMap(first);
}

bool SiteApprovalSettingsService::mayEdit(const std::optional<Profile>& profile, const QString& siteId)
{
    if (resolveDesktopRole(profile) == DesktopRole::developer)
        return true;
    // Without the empty check, a profile that has no site would match an empty siteId, because
    // both sides would be empty strings.
    return profile && !siteId.isEmpty() && profile->siteId.value_or(QString()) == siteId;
}

void SiteApprovalSettingsService::save(const SiteApprovalSettings& settings)
{
    // Checked before the request is built, so a refused save sends nothing.
    if (!mayEdit(AuthService::currentProfile(), settings.siteId))
        refuse(notAllowedMessage);
    QJsonObject row = settings.toMap();
    // Replaces any updated_at that came with the settings.
    row.insert(QStringLiteral("updated_at"), Clock::instance().now().toString(Qt::ISODateWithMs));
    Backend::client().from(approvalSettingsTable).upsert(row, QStringLiteral("site_id")).execute();
}

} // namespace veltaro
