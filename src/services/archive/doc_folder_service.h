#pragma once

#include "models/archive/doc_folder.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace veltaro {

// The "기타" folders of a site (table doc_folders). Blocking and thread-safe; backend
// failures reach the caller.
class DocFolderService {
public:
    static inline const QString table = QStringLiteral("doc_folders");

    // Live folders directly under a parent (nothing: the top level), by name.
    static QList<DocFolder> listByParent(const std::optional<QString>& parentId, const QString& siteId);
    static DocFolder addNested(const QString& name, const std::optional<QString>& parentId, const QString& siteId);
    // The folder and every live folder below it. Each id is taken once, so stored parents
    // that loop (another client can write them) still end the walk.
    static QSet<QString> subtreeIds(const QString& folderId, const QString& siteId);
    // Marks the folder, its subtree and every file in them deleted with one time; the
    // stored objects stay.
    static void deleteCascade(const QString& folderId, const QString& siteId);
    static void move(const QString& folderId, const std::optional<QString>& parentId);
};

} // namespace veltaro
