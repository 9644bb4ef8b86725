#pragma once

#include "models/site.h"
#include "services/revision_counter.h"

#include <QJsonObject>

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

// Reads and writes of `sites`. The parts below need no backend; the queries join them.
class SiteService {
public:
    static inline const QString noRowChangedMessage =
        QStringLiteral("변경된 행이 없습니다 (권한/RLS 또는 컬럼 확인 필요)");

    // Raised after every successful save and soft delete.
    static RevisionCounter& revision();

    // The row save() writes. accident_free_target_hours is cleared by every save.
    static QJsonObject saveRow(const SiteSaveArgs& args);
    // A fresh worker-registration token: a random UUID v4 without its "-", 32 lowercase hex digits.
    static QString newQrToken();
};

} // namespace veltaro
