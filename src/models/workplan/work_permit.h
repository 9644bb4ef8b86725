#pragma once

#include <QDate>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

// One header row of `work_permit_logs`.
struct WorkPermitLog {
    QString id;
    std::optional<QString> siteId;
    std::optional<QString> siteName;
    std::optional<QDate> permitDate;
    std::optional<QDate> writeDate;
    std::optional<QString> workName;
    std::optional<QString> workPeriod;
    std::optional<QString> workLocation;
    std::optional<QString> workCompany;
    QStringList workTypes;
    QJsonObject signatures;

    // Throws json::RowFormatError when id is not text; dates that do not parse read as none.
    static WorkPermitLog fromMap(const QJsonObject& row);
    QJsonObject toInsert() const;
};

} // namespace veltaro

Q_DECLARE_METATYPE(veltaro::WorkPermitLog)
