#pragma once

#include "models/sites/site_approval_settings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

struct Profile;

// Reads and writes of `site_approval_settings`, one row per site.
class SiteApprovalSettingsService {
public:
    // Its seals and signatures are taken from files through SealImage, as every slot's are.

    // The administrator may edit every site's settings, anyone else only their own site's.
    static bool mayEdit(const std::optional<Profile>& profile, const QString& siteId);
    static inline const QString notAllowedMessage =
        QStringLiteral("다른 현장의 결재 설정은 관리자만 변경할 수 있습니다.");

    // None when the site has no settings; failures reach the caller.
    static std::optional<SiteApprovalSettings> get(const QString& siteId);
    // The settings of a row's site read with the row itself, one request instead of two:
    // select "*," + throughSite() on a table whose site_id names the site, then ofEmbedded
    // on each row answered (none when the site has no settings or is hidden).
    static QString throughSite();
    static std::optional<SiteApprovalSettings> ofEmbedded(const QJsonObject& row);
    // Creates or overwrites the site's row as a whole (upsert on site_id). Refused with
    // notAllowedMessage when the signed-in user may not edit that site.
    static void save(const SiteApprovalSettings& settings);
};

} // namespace veltaro
