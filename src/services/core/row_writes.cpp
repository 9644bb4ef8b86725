/*
 * Shared row operations on backend tables. Single-row updates ask for the changed ids back and
 * throw when there are none. replaceChildren swaps all rows under a parent for a new list, and the
 * two list functions read rows back in order.
 */
#include "services/core/row_writes.h"

#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"

#include <QStringList>

#include <stdexcept>

namespace veltaro {

namespace {
// Keeps each delete's address short.
constexpr qsizetype kIdsPerDelete = 100;

PostgrestQuery& ofParent(PostgrestQuery& query, const QJsonObject& parent)
{
    // Each parent column narrows the query further; going through QVariant turns a number such as
    // 7 into "7".
    for (auto it = parent.begin(); it != parent.end(); ++it)
        query.eq(it.key(), it.value().toVariant().toString());
    return query;
}

void requireChanged(const QJsonArray& changed)
{
    if (changed.isEmpty())
        throw std::runtime_error(noRowChangedMessage.toStdString());
}
} // namespace

void RowWrites::update(const QString& table, const QString& id, const QJsonObject& values)
{
    requireChanged(Backend::client().from(table).update(values).eq(QStringLiteral("id"), id)
                       .select(QStringLiteral("id")).execute());
}

void RowWrites::softDelete(const QString& table, const QString& id)
{
    // Goes through update, so a row out of reach throws here too.
    update(table, id, {{QStringLiteral("deleted_at"), Clock::instance().now().toString(Qt::ISODateWithMs)}});
}

QJsonArray replaceChildren(const ChildRows& children, const QJsonArray& rows)
{
    auto& db = Backend::client();
    PostgrestQuery read = db.from(children.table).select(QStringLiteral("id"));
    // The old ids are noted before the insert; afterwards the parent filter alone could not tell
    // old rows from new.
    QStringList oldIds;
    for (const QJsonValue& row : ofParent(read, children.parent).execute())
        oldIds << row.toObject().value(QStringLiteral("id")).toVariant().toString();

    QJsonArray fresh;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        // A row read earlier may carry its old id, which would clash with the row still stored.
        row.remove(QStringLiteral("id"));
        for (auto it = children.parent.begin(); it != children.parent.end(); ++it)
            row.insert(it.key(), it.value());
        if (children.numbered)
            row.insert(QStringLiteral("sort_order"), int(i));
        fresh.append(row);
    }
    // Inserting comes before deleting, so a failed insert leaves the old rows in place. An empty
    // list inserts nothing and just removes the old ones.
    QJsonArray stored;
    if (!fresh.isEmpty())
        stored = db.from(children.table).insert(fresh).select().execute();

    // With 250 old ids this sends three deletes, of 100, 100 and 50.
    for (qsizetype from = 0; from < oldIds.size(); from += kIdsPerDelete) {
        PostgrestQuery remove = db.from(children.table).remove();
        ofParent(remove, children.parent).in_(QStringLiteral("id"), FilterValue::listOf(oldIds.mid(from, kIdsPerDelete)))
            .execute();
    }
    return stored;
}

QJsonArray liveSiteRows(const QString& table, const std::optional<QString>& siteId, const QString& orderColumn)
{
    PostgrestQuery query = Backend::client().from(table).select();
    query.isNull(QStringLiteral("deleted_at"));
    // Without a site the rows of all sites are returned.
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    query.order(orderColumn, false, NullsOrder::Last);
    return query.execute();
}

QJsonArray listChildren(const ChildRows& children)
{
    PostgrestQuery query = Backend::client().from(children.table).select();
    for (auto it = children.parent.begin(); it != children.parent.end(); ++it)
        query.eq(it.key(), it.value().toString());
    query.order(QStringLiteral("sort_order"), true, NullsOrder::Last);
    return query.execute();
}

} // namespace veltaro
