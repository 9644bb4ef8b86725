/*
 * Reads and writes the on/off switch kept for each pair of site and document type. A single switch
 * is read by get and written by setEnabled, while listEnabled collects the switched-on ones across
 * sites as raw rows.
 */
#include "services/sites/site_auto_log_service.h"

#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/clock/iso_offset.h"

namespace veltaro {

namespace {
const QString autoLogTable = QStringLiteral("site_auto_log");
}

bool SiteAutoLogService::get(const QString& siteId, const QString& docType)
{
    const QJsonArray rows = Backend::client()
                                .from(autoLogTable)
                                .select(QStringLiteral("enabled"))
                                .eq(QStringLiteral("site_id"), siteId)
                                .eq(QStringLiteral("doc_type"), docType)
                                .limit(1)
                                .execute();
    if (rows.isEmpty())
        return false;
    // Only a JSON true counts: a null, a number such as 1 or the text "true" reads as off.
    const QJsonValue enabled = rows.first().toObject().value(QStringLiteral("enabled"));
    return enabled.isBool() && enabled.toBool();
}

void SiteAutoLogService::setEnabled(const QString& siteId, const QString& docType, bool enabled)
{
    const QJsonObject row{
        {QStringLiteral("site_id"), siteId},
        {QStringLiteral("doc_type"), docType},
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("updated_at"), isoWithOffset(Clock::instance().now())},
    };
    // The conflict target is the pair, so switching one document type leaves the site's other type
    // alone.
    Backend::client().from(autoLogTable).upsert(row, QStringLiteral("site_id,doc_type")).execute();
}

QList<QJsonObject> SiteAutoLogService::listEnabled()
{
    // The flag itself is not selected, since the filter already fixes it to true.
    const QJsonArray rows = Backend::client()
                                .from(autoLogTable)
                                .select(QStringLiteral("site_id, doc_type, updated_at"))
                                .eq(QStringLiteral("enabled"), true)
                                .execute();
    QList<QJsonObject> out;
    for (const QJsonValue& row : rows)
        out.append(row.toObject());
    return out;
}

} // namespace veltaro
