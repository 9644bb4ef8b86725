#pragma once

// The lines of the regular and ad-hoc assessments, apart from the assessments themselves
// (risk_assessment.h): TBM logs and work permits read only these.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

template <typename Record>
class ChildRowSpec;

// The factories below throw json::RowFormatError when `id` or the parent key is not text.
// frequency, severity and sort_order keep the integer part of any number.

// What a regular and an ad-hoc assessment line have in common.
struct RaLineFields {
    std::optional<QString> workTypeId;
    std::optional<QString> repWork; // "대표공종"
    std::optional<QString> subWork; // "세부작업"
    QString hazard;
    std::optional<QString> accidentType; // "재해형태"
    int frequency = 1;
    int severity = 1;
    std::optional<QString> measure; // "개선대책"
    std::optional<QString> owner;   // "담당자"
    std::optional<QString> checker; // "확인자"
    bool workerOpinion = false;
    int sortOrder = 0;

    // RaGrade::level of the two scores.
    QString level() const;
    int total() const { return frequency * severity; }

    bool operator==(const RaLineFields&) const = default;
};

// One line of a regular assessment (ra_regular_items).
struct RaRegularItem : RaLineFields {
    static inline const QString table = QStringLiteral("ra_regular_items");

    QString id;
    QString regularId;
    std::optional<QString> improveMethod;

    static const ChildRowSpec<RaRegularItem>& rows(); // lenient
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

    static const ChildRowSpec<RaSusiItem>& rows(); // lenient
    static RaSusiItem fromMap(const QJsonObject& row);
    QJsonObject toInsert() const;

    bool operator==(const RaSusiItem&) const = default;
};

} // namespace veltaro
