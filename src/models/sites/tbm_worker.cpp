/*
 * Maps one roster entry from its JSON row into a struct and back into an insert payload.
 */
#include "models/sites/tbm_worker.h"

#include "models/kit/json_fields.h"

namespace veltaro {

TbmWorker TbmWorker::fromMap(const QJsonObject& row)
{
    using namespace json;
    TbmWorker w;
    w.id = requiredText(row, "id");
    w.siteId = optText(row, "site_id");
    w.workType = optText(row, "work_type");
    w.name = text(row, "name");
    w.signature = optText(row, "signature");
    return w;
}

QJsonObject TbmWorker::toInsert() const
{
    // A missing work_type goes out as an empty string, not null, so none and "" are stored alike.
    QJsonObject row{{QStringLiteral("work_type"), workType.value_or(QString())}, {QStringLiteral("name"), name}};
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
    if (signature)
        row.insert(QStringLiteral("signature"), *signature);
    return row;
}

} // namespace veltaro
