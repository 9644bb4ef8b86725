#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

// The six columns that file a profile under one education set.
struct WorkerSetKey {
    std::optional<QString> siteId;
    std::optional<QDate> submitDate;
    std::optional<QString> eduCategory;
    std::optional<int> specialWorkNo;
    std::optional<int> docNo;
    std::optional<QString> companyName;
};

// One worker's registration for one education set: one row of worker_profiles.
// resident_no is personal data: never log it; lists show it masked.
struct WorkerProfile {
    QString id; // "" before the row is inserted
    std::optional<QString> siteId;
    std::optional<QDate> submitDate;
    std::optional<QString> eduCategory;
    std::optional<int> specialWorkNo;
    std::optional<int> docNo;
    std::optional<QString> workerName;
    std::optional<QString> residentNo;
    std::optional<QDate> birthDate;
    std::optional<QString> companyName;
    std::optional<QString> trade;
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> idCardUrl;
    std::optional<QString> eduCertUrl;
    QStringList photoUrls;
    QStringList contractUrls;
    std::optional<QString> signatureUrl;
    bool privacyAgreed = false;
    bool contractWritten = false;
    std::optional<QString> bloodPressure;
    QStringList chronicDiseases;
    std::optional<bool> drinkingYesterday; // none: not answered
    QStringList symptoms;
    std::optional<bool> medication; // none: not answered
    std::optional<QString> medicationName;
    QStringList ppeItems;
    std::optional<QString> ppeEtc;
    std::optional<QDate> ppeIssueDate;
    std::optional<QString> educationLogId; // none: waiting for an education log
    std::optional<QDateTime> createdAt;

    // The 29 written columns, in row order.
    static const QStringList& writtenColumns();

    // Throws json::RowFormatError for a row without id or with a date that does not parse.
    static WorkerProfile fromJson(const QJsonObject& row);
    // Every written column; null fields are written as null.
    QJsonObject toMap() const;

    WorkerSetKey setKey() const;

    // The same profile with another assignment: cleared when clearEducationLogId, else the given id.
    WorkerProfile copyWith(std::optional<QString> educationLogId = std::nullopt,
                           bool clearEducationLogId = false) const;
    // A new, not yet inserted profile of the same person under another set key. The site
    // stays the source's; the stored files are shared, not copied.
    WorkerProfile cloneWith(std::optional<QString> companyName, std::optional<int> docNo,
                            std::optional<QString> eduCategory, std::optional<QString> educationLogId,
                            std::optional<int> specialWorkNo, std::optional<QDate> submitDate) const;

    bool operator==(const WorkerProfile&) const = default;
};

} // namespace veltaro
