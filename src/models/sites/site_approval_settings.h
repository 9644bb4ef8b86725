#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One row of `site_approval_settings`: the names, seals and signatures of a site's two
// approval roles, the safety manager ("안전관리자") and the site agent ("현장대리인").
// An image is the base64 text of the picked file, exactly as it was picked.
struct SiteApprovalSettings {
    QString siteId;
    QString safetyName;
    std::optional<QString> safetySeal;
    std::optional<QString> safetySign;
    QString managerName;
    std::optional<QString> managerSeal;
    std::optional<QString> managerSign;

    // Names are the text of any stored value; an image that is neither text nor null
    // throws json::RowFormatError.
    static SiteApprovalSettings fromMap(const QJsonObject& row);
    // The seven wire keys; an absent image is null.
    QJsonObject toMap() const;

    bool operator==(const SiteApprovalSettings&) const = default;
};

} // namespace veltaro
