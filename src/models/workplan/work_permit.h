#pragma once

#include <QDate>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

template <typename Record>
class ChildRowSpec;

// One header row of `work_permit_logs`.
struct WorkPermitLog {
    static inline const QString table = QStringLiteral("work_permit_logs");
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

    // The archive's title: the trimmed work name, else "작업허가서".
    QString archiveTitle() const;
    // The archive's date: the permit date, else the write date.
    std::optional<QDate> filedDate() const { return permitDate ? permitDate : writeDate; }

    // Throws json::RowFormatError when id is not text; dates that do not parse read as none.
    static WorkPermitLog fromMap(const QJsonObject& row);
    QJsonObject toInsert() const;
};

// One of the safety checks of a permit (`work_permit_checks`). `done`: true "이행", false
// "미이행", none unanswered.
struct WorkPermitCheck {
    static inline const QString table = QStringLiteral("work_permit_checks");
    QString id;
    QString permitId;
    std::optional<QString> label;
    std::optional<bool> done;
    std::optional<QString> note;
    int sortOrder = 0;

    static const ChildRowSpec<WorkPermitCheck>& rows();
    static WorkPermitCheck fromMap(const QJsonObject& row);
    QJsonObject toInsert() const;
};

// One risk line of a permit (`work_permit_risks`).
struct WorkPermitRisk {
    static inline const QString table = QStringLiteral("work_permit_risks");
    QString id;
    QString permitId;
    std::optional<QString> hazard;
    std::optional<QString> riskLevel;
    std::optional<QString> measure;
    std::optional<QString> residual;
    int sortOrder = 0;

    static const ChildRowSpec<WorkPermitRisk>& rows();
    static WorkPermitRisk fromMap(const QJsonObject& row);
    QJsonObject toInsert() const;
};

// One supervising person of a permit (`work_permit_managers`): "관리감독자" or "작업지휘자".
struct WorkPermitManager {
    static inline const QString table = QStringLiteral("work_permit_managers");
    static inline const QString supervisorRole = QStringLiteral("관리감독자");
    static inline const QString leaderRole = QStringLiteral("작업지휘자");
    QString id;
    QString permitId;
    std::optional<QString> role;
    std::optional<QString> deptTitle;
    std::optional<QString> name;
    int sortOrder = 0;

    // The key of the person's seal under "mgr" of the permit's signatures: "leader" for a
    // work leader, "supervisor" for any other role.
    QString sealKey() const;

    static const ChildRowSpec<WorkPermitManager>& rows();
    static WorkPermitManager fromMap(const QJsonObject& row);
    QJsonObject toInsert() const;
};

} // namespace veltaro

Q_DECLARE_METATYPE(veltaro::WorkPermitLog)
