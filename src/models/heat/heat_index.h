#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

template <typename Record>
class ChildRowSpec;

// The levels of an apparent temperature, mildest first; the order ranks them wherever
// levels are compared (a day's highest level).
namespace HeatLevel {
inline const QString interest = QStringLiteral("관심");
inline const QString caution = QStringLiteral("주의");
inline const QString warning = QStringLiteral("경고");
inline const QString danger = QStringLiteral("위험");
inline const QStringList ranked{interest, caution, warning, danger};

// Below 31 "관심", from 31 "주의", from 33 "경고", from 35 "위험": a boundary belongs to the
// higher level. Applied to the unrounded value.
QString of(double feelsLike);
// The highest of the four names among `levels`; none when no entry is one of them.
std::optional<QString> highest(const QList<std::optional<QString>>& levels);
} // namespace HeatLevel

// One day's heat-index log of one site ("체감온도 측정일지"), a row of heat_index_logs.
struct HeatIndexLog {
    static inline const QString table = QStringLiteral("heat_index_logs");

    QString id; // "" before the row is inserted
    std::optional<QString> siteId;
    std::optional<QDate> logDate;
    std::optional<QString> measurer;
    std::optional<QString> weather;
    std::optional<QString> etcActions;
    std::optional<QString> pdfUrl;
    std::optional<QDateTime> pdfUploadedAt;
    std::optional<QString> createdBy; // the worker app's; never set here

    // Throws json::RowFormatError without a text id; dates are read leniently (none when
    // missing or unreadable).
    static HeatIndexLog fromMap(const QJsonObject& row);
    // measurer, weather and etc_actions always (null allowed); site_id, log_date, pdf_url,
    // pdf_uploaded_at and created_by only when set; never id.
    QJsonObject toJson() const;
};

// One measurement round of a log, a row of heat_index_measurements.
struct HeatIndexMeasurement {
    static inline const QString table = QStringLiteral("heat_index_measurements");

    QString id;
    QString logId;
    int sortOrder = 0;
    std::optional<QString> measuredAt; // as typed, normally "HH:mm"
    std::optional<QString> location;
    std::optional<double> temperature;
    std::optional<double> humidity;
    std::optional<double> feelsLike;
    std::optional<QString> level;
    std::optional<QString> action;
    std::optional<QString> signatureUrl; // written by the worker app
    std::optional<QString> captureUrl;   // written by the worker app

    // Strict: a value of another JSON type (a number sent as text) fails the read; any
    // number reads as a double, sort_order keeps its integer part.
    static const ChildRowSpec<HeatIndexMeasurement>& rows();
    static HeatIndexMeasurement fromMap(const QJsonObject& row);
    QJsonObject toJson() const;
};

} // namespace veltaro
