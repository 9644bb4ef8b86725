/*
 * Keeps the folder tree for files of etcType, where each row names its parent in parent_id and
 * null means the top level. Reads go through liveFolders(), which leaves out deleted rows and
 * those of other sites or types. deleteCascade() takes the whole subtree from subtreeIds(), then
 * marks its files and folders as deleted in two separate requests; no row is removed.
 */
#include "services/archive/doc_folder_service.h"

#include "models/kit/json_fields.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/archive/doc_file_service.h"
#include "services/kit/row_columns.h"
#include "services/kit/row_writes.h"

#include <QHash>
#include <QJsonArray>

#include <stdexcept>

namespace veltaro {

namespace {
const QString kParentId = QStringLiteral("parent_id");

PostgrestQuery liveFolders(const QString& columns, const QString& siteId)
{
    PostgrestQuery query = Backend::client().from(DocFolderService::table).select(columns);
    query.isNull(column_name::deletedAt)
        .eq(column_name::siteId, siteId)
        .eq(column_name::docType, DocFileService::etcType);
    return query;
}

QList<FilterValue> filterValues(const QSet<QString>& ids)
{
    QList<FilterValue> values;
    for (const QString& id : ids)
        values.append(id);
    return values;
}
} // namespace

QList<DocFolder> DocFolderService::listByParent(const std::optional<QString>& parentId, const QString& siteId)
{
    PostgrestQuery query = liveFolders(QStringLiteral("*"), siteId);
    parentId ? query.eq(kParentId, *parentId) : query.isNull(kParentId);
    QList<DocFolder> folders;
    for (const QJsonValue& row : query.order(QStringLiteral("name"), true, NullsOrder::Last).execute())
        folders.append(DocFolder::fromMap(row.toObject()));
    return folders;
}

DocFolder DocFolderService::addNested(const QString& name, const std::optional<QString>& parentId,
                                      const QString& siteId)
{
    QJsonObject row{
        {column_name::siteId, siteId}, {column_name::docType, DocFileService::etcType}, {QStringLiteral("name"), name}};
    if (parentId)
        row.insert(kParentId, *parentId);
    return DocFolder::fromMap(Backend::client().from(table).insert(row).select().single());
}

// The result contains folderId itself even when no live folder has that id, so the filters in
// deleteCascade() never get an empty list.
QSet<QString> DocFolderService::subtreeIds(const QString& folderId, const QString& siteId)
{
    QHash<QString, QStringList> children; // "" holds the top level
    // One request fetches all live folders of the site, and the tree is walked in memory instead
    // of asking once per level.
    for (const QJsonValue& value : liveFolders(QStringLiteral("id, parent_id"), siteId).execute()) {
        const QJsonObject row = value.toObject();
        children[json::optText(row, "parent_id").value_or(QString())] << json::text(row, "id");
    }
    // Doubles as the visited set, so parent links that form a loop still end the walk. With B and
    // C under A, and D under B, the stack takes A, C, B, D and the result holds all four.
    QSet<QString> result;
    QStringList stack{folderId};
    while (!stack.isEmpty()) {
        const QString id = stack.takeLast();
        if (result.contains(id))
            continue;
        result.insert(id);
        for (const QString& child : children.value(id))
            if (!result.contains(child))
                stack.append(child);
    }
    return result;
}

void DocFolderService::deleteCascade(const QString& folderId, const QString& siteId)
{
    const QSet<QString> ids = subtreeIds(folderId, siteId);
    // One time for both updates, so files and folders deleted together carry the same mark.
    const QString at = Clock::instance().now().toString(Qt::ISODateWithMs);
    auto& db = Backend::client();
    // Files come before folders because subtreeIds() sees only live folders: if this request
    // throws, the tree is still intact and a repeat finds the same subtree. The number of files
    // changed is not checked, as folders may be empty.
    db.from(DocFileService::table)
        .update({{column_name::deletedAt, at}})
        .in_(QStringLiteral("folder_id"), filterValues(ids))
        .execute();
    // Selecting the id makes the update return the rows it changed, which the check below needs.
    const QJsonArray folders = db.from(table)
                                   .update({{column_name::deletedAt, at}})
                                   .in_(column_name::id, filterValues(ids))
                                   .select(column_name::id)
                                   .execute();
    // A folder the rules hide changes nothing; that is no deletion.
    if (folders.isEmpty())
        throw NoRowChangedError();
}

void DocFolderService::move(const QString& folderId, const std::optional<QString>& parentId)
{
    // Without a parent, null is written and the folder moves to the top level.
    RowWrites::update(table, folderId, {{kParentId, json::orNull(parentId)}});
}

} // namespace veltaro
