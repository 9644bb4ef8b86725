#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One evidence file of a cost statement (tables safety_health_cost_proofs, env_cost_proofs).
// The order of a loaded list is the order; cost_id must be there but is not kept.
struct CostProof {
    QString id;
    QString fileName;
    QString fileUrl;
    QString storagePath;
    std::optional<qint64> fileSize;

    static CostProof fromJson(const QJsonObject& row);
};
using SafetyHealthCostProof = CostProof;
using EnvCostProof = CostProof;

// One photo of a cost statement's photo sheet (safety_health_cost_photos, env_cost_photos;
// only the first has photo_date, which is read and never written).
struct CostPhoto {
    QString id;
    QString costId;
    QString fileName;
    QString fileUrl;
    QString storagePath;
    std::optional<QDateTime> photoDate;
    std::optional<QString> caption;
    int sortOrder = 0;
    std::optional<QDateTime> createdAt;

    static CostPhoto fromJson(const QJsonObject& row);
    CostPhoto copyWith(const std::optional<QString>& newCaption) const
    {
        CostPhoto copy = *this;
        copy.caption = newCaption;
        return copy;
    }
};
using SafetyHealthCostPhoto = CostPhoto;
using EnvCostPhoto = CostPhoto;

} // namespace veltaro
