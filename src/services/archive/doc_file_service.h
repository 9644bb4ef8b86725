#pragma once

#include "models/archive/doc_file.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

// The files users keep in the archive (table doc_files, public bucket doc-files): dated
// PDFs under a document type, and "기타" files in folders. Blocking and thread-safe;
// backend failures reach the caller.
class DocFileService {
public:
    static inline const QString table = QStringLiteral("doc_files");
    static inline const QString bucket = QStringLiteral("doc-files");
    static inline const QString etcType = QStringLiteral("기타");

    // The lower-cased text after the last "." of the name; "" without one.
    static QString extensionOf(const QString& fileName);
    // "<site id>/<uuid>.<suffix>": the extension when it is 1 to 10 ASCII letters or digits,
    // else "bin" (the hosted storage refuses keys with Hangul or blanks).
    static QString objectKey(const QString& siteId, const QString& uuid, const QString& extension);
    // What a "기타" upload declares for a lower-cased extension; nothing outside the table.
    static std::optional<QString> contentTypeFor(const QString& extension);

    // Live dated files of one type of a site (or of every type), by day; never "기타" files.
    static QList<DocFile> listDatedByType(const QString& docType, const QString& siteId);
    static QList<DocFile> listDatedBySite(const QString& siteId);
    static DocFile uploadDated(const QByteArray& bytes, const QDate& date, const QString& docType,
                               const QString& fileName, const QString& siteId);
    // Marks the row deleted, then removes its object when the key is not empty (a failed
    // removal is only logged). A row that was not changed is a failure.
    static void softDelete(const QString& id, const std::optional<QString>& objectKey);
    static void moveDate(const QDate& date, const QString& id);

    // Live "기타" files of one folder (nothing: the top level), newest first.
    static QList<DocFile> list(const std::optional<QString>& folderId, const QString& siteId);
    // Moves a "기타" file into the folder (nothing: the top level).
    static void move(const QString& id, const std::optional<QString>& folderId);
    static DocFile upload(const QByteArray& bytes, const std::optional<QString>& contentType, const QString& extension,
                          const std::optional<QString>& folderId, const QString& fileName, const QString& siteId);
};

} // namespace veltaro
