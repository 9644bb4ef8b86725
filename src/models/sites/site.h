#pragma once

#include <QDate>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace veltaro {

// One row of `sites`: the unit of access every document carries as site_id.
struct Site {
    // Hours a working day counts when the site has none of its own.
    static constexpr double defaultDailyWorkHours = 8;

    QString id;
    QString name;
    bool isActive = true;
    std::optional<QString> address;
    std::optional<QDate> constructionStart;
    std::optional<QDate> constructionEnd;
    std::optional<double> dailyWorkHours;

    double workHoursPerDay() const { return dailyWorkHours.value_or(defaultDailyWorkHours); }

    // Strict: throws json::RowFormatError for a missing id or name, a value of the wrong
    // type, a date that does not parse, or bad created_at / updated_at / deleted_at.
    static Site fromJson(const QJsonObject& row);
    // name, is_active and address: the columns the program writes through this record.
    QJsonObject toJson() const;

    bool operator==(const Site&) const = default;
};

} // namespace veltaro

// Sites travel in a router's extra map.
Q_DECLARE_METATYPE(veltaro::Site)
