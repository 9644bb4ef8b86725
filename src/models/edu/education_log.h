#pragma once

#include <QDate>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

// One statutory education of a site: a row of education_logs. Its attendees are worker
// profiles whose education_log_id is this id. A row with neither kind nor contents is the
// draft a new log's editor inserted.
struct EducationLog {
    static inline const QString table = QStringLiteral("education_logs");

    QString id; // "" before the row is inserted
    std::optional<QString> siteId;
    std::optional<QDate> logDate;
    std::optional<QString> eduCategory; // as stored: an older code stays as it is
    std::optional<int> specialWorkNo;
    std::optional<int> docNo;
    std::optional<QString> sessionContent;
    std::optional<QString> eduHours;
    std::optional<QString> eduMethod;
    std::optional<QString> eduCount;
    std::optional<QString> eduPlace;
    std::optional<QString> instructor;
    std::optional<QString> workType;
    std::optional<QString> companyName;
    QStringList contents;
    std::optional<QString> reviewerSafety;
    std::optional<QString> reviewerManager;
    std::optional<QString> sealSafety;          // base64 of an image file
    std::optional<QString> sealManager;         // base64 of an image file
    std::optional<QString> instructorSignature; // base64 PNG

    // Strict: throws json::RowFormatError without a text id, for a value of the wrong wire
    // type, a log_date that is no date or an unreadable created_at. Numbers keep their
    // whole part; contents elements read as their text.
    static EducationLog fromMap(const QJsonObject& row);
    // The 19 columns an insert and every update write, in the order of mapKeys(); none as
    // null, so an update rewrites them all. Never id, created_at, deleted_at or the PDF columns.
    QJsonObject toMap() const;
    static const QStringList& mapKeys();

    // No kind (none or "") and no contents: the row a new editor inserted and never wrote.
    bool isDraft() const;

    bool operator==(const EducationLog&) const = default;
};

} // namespace veltaro

Q_DECLARE_METATYPE(veltaro::EducationLog)
