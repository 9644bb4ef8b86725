/*
 * Gathers the writes of one save as JSON objects in a single array and sends that array in one
 * call. put, update and replace each build an object marked by its "op" and hand it to add, whose
 * index later finds the matching entry in run's answer. run leaves the array as it is, so a second
 * run sends the same writes again.
 */
#include "services/kit/document_save.h"

#include "platform/backend/backend_client.h"

#include <QUuid>

namespace veltaro {

QString newRowId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

int DocumentSave::add(QJsonObject op)
{
    ops_.append(op);
    return int(ops_.size() - 1);
}

int DocumentSave::put(const QString& table, const QString& id, const QJsonObject& values,
                      const std::optional<QJsonObject>& row)
{
    QJsonObject op{{QStringLiteral("op"), QStringLiteral("put")},
                   {QStringLiteral("table"), table},
                   {QStringLiteral("id"), id},
                   {QStringLiteral("values"), values}};
    // Without `row` the key is left out altogether, not sent as null.
    if (row)
        op.insert(QStringLiteral("row"), *row);
    return add(op);
}

int DocumentSave::update(const QString& table, const QString& id, const QJsonObject& values)
{
    return add({{QStringLiteral("op"), QStringLiteral("update")},
                {QStringLiteral("table"), table},
                {QStringLiteral("id"), id},
                {QStringLiteral("values"), values}});
}

int DocumentSave::replace(const ChildRows& children, const QJsonArray& rows)
{
    return add({{QStringLiteral("op"), QStringLiteral("replace")},
                {QStringLiteral("table"), children.table},
                {QStringLiteral("parent"), children.parent},
                {QStringLiteral("rows"), childRowsOf(children, rows)}});
}

QJsonArray DocumentSave::run() const
{
    // With nothing added no request goes out, and the empty answer has no entry to look up.
    if (ops_.isEmpty())
        return {};
    // Rows put by id and child lists replaced whole: a second application stores the same
    // document, so a save whose connection gave out unanswered may go again.
    return Backend::client()
        .rpc(QStringLiteral("save_document"), {{QStringLiteral("ops"), ops_}}, RepeatPolicy::Idempotent)
        .toArray();
}

} // namespace veltaro
