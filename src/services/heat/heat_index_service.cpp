#include "services/heat/heat_index_service.h"

#include "models/core/json_fields.h"
#include "platform/backend/backend_client.h"
#include "services/archive/document_archive_service.h"
#include "services/core/object_key.h"
#include "services/core/row_writes.h"

#include <QJsonArray>

#include <cmath>
#include <stdexcept>

namespace veltaro {

namespace {
// A version-4 UUID in its 36-character form, from the system's secure random source.
QString randomUuid()
{
    QString hex = randomObjectKeyPart();
    hex[12] = QLatin1Char('4');
    hex[16] = QLatin1Char("89ab"[hex.at(16).toLatin1() % 4]);
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
}
} // namespace

QList<HeatIndexLog> HeatIndexService::listLogs(const QString& siteId)
{
    return recordsOf<HeatIndexLog>(Backend::client().from(HeatIndexLog::table).select()
                                       .eq(QStringLiteral("site_id"), siteId)
                                       .order(QStringLiteral("log_date"), false).execute());
}

QList<HeatIndexLogSummary> HeatIndexService::listLogSummaries(const QString& siteId)
{
    const QJsonArray rows = Backend::client().from(HeatIndexLog::table)
                                .select(QStringLiteral("*,%1(level)").arg(HeatIndexMeasurement::table))
                                .eq(QStringLiteral("site_id"), siteId)
                                .order(QStringLiteral("log_date"), false).execute();
    QList<HeatIndexLogSummary> out;
    out.reserve(rows.size());
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonArray rounds = row.value(HeatIndexMeasurement::table).toArray();
        QList<std::optional<QString>> levels;
        for (const QJsonValue& round : rounds) {
            const QJsonValue level = round.toObject().value(QStringLiteral("level"));
            levels << (level.isString() ? std::optional(level.toString()) : std::nullopt);
        }
        out.append({HeatIndexLog::fromMap(row), int(rounds.size()), HeatLevel::highest(levels)});
    }
    return out;
}

std::optional<HeatIndexLog> HeatIndexService::getLogByDate(const QString& siteId, const QDate& date)
{
    const std::optional<QJsonObject> row = Backend::client().from(HeatIndexLog::table).select()
                                               .eq(QStringLiteral("site_id"), siteId)
                                               .eq(QStringLiteral("log_date"), json::wireDate(date))
                                               .maybeSingle();
    return row ? std::optional<HeatIndexLog>(HeatIndexLog::fromMap(*row)) : std::nullopt;
}

HeatIndexLog HeatIndexService::createLog(const HeatIndexLog& log)
{
    const HeatIndexLog created =
        HeatIndexLog::fromMap(Backend::client().from(HeatIndexLog::table).insert(log.toJson()).select().single());
    revision().bump();
    return created;
}

void HeatIndexService::updateLog(const QString& id, const QJsonObject& values)
{
    RowWrites::update(HeatIndexLog::table, id, values);
    revision().bump();
}

void HeatIndexService::deleteLog(const QString& id)
{
    const QJsonArray deleted = Backend::client().from(HeatIndexLog::table).remove().eq(QStringLiteral("id"), id)
                                   .select(QStringLiteral("id")).execute();
    if (deleted.isEmpty())
        throw std::runtime_error(noRowChangedMessage.toStdString());
    revision().bump();
}

void HeatIndexService::deleteLogAndArchive(const QString& id)
{
    deleteLog(id);
    DocumentArchiveService::remove(docType, id);
}

QList<HeatIndexMeasurement> HeatIndexService::getMeasurements(const QString& logId)
{
    return childRecords<HeatIndexMeasurement>(logId);
}

void HeatIndexService::upsertMeasurements(const QString& logId, const QList<HeatIndexMeasurement>& rounds)
{
    replaceChildRecords(logId, rounds);
    revision().bump();
}

void HeatIndexService::updateMeasurement(const QString& id, const QJsonObject& values)
{
    RowWrites::update(HeatIndexMeasurement::table, id, values);
    revision().bump();
}

QString HeatIndexService::uploadPdf(const QByteArray& pdf)
{
    const auto storage = Backend::client().storage().from(bucket);
    const QString key = QStringLiteral("pdfs/%1.pdf").arg(randomUuid());
    storage.upload(key, pdf, QStringLiteral("application/pdf"), QStringLiteral("3600"), true);
    return storage.getPublicUrl(key);
}

double HeatIndexService::feelsLike(double t, double rh)
{
    const double tw = t * std::atan(0.151977 * std::sqrt(rh + 8.313659)) + std::atan(t + rh)
                      - std::atan(rh - 1.676331) + 0.00391838 * std::pow(rh, 1.5) * std::atan(0.023101 * rh)
                      - 4.686035;
    return -0.2442 + 0.55399 * tw + 0.45535 * t - 0.0022 * tw * tw + 0.00278 * tw * t + 3.0;
}

RevisionCounter& HeatIndexService::revision() { return RevisionCounter::shared<HeatIndexService>(); }

} // namespace veltaro
