#pragma once

// The assessments' headers and the site's work types. Their lines are in ra_line_items.h,
// the hazard library in ra_library_item.h, the grade of a score in ra_grade.h.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

// The factories below throw json::RowFormatError when `id` is not text; year keeps the
// integer part of any number.

// One initial assessment (ra_initial): an absorbed sheet whose good rows are kept in
// `rows`, or an original file kept for download only (`rows` empty).
struct RaInitial {
    static inline const QString sourceService = QStringLiteral("용역");
    static inline const QString sourceDirect = QStringLiteral("직접");

    QString id;
    std::optional<QString> siteId;
    QString source = sourceService;
    std::optional<QString> title;
    std::optional<QString> fileName;
    std::optional<QString> fileUrl;
    std::optional<QString> storagePath;
    // Keys rep_work, sub_work, hazard, accident_type, frequency, severity, measure, owner, checker.
    QList<QJsonObject> rows;

    static RaInitial fromMap(const QJsonObject& row);
    // site_id only when set; the other columns always, nulls as null.
    QJsonObject toInsert() const;
    bool isOriginal() const { return rows.isEmpty(); }

    bool operator==(const RaInitial&) const = default;
};

// A regular (yearly) assessment header (ra_regular).
struct RaRegular {
    QString id;
    std::optional<QString> siteId;
    std::optional<QString> siteName;
    std::optional<int> year;
    std::optional<QDate> assessedAt;

    static RaRegular fromMap(const QJsonObject& row);
    // site_id and assessed_at only when set; site_name and year always.
    QJsonObject toInsert() const;

    bool operator==(const RaRegular&) const = default;
};

// An ad-hoc assessment header (ra_susi); `period` is the free text "적용기간".
struct RaSusi {
    QString id;
    std::optional<QString> siteId;
    std::optional<QString> siteName;
    std::optional<QString> period;
    std::optional<QDate> assessedAt;

    static RaSusi fromMap(const QJsonObject& row);
    QJsonObject toInsert() const;

    bool operator==(const RaSusi&) const = default;
};

// One work type (공종) of a site (ra_work_types).
struct RaWorkType {
    QString id;
    QString name;

    static RaWorkType fromMap(const QJsonObject& row);

    bool operator==(const RaWorkType&) const = default;
};

} // namespace veltaro
