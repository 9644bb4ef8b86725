#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

// One worker's information and protective-equipment issue ("근로자 정보 및 보호구 지급대장"),
// a row of ppe_logs.
struct PpeLog {
    static inline const QString table = QStringLiteral("ppe_logs");

    QString id; // "" before the row is inserted
    std::optional<QString> siteId;
    std::optional<QDate> issueDate;
    std::optional<QString> workerName;
    std::optional<QString> workType;
    std::optional<QString> company;
    std::optional<QString> phone;
    std::optional<QDate> birthDate;
    std::optional<QString> pastHistory;
    std::optional<QString> currentHistory;
    std::optional<QString> address;
    bool helmet = false;
    bool shoes = false;
    bool vest = false;
    bool harness = false;
    bool goggles = false;
    bool mask = false;
    std::optional<QString> etcText;
    std::optional<QString> receiverName;
    std::optional<QString> receiverSign; // base64 PNG without a data-URI prefix
    QStringList photoUrls;
    int coverIndex = 0;
    std::optional<QString> pdfUrl;

    // The six standard items, always handled in this order, each with its flag.
    struct Item {
        QString name;
        QString column;
        bool PpeLog::*flag;
    };
    static const QList<Item>& items();
    static QStringList itemNames();

    // Never fails on a missing key or an unreadable date (none); flags read false when null
    // and photo_urls empty when not a list. Throws json::RowFormatError without a text id.
    static PpeLog fromMap(const QJsonObject& row);
    static PpeLog fromJson(const QJsonObject& row) { return fromMap(row); }
    // The 21 written columns in table order, absent values as null; never id, pdf_url,
    // created_at or deleted_at.
    QJsonObject toMap() const;
    // Those columns in table order (a JSON object keeps no order of its own).
    static const QStringList& writtenColumns();

    // The flag of one of the six item names; false for any other name.
    bool issued(const QString& itemName) const;
    void setIssued(const QString& itemName, bool on);

    // Full years on `today`; none without a birth date or when negative.
    std::optional<int> ageOn(const QDate& today) const;
    // The same on the clock's date.
    std::optional<int> age() const;
    static std::optional<int> ageOn(const std::optional<QDate>& birthDate, const QDate& today);
};

} // namespace veltaro
