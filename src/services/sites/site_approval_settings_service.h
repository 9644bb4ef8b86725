#pragma once

#include "models/sites/site_approval_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

struct Profile;

// Reads and writes of `site_approval_settings`, one row per site.
class SiteApprovalSettingsService {
public:
    // Seal and signature files above this size are refused: they are stored in the row
    // as base64 and every daily document of the site carries them.
    static constexpr qint64 maxImageBytes = 2 * 1024 * 1024;
    // What the image picker offers.
    static const QStringList imageExtensions;

    // The administrator may edit every site's settings, anyone else only their own site's.
    static bool mayEdit(const std::optional<Profile>& profile, const QString& siteId);
    static inline const QString notAllowedMessage = QStringLiteral("다른 현장의 결재 설정은 관리자만 변경할 수 있습니다.");

    // None when the site has no settings; failures reach the caller.
    static std::optional<SiteApprovalSettings> get(const QString& siteId);
    // Creates or overwrites the site's row as a whole (upsert on site_id). Refused with
    // notAllowedMessage when the signed-in user may not edit that site.
    static void save(const SiteApprovalSettings& settings);

    // The base64 text of an image file, bytes unchanged. Throws with a Korean message
    // when the file cannot be read, is too large or is not a whole image (readImageFile).
    static QString encodeImageFile(const QString& path);
    static QString encodeImageBytes(const QByteArray& bytes, const QString& fileName = {});
};

} // namespace veltaro
