#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// A file a user keeps in the archive (a doc_files row): either a dated PDF under one of
// the document types (docDate set, no folder), or a "기타" file of any kind (no date,
// in a folder or at the top level).
struct DocFile {
    QString id;
    std::optional<QString> siteId;
    QString docType;
    std::optional<QString> folderId;
    QString name;
    std::optional<QString> ext;
    std::optional<QString> url;
    std::optional<QString> path; // key in bucket doc-files
    std::optional<qint64> sizeBytes;
    std::optional<QDate> docDate;

    static DocFile fromMap(const QJsonObject& row);
    // Every key but id; absent optionals are left out, doc_date as "yyyy-MM-dd".
    QJsonObject toJson() const;
};

} // namespace veltaro
