#include "services/tbm/safety_council_service.h"

#include "platform/backend/backend_client.h"
#include "services/core/row_writes.h"

#include <QJsonArray>

namespace veltaro {

namespace {
const QString kLogId = QStringLiteral("log_id");

template <typename Record>
void replace(const QString& logId, const QList<Record>& records)
{
    replaceChildRecords({{kLogId, logId}}, records);
    SafetyCouncilService::revision().bump();
}

template <typename Record>
QList<Record> childrenOf(const QString& logId)
{
    return childRecords<Record>({{kLogId, logId}});
}
} // namespace

QList<SafetyCouncilLog> SafetyCouncilService::listLogs(const std::optional<QString>& siteId)
{
    PostgrestQuery query = Backend::client().from(SafetyCouncilLog::table).select();
    query.isNull(QStringLiteral("deleted_at"));
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    query.order(QStringLiteral("meet_date"), false, NullsOrder::Last);
    QList<SafetyCouncilLog> logs;
    for (const QJsonValue& row : query.execute())
        logs.append(SafetyCouncilLog::fromMap(row.toObject()));
    return logs;
}

QList<SafetyCouncilExtraRow> SafetyCouncilService::listExtraRows(const QString& logId)
{
    return childrenOf<SafetyCouncilExtraRow>(logId);
}

QList<SafetyCouncilAttendee> SafetyCouncilService::listAttendees(const QString& logId)
{
    return childrenOf<SafetyCouncilAttendee>(logId);
}

SafetyCouncilLog SafetyCouncilService::createLog(const SafetyCouncilLog& log)
{
    const SafetyCouncilLog created = SafetyCouncilLog::fromMap(
        Backend::client().from(SafetyCouncilLog::table).insert(log.toInsert()).select().single());
    revision().bump();
    return created;
}

void SafetyCouncilService::updateLog(const QString& id, const QJsonObject& values)
{
    RowWrites::update(SafetyCouncilLog::table, id, values);
    revision().bump();
}

void SafetyCouncilService::softDeleteLog(const QString& id)
{
    RowWrites::softDelete(SafetyCouncilLog::table, id);
    revision().bump();
}

void SafetyCouncilService::replaceExtraRows(const QString& logId, const QList<SafetyCouncilExtraRow>& rows)
{
    replace(logId, rows);
}

void SafetyCouncilService::replaceAttendees(const QString& logId, const QList<SafetyCouncilAttendee>& rows)
{
    replace(logId, rows);
}

RevisionCounter& SafetyCouncilService::revision() { return RevisionCounter::shared<SafetyCouncilService>(); }

} // namespace veltaro
