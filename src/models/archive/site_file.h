#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

// One stored file of a library post (a site_file_attachments row).
struct FileAttachment {
    QString id;
    QString fileName;
    QString filePath; // key in bucket site-files
    std::optional<qint64> fileSize;

    static FileAttachment fromMap(const QJsonObject& row);
};

// A category of the library; one list shared by every site.
struct FileCategory {
    QString id;
    QString name;

    static FileCategory fromMap(const QJsonObject& row);
};

// One post of the site file library, read with its site's and category's names and its
// attachments embedded.
struct SiteFilePost {
    QString id;
    std::optional<QString> siteId;
    std::optional<QString> categoryId;
    QString title;
    std::optional<QString> content;
    std::optional<QString> uploadedBy;
    std::optional<QDateTime> createdAt;
    std::optional<QString> siteName;
    std::optional<QString> categoryName;
    QList<FileAttachment> attachments;

    static SiteFilePost fromMap(const QJsonObject& row);
};

} // namespace veltaro
