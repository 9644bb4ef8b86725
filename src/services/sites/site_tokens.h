#pragma once

#include <QString>

#include <optional>

namespace veltaro {

// The secret token columns of a site (qr_token and the QR boards' columns): hidden from
// other sites' accounts, read through the site_tokens view.

// Nothing when the site is not found or the column is null.
std::optional<QString> readSiteToken(const QString& siteId, const QString& column);
// Writes a fresh token (SiteService::newQrToken) into the column and answers it; throws
// noRowChangedMessage when no row took it, so a token the web form would refuse is never shown.
QString rotateSiteToken(const QString& siteId, const QString& column);

} // namespace veltaro
