#pragma once

#include "models/tbm/tbm.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

template <typename Record>
class ChildRowSpec;

// The words of the daily safety and patrol check, and the nine questions every check starts
// with: the editor seeds a new check's typed lines with them, the automatic generator writes
// them as the "일반" lines of the checks it creates.
namespace DailyCheck {
inline const QString docType = QStringLiteral("일일안전·순회점검");
inline const QString title = QStringLiteral("일일안전 및 순회점검일지");
// Line categories: drawn from the day's TBM, typed in the editor, written by the generator.
inline const QString tbmCategory = QStringLiteral("TBM 반영");
inline const QString typedCategory = QStringLiteral("추가 점검");
inline const QString generalCategory = QStringLiteral("일반");
// Results; a line not judged yet has none.
inline const QString good = QStringLiteral("양호");
inline const QString faulty = QStringLiteral("불량");

const QStringList& builtInItems();
// A line is a TBM line exactly when its category is "TBM 반영"; every other line is typed.
bool isTbmLine(const std::optional<QString>& category);
// The label of the line drawn from a TBM pair: its cause and measure that are not blank,
// trimmed, joined by " — ".
QString tbmLineLabel(const TbmPair& pair);
} // namespace DailyCheck

// One daily check, a row of daily_check_logs.
struct DailyCheckLog {
    static inline const QString table = QStringLiteral("daily_check_logs");

    QString id; // "" before the row is inserted
    std::optional<QString> siteId;
    std::optional<QString> siteName;
    std::optional<QDate> checkDate;
    std::optional<QString> checkTime;
    std::optional<QString> weather;
    std::optional<QString> tbmLogId;
    std::optional<QString> remarks;
    std::optional<QString> approverSafetyName;
    std::optional<QString> approverManagerName;
    std::optional<QString> sealSafety;  // base64 of the image file
    std::optional<QString> sealManager; // base64 of the image file

    // Throws json::RowFormatError without a text id; a check_date that is no date reads as none.
    static DailyCheckLog fromMap(const QJsonObject& row);
    // site_id (only when set), site_name, check_date (only when set), check_time, weather,
    // tbm_log_id, remarks, the two names and the two seals, nulls as null; never id.
    QJsonObject toInsert() const;

    bool operator==(const DailyCheckLog&) const = default;
};

// One judged line of a check, a row of daily_check_items.
struct DailyCheckItem {
    static inline const QString table = QStringLiteral("daily_check_items");

    QString id;
    QString logId;
    std::optional<QString> category;
    std::optional<QString> label;
    std::optional<QString> result;
    std::optional<QString> note;
    int sortOrder = 0;

    static const ChildRowSpec<DailyCheckItem>& rows(); // lenient
    static DailyCheckItem fromMap(const QJsonObject& row);
    bool isTbmLine() const { return DailyCheck::isTbmLine(category); }

    bool operator==(const DailyCheckItem&) const = default;
};

// One remembered typed line of a site, a row of daily_check_templates.
struct DailyCheckTemplate {
    static inline const QString table = QStringLiteral("daily_check_templates");

    QString id;
    std::optional<QString> siteId;
    std::optional<QString> category;
    std::optional<QString> label;
    int sortOrder = 0;

    // Throws json::RowFormatError without a text id.
    static DailyCheckTemplate fromMap(const QJsonObject& row);
    // site_id (only when set), category, label, sort_order.
    QJsonObject toInsert() const;

    bool operator==(const DailyCheckTemplate&) const = default;
};

} // namespace veltaro
