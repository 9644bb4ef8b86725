#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One entry of a site's meeting-attendee roster (tbm_workers).
struct TbmWorker {
    std::optional<QString> id; // none before the row is inserted
    std::optional<QString> siteId;
    std::optional<QString> workType;
    QString name;
    std::optional<QString> signature; // base64 PNG from the sign pad

    // Throws json::RowFormatError for a row without id.
    static TbmWorker fromMap(const QJsonObject& row);
    // work_type and name always; site_id and signature only when held; never id.
    QJsonObject toInsert() const;

    bool hasSignature() const { return signature && !signature->isEmpty(); }
    bool operator==(const TbmWorker&) const = default;
};

} // namespace veltaro
