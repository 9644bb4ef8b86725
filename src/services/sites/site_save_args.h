#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace veltaro {

// An argument a caller may leave out: nullopt means "not passed", an inner nullopt means
// "passed as null", which clears the column.
template <typename T>
using Passed = std::optional<std::optional<T>>;

// The arguments of SiteService::save. Without an id it inserts a site; with one it
// updates that site's name and only the other columns that are passed.
struct SiteSaveArgs {
    QString name;
    std::optional<QString> id;
    Passed<QString> address;
    Passed<bool> isActive;
    Passed<QDate> constructionStart;
    Passed<QDate> constructionEnd;
    Passed<double> dailyWorkHours;
};

} // namespace veltaro
