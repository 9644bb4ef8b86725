#include "models/risk/risk_assessment.h"

#include "models/core/json_fields.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltaro {

namespace {
// Any number keeps its integer part (toward zero); out-of-range values are clamped
// rather than cast, which would be undefined.
std::optional<int> wholePart(const QJsonObject& row, const char* key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (!v.isDouble())
        return json::optInteger(row, key);
    const double whole = std::trunc(v.toDouble());
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(whole, lo, hi));
}

void readLine(const QJsonObject& row, RaLineFields& line)
{
    line.workTypeId = json::optText(row, "work_type_id");
    line.repWork = json::optText(row, "rep_work");
    line.subWork = json::optText(row, "sub_work");
    line.hazard = json::text(row, "hazard");
    line.accidentType = json::optText(row, "accident_type");
    line.frequency = wholePart(row, "frequency").value_or(1);
    line.severity = wholePart(row, "severity").value_or(1);
    line.measure = json::optText(row, "measure");
    line.owner = json::optText(row, "owner");
    line.checker = json::optText(row, "checker");
    line.workerOpinion = json::flag(row, "worker_opinion");
    line.sortOrder = wholePart(row, "sort_order").value_or(0);
}

QJsonObject lineColumns(const RaLineFields& line)
{
    return {
        {QStringLiteral("work_type_id"), json::orNull(line.workTypeId)},
        {QStringLiteral("rep_work"), json::orNull(line.repWork)},
        {QStringLiteral("sub_work"), json::orNull(line.subWork)},
        {QStringLiteral("hazard"), line.hazard},
        {QStringLiteral("accident_type"), json::orNull(line.accidentType)},
        {QStringLiteral("frequency"), line.frequency},
        {QStringLiteral("severity"), line.severity},
        {QStringLiteral("measure"), json::orNull(line.measure)},
        {QStringLiteral("owner"), json::orNull(line.owner)},
        {QStringLiteral("checker"), json::orNull(line.checker)},
        {QStringLiteral("worker_opinion"), line.workerOpinion},
        {QStringLiteral("sort_order"), line.sortOrder},
    };
}

void putSiteId(QJsonObject& row, const std::optional<QString>& siteId)
{
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
}
} // namespace

QString RaGrade::level(int frequency, int severity)
{
    const qint64 product = static_cast<qint64>(frequency) * severity;
    if (product >= 6)
        return high;
    if (product >= 3)
        return medium;
    return low;
}

RaInitial RaInitial::fromMap(const QJsonObject& row)
{
    RaInitial initial;
    initial.id = json::requiredText(row, "id");
    initial.siteId = json::optText(row, "site_id");
    initial.source = json::text(row, "source", sourceService);
    initial.title = json::optText(row, "title");
    initial.fileName = json::optText(row, "file_name");
    initial.fileUrl = json::optText(row, "file_url");
    initial.storagePath = json::optText(row, "storage_path");
    for (const QJsonValue& value : json::array(row, "rows")) {
        if (value.isObject())
            initial.rows.append(value.toObject());
    }
    return initial;
}

QJsonObject RaInitial::toInsert() const
{
    QJsonArray rowArray;
    for (const QJsonObject& r : rows)
        rowArray.append(r);
    QJsonObject row{
        {QStringLiteral("source"), source},
        {QStringLiteral("title"), json::orNull(title)},
        {QStringLiteral("file_name"), json::orNull(fileName)},
        {QStringLiteral("file_url"), json::orNull(fileUrl)},
        {QStringLiteral("storage_path"), json::orNull(storagePath)},
        {QStringLiteral("rows"), rowArray},
    };
    putSiteId(row, siteId);
    return row;
}

RaRegular RaRegular::fromMap(const QJsonObject& row)
{
    RaRegular regular;
    regular.id = json::requiredText(row, "id");
    regular.siteId = json::optText(row, "site_id");
    regular.siteName = json::optText(row, "site_name");
    regular.year = wholePart(row, "year");
    regular.assessedAt = json::lenientDate(row, "assessed_at");
    return regular;
}

QJsonObject RaRegular::toInsert() const
{
    QJsonObject row{
        {QStringLiteral("site_name"), json::orNull(siteName)},
        {QStringLiteral("year"), json::orNull(year)},
    };
    putSiteId(row, siteId);
    if (assessedAt)
        row.insert(QStringLiteral("assessed_at"), json::wireDateOrNull(assessedAt));
    return row;
}

RaSusi RaSusi::fromMap(const QJsonObject& row)
{
    RaSusi susi;
    susi.id = json::requiredText(row, "id");
    susi.siteId = json::optText(row, "site_id");
    susi.siteName = json::optText(row, "site_name");
    susi.period = json::optText(row, "period");
    susi.assessedAt = json::lenientDate(row, "assessed_at");
    return susi;
}

QJsonObject RaSusi::toInsert() const
{
    QJsonObject row{
        {QStringLiteral("site_name"), json::orNull(siteName)},
        {QStringLiteral("period"), json::orNull(period)},
    };
    putSiteId(row, siteId);
    if (assessedAt)
        row.insert(QStringLiteral("assessed_at"), json::wireDateOrNull(assessedAt));
    return row;
}

RaRegularItem RaRegularItem::fromMap(const QJsonObject& row)
{
    RaRegularItem item;
    item.id = json::requiredText(row, "id");
    item.regularId = json::requiredText(row, "regular_id");
    readLine(row, item);
    item.improveMethod = json::optText(row, "improve_method");
    return item;
}

QJsonObject RaRegularItem::toInsert() const
{
    QJsonObject row = lineColumns(*this);
    row.insert(QStringLiteral("regular_id"), regularId);
    row.insert(QStringLiteral("improve_method"), json::orNull(improveMethod));
    return row;
}

RaSusiItem RaSusiItem::fromMap(const QJsonObject& row)
{
    RaSusiItem item;
    item.id = json::requiredText(row, "id");
    item.susiId = json::requiredText(row, "susi_id");
    readLine(row, item);
    return item;
}

QJsonObject RaSusiItem::toInsert() const
{
    QJsonObject row = lineColumns(*this);
    row.insert(QStringLiteral("susi_id"), susiId);
    return row;
}

RaLibraryItem RaLibraryItem::fromMap(const QJsonObject& row)
{
    RaLibraryItem item;
    item.id = json::requiredText(row, "id");
    item.siteId = json::optText(row, "site_id");
    item.source = json::text(row, "source", sourceExcel);
    item.hazard = json::text(row, "hazard");
    item.accidentType = json::optText(row, "accident_type");
    item.frequency = wholePart(row, "frequency").value_or(1);
    item.severity = wholePart(row, "severity").value_or(1);
    item.measure = json::optText(row, "measure");
    item.workerOpinion = json::flag(row, "worker_opinion");
    item.createdBy = json::optText(row, "created_by");
    return item;
}

QJsonObject RaLibraryItem::toInsert() const
{
    QJsonObject row{
        {QStringLiteral("source"), source},
        {QStringLiteral("hazard"), hazard},
        {QStringLiteral("accident_type"), json::orNull(accidentType)},
        {QStringLiteral("frequency"), frequency},
        {QStringLiteral("severity"), severity},
        {QStringLiteral("measure"), json::orNull(measure)},
        {QStringLiteral("worker_opinion"), workerOpinion},
    };
    putSiteId(row, siteId);
    return row;
}

RaWorkType RaWorkType::fromMap(const QJsonObject& row)
{
    return {json::requiredText(row, "id"), json::text(row, "name")};
}

} // namespace veltaro
