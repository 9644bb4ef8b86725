#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One hazard-library entry (ra_library). A null createdBy is a shared entry ("공용 기본").
struct RaLibraryItem {
    static inline const QString sourceExcel = QStringLiteral("엑셀");
    static inline const QString sourceInitial = QStringLiteral("최초");
    static inline const QString sourceDirect = QStringLiteral("직접");
    static inline const QString sourceActionReport = QStringLiteral("조치확인서");

    QString id; // "" before the entry is stored
    std::optional<QString> siteId;
    QString source = sourceExcel;
    QString hazard;
    std::optional<QString> accidentType;
    int frequency = 1;
    int severity = 1;
    std::optional<QString> measure;
    bool workerOpinion = false;
    std::optional<QString> createdBy;

    // Throws json::RowFormatError when `id` is not text; frequency and severity keep the
    // integer part of any number.
    static RaLibraryItem fromMap(const QJsonObject& row);
    // site_id only when set; never id or created_by (the service sets the owner).
    QJsonObject toInsert() const;

    // RaGrade::level of the two scores.
    QString level() const;
    int total() const { return frequency * severity; }

    bool operator==(const RaLibraryItem&) const = default;
};

} // namespace veltaro
