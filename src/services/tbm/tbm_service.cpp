#include "services/tbm/tbm_service.h"

#include "platform/backend/backend_client.h"
#include "services/core/row_writes.h"
#include "services/risk/risk_assessment_service.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace veltaro {

namespace {
const QString kLogId = QStringLiteral("tbm_log_id");
const QString kSortOrder = QStringLiteral("sort_order");

template <typename Record>
void replace(const QString& logId, const QList<Record>& records)
{
    QJsonArray rows;
    for (const Record& record : records)
        rows.append(record.toInsert());
    replaceChildren({.table = Record::table, .parent = {{kLogId, logId}}}, rows);
    TbmService::revision().bump();
}

template <typename Record>
QList<Record> childrenOf(const QString& logId)
{
    const QJsonArray rows = Backend::client().from(Record::table).select().eq(kLogId, logId)
                                .order(kSortOrder, true, NullsOrder::Last).execute();
    QList<Record> records;
    records.reserve(rows.size());
    for (const QJsonValue& row : rows)
        records.append(Record::fromMap(row.toObject()));
    return records;
}
} // namespace

QList<TbmLog> TbmService::listLogs(const std::optional<QString>& siteId)
{
    PostgrestQuery query = Backend::client().from(TbmLog::table).select();
    query.isNull(QStringLiteral("deleted_at"));
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    query.order(QStringLiteral("tbm_date"), false, NullsOrder::Last);
    QList<TbmLog> logs;
    for (const QJsonValue& row : query.execute())
        logs.append(TbmLog::fromMap(row.toObject()));
    return logs;
}

QList<TbmPair> TbmService::listPairs(const QString& logId) { return childrenOf<TbmPair>(logId); }

QList<TbmPotential> TbmService::listPotentials(const QString& logId) { return childrenOf<TbmPotential>(logId); }

QList<TbmAttendee> TbmService::listAttendees(const QString& logId) { return childrenOf<TbmAttendee>(logId); }

RevisionCounter& TbmService::revision() { return RevisionCounter::shared<TbmService>(); }

TbmLog TbmService::createLog(const TbmLog& log)
{
    const TbmLog created =
        TbmLog::fromMap(Backend::client().from(TbmLog::table).insert(log.toInsert()).select().single());
    revision().bump();
    return created;
}

void TbmService::updateLog(const QString& id, const QJsonObject& values)
{
    RowWrites::update(TbmLog::table, id, values);
    revision().bump();
}

void TbmService::softDeleteLog(const QString& id)
{
    RowWrites::softDelete(TbmLog::table, id);
    revision().bump();
}

void TbmService::replacePairs(const QString& logId, const QList<TbmPair>& rows) { replace(logId, rows); }

void TbmService::replacePotentials(const QString& logId, const QList<TbmPotential>& rows) { replace(logId, rows); }

void TbmService::replaceAttendees(const QString& logId, const QList<TbmAttendee>& rows) { replace(logId, rows); }

QList<RaSusiItem> TbmService::getSusiPool(const QString& siteId)
{
    const auto trimmed = [](const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); };
    QList<RaSusiItem> pool;
    QSet<QString> seen;
    for (const RaSusi& assessment : RiskAssessmentService::listSusi(siteId)) {
        for (const RaSusiItem& line : RiskAssessmentService::listSusiItems(assessment.id)) {
            const QString hazard = line.hazard.trimmed();
            if (hazard.isEmpty())
                continue;
            const QString key = trimmed(line.repWork) + QLatin1Char('|') + trimmed(line.subWork) + QLatin1Char('|')
                                + hazard + QLatin1Char('|') + trimmed(line.measure);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            pool.append(line);
        }
    }
    // QString::compare without a locale compares UTF-16 code units.
    std::stable_sort(pool.begin(), pool.end(), [&](const RaSusiItem& a, const RaSusiItem& b) {
        const int byWork = QString::compare(trimmed(a.repWork), trimmed(b.repWork));
        return byWork != 0 ? byWork < 0 : QString::compare(trimmed(a.subWork), trimmed(b.subWork)) < 0;
    });
    return pool;
}

} // namespace veltaro
