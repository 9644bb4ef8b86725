/*
 * Reads and writes the lines of two kinds of cost statement. The columns they have in common pass
 * through readShared and sharedMap, and each kind adds one number of its own, category_no or
 * leaf_no. A line does not remember its statement, so the caller passes that id again when
 * writing.
 */
#include "models/cost/cost_lines.h"

#include "models/kit/json_fields.h"

#include <QDateTime>

namespace veltaro {

void CostLineFields::readShared(const QJsonObject& row)
{
    id = json::requiredText(row, "id");
    // Checked for presence and then dropped.
    json::requiredText(row, "cost_id");
    usedDate = json::strictOptDate(row, "used_date");
    description = json::strictOptText(row, "description");
    unitPrice = json::strictOptNumber(row, "unit_price");
    quantity = json::strictOptNumber(row, "quantity");
    note = json::strictOptText(row, "note");
}

QJsonObject CostLineFields::sharedMap(const QString& statementId) const
{
    // The date goes out as midnight without a zone: 7 March 2025 becomes
    // "2025-03-07T00:00:00.000". Unset fields are written as null, and the line's own id is left
    // out.
    return {
        {QStringLiteral("cost_id"), statementId},
        {QStringLiteral("used_date"),
         usedDate ? QJsonValue(QDateTime(*usedDate, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))
                  : QJsonValue()},
        {QStringLiteral("description"), json::orNull(description)},
        {QStringLiteral("unit_price"), json::orNull(unitPrice)},
        {QStringLiteral("quantity"), json::orNull(quantity)},
        {QStringLiteral("note"), json::orNull(note)},
    };
}

SafetyHealthCostItem SafetyHealthCostItem::fromJson(const QJsonObject& row)
{
    SafetyHealthCostItem item;
    item.readShared(row);
    // A missing number becomes 0 and is written back as 0, so the two cannot be told apart after a
    // save.
    item.categoryNo = json::strictOptWhole(row, "category_no").value_or(0);
    return item;
}

QJsonObject SafetyHealthCostItem::toMap(const QString& statementId) const
{
    QJsonObject map = sharedMap(statementId);
    map.insert(QStringLiteral("category_no"), categoryNo);
    return map;
}

EnvCostItem EnvCostItem::fromJson(const QJsonObject& row)
{
    EnvCostItem item;
    item.readShared(row);
    // As with category_no, 0 also stands for a missing number.
    item.leafNo = json::strictOptWhole(row, "leaf_no").value_or(0);
    return item;
}

QJsonObject EnvCostItem::toMap(const QString& statementId) const
{
    QJsonObject map = sharedMap(statementId);
    map.insert(QStringLiteral("leaf_no"), leafNo);
    return map;
}

} // namespace veltaro
