#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

template <typename Record>
class ChildRowSpec;

// The grade of a hazard from its frequency and severity (each 1 to 3).
class RaGrade {
public:
    static inline const QString high = QStringLiteral("상");
    static inline const QString medium = QStringLiteral("중");
    static inline const QString low = QStringLiteral("하");

    // Product 6 or more "상", 3 to 5 "중", below 3 "하".
    static QString level(int frequency, int severity);
};

// The factories below throw json::RowFormatError when `id` (or an item's parent key) is
// not text. frequency, severity, year and sort_order keep the integer part of any number.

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

// What a regular and an ad-hoc assessment line have in common.
struct RaLineFields {
    std::optional<QString> workTypeId;
    std::optional<QString> repWork;      // "대표공종"
    std::optional<QString> subWork;      // "세부작업"
    QString hazard;
    std::optional<QString> accidentType; // "재해형태"
    int frequency = 1;
    int severity = 1;
    std::optional<QString> measure;      // "개선대책"
    std::optional<QString> owner;        // "담당자"
    std::optional<QString> checker;      // "확인자"
    bool workerOpinion = false;
    int sortOrder = 0;

    QString level() const { return RaGrade::level(frequency, severity); }
    int total() const { return frequency * severity; }

    bool operator==(const RaLineFields&) const = default;
};

// One line of a regular assessment (ra_regular_items).
struct RaRegularItem : RaLineFields {
    static inline const QString table = QStringLiteral("ra_regular_items");

    QString id;
    QString regularId;
    std::optional<QString> improveMethod;

    static const ChildRowSpec<RaRegularItem>& rows();  // lenient
    static RaRegularItem fromMap(const QJsonObject& row);
    // Every column but id, nulls included.
    QJsonObject toInsert() const;

    bool operator==(const RaRegularItem&) const = default;
};

// One line of an ad-hoc assessment (ra_susi_items): the hazard pool of TBM logs and permits.
struct RaSusiItem : RaLineFields {
    static inline const QString table = QStringLiteral("ra_susi_items");

    QString id;
    QString susiId;

    static const ChildRowSpec<RaSusiItem>& rows();  // lenient
    static RaSusiItem fromMap(const QJsonObject& row);
    QJsonObject toInsert() const;

    bool operator==(const RaSusiItem&) const = default;
};

// One hazard-library entry (ra_library). A null createdBy is a shared entry ("공용 기본").
struct RaLibraryItem {
    static inline const QString sourceExcel = QStringLiteral("엑셀");
    static inline const QString sourceInitial = QStringLiteral("최초");
    static inline const QString sourceDirect = QStringLiteral("직접");
    static inline const QString sourceActionReport = QStringLiteral("조치확인서");

    QString id;  // "" before the entry is stored
    std::optional<QString> siteId;
    QString source = sourceExcel;
    QString hazard;
    std::optional<QString> accidentType;
    int frequency = 1;
    int severity = 1;
    std::optional<QString> measure;
    bool workerOpinion = false;
    std::optional<QString> createdBy;

    static RaLibraryItem fromMap(const QJsonObject& row);
    // site_id only when set; never id or created_by (the service sets the owner).
    QJsonObject toInsert() const;

    QString level() const { return RaGrade::level(frequency, severity); }
    int total() const { return frequency * severity; }

    bool operator==(const RaLibraryItem&) const = default;
};

// One work type (공종) of a site (ra_work_types).
struct RaWorkType {
    QString id;
    QString name;

    static RaWorkType fromMap(const QJsonObject& row);

    bool operator==(const RaWorkType&) const = default;
};

} // namespace veltaro
