/*
 * Writes and reads table rows through the backend client. Updates and removals ask for the ids
 * they touched, and an empty answer becomes NoRowChangedError, so a write that matches no row is
 * not taken for done. Child lists are replaced as a whole: childRowsOf shapes the rows,
 * replaceChildren sends them in one call, and listChildren reads them back in order.
 */
#include "services/kit/row_writes.h"

#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"

#include <QStringList>

#include <stdexcept>

namespace veltaro {

namespace {
void requireChanged(const QJsonArray& changed)
{
    if (changed.isEmpty())
        throw NoRowChangedError();
}
} // namespace

void RowWrites::update(const QString& table, const QString& id, const QJsonObject& values)
{
    requireChanged(Backend::client()
                       .from(table)
                       .update(values)
                       .eq(QStringLiteral("id"), id)
                       .select(QStringLiteral("id"))
                       .execute());
}

QJsonObject RowWrites::createUnder(const QString& table, const QString& id, QJsonObject values)
{
    // Replaces an id already in `values`. The upsert conflicts on this column, so a second call
    // with the same id updates that row instead of failing on a duplicate.
    values.insert(QStringLiteral("id"), id);
    return Backend::client().from(table).upsert(values, QStringLiteral("id")).select().single();
}

void RowWrites::remove(const QString& table, const QString& id)
{
    requireChanged(
        Backend::client().from(table).remove().eq(QStringLiteral("id"), id).select(QStringLiteral("id")).execute());
}

void RowWrites::softDelete(const QString& table, const QString& id)
{
    // Goes through update, so a row that is not there throws here too.
    update(table, id, {{QStringLiteral("deleted_at"), Clock::instance().now().toUTC().toString(Qt::ISODateWithMs)}});
}

QJsonArray childRowsOf(const ChildRows& children, const QJsonArray& rows)
{
    QJsonArray fresh;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        // The old id goes and the parent's columns are set over the row's own, so rows copied from
        // another parent land under this one.
        row.remove(QStringLiteral("id"));
        for (auto it = children.parent.begin(); it != children.parent.end(); ++it)
            row.insert(it.key(), it.value());
        // The position decides, whatever number a row carried: three rows get 0, 1 and 2. Rows of
        // a list that is not numbered keep what they came with.
        if (children.numbered)
            row.insert(QStringLiteral("sort_order"), int(i));
        fresh.append(row);
    }
    return fresh;
}

QJsonArray replaceChildren(const ChildRows& children, const QJsonArray& rows)
{
    const QJsonArray fresh = childRowsOf(children, rows);
    return Backend::client()
        .rpc(QStringLiteral("replace_children"),
             {{QStringLiteral("child_table"), children.table},
              {QStringLiteral("parent_key"), children.parent},
              {QStringLiteral("new_rows"), fresh}},
             RepeatPolicy::Idempotent) // the whole list again: the same list
        .toArray();
}

QJsonArray liveSiteRows(const QString& table, const std::optional<QString>& siteId, const QString& orderColumn)
{
    PostgrestQuery query = Backend::client().from(table).select();
    query.isNull(QStringLiteral("deleted_at"));
    // No site id means no site filter, not an empty answer.
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    query.order(orderColumn, false, NullsOrder::Last);
    return query.execute();
}

QJsonArray listChildren(const ChildRows& children)
{
    PostgrestQuery query = Backend::client().from(children.table).select();
    // toString gives an empty string for a value that is not a JSON string, so the parent's
    // columns must hold strings.
    for (auto it = children.parent.begin(); it != children.parent.end(); ++it)
        query.eq(it.key(), it.value().toString());
    query.order(QStringLiteral("sort_order"), true, NullsOrder::Last);
    return query.execute();
}

} // namespace veltaro
