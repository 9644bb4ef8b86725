/*
 * Converts the risk-assessment records between JSON rows and structs: initial, regular and ad-hoc
 * assessments, their lines, library entries and work types. The assessments and library entries
 * are mapped by hand, while regular and ad-hoc lines go through a ChildRowSpec that joins their
 * own key columns to one shared list. RaGrade turns frequency and severity into a grade, and both
 * lines and library entries take their level from it.
 */
#include "models/risk/risk_assessment.h"

#include "models/risk/ra_grade.h"
#include "models/risk/ra_library_item.h"
#include "models/risk/ra_line_items.h"

#include "models/kit/child_row.h"
#include "models/kit/json_fields.h"

#include <QJsonArray>

namespace veltaro {

namespace {
// The columns a regular and an ad-hoc line share, after the id and the parent key.
template <typename Item>
QList<typename ChildRowSpec<Item>::Column> lineColumns()
{
    using C = ChildRowSpec<Item>;
    // The member pointers name the base RaLineFields, so one list serves both line types. A column
    // added here reaches the reading and the inserting of both. The 1 given for the two scores
    // matches their initial value in the struct.
    return {C::text("work_type_id", &RaLineFields::workTypeId),
            C::text("rep_work", &RaLineFields::repWork),
            C::text("sub_work", &RaLineFields::subWork),
            C::text("hazard", &RaLineFields::hazard),
            C::text("accident_type", &RaLineFields::accidentType),
            C::number("frequency", &RaLineFields::frequency, 1),
            C::number("severity", &RaLineFields::severity, 1),
            C::text("measure", &RaLineFields::measure),
            C::text("owner", &RaLineFields::owner),
            C::text("checker", &RaLineFields::checker),
            C::flag("worker_opinion", &RaLineFields::workerOpinion),
            C::order(&RaLineFields::sortOrder)};
}

// Leaves the key out when there is no site, so the insert carries no site_id at all instead of a
// null.
void putSiteId(QJsonObject& row, const std::optional<QString>& siteId)
{
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
}
} // namespace

QString RaGrade::level(int frequency, int severity)
{
    // Widened before multiplying because rows may hold any whole number, and the product of two
    // large ints would overflow.
    const qint64 product = static_cast<qint64>(frequency) * severity;
    // The higher limit must be tested first, since 6 also passes the test for 3. So 2 x 3 = 6 is
    // high, 2 x 2 = 4 and 3 x 1 = 3 are medium, and 1 x 2 = 2 is low; zero or negative products
    // are low too.
    if (product >= 6)
        return high;
    if (product >= 3)
        return medium;
    return low;
}

QString RaLineFields::level() const { return RaGrade::level(frequency, severity); }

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
        // Entries that are not objects are skipped, so rows may end up shorter than the stored
        // list and positions can shift.
        if (value.isObject())
            initial.rows.append(value.toObject());
    }
    return initial;
}

QJsonObject RaInitial::toInsert() const
{
    // The array is sent even when there are no rows, as an empty list and not as null.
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
    regular.year = json::optWhole(row, "year");
    regular.assessedAt = json::lenientDate(row, "assessed_at");
    return regular;
}

QJsonObject RaRegular::toInsert() const
{
    // A missing year is sent as null, while a missing site or assessment date is left out of the
    // map below.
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

// Works like RaRegular::toInsert, with the text period in place of the year.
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

const ChildRowSpec<RaRegularItem>& RaRegularItem::rows()
{
    using C = ChildRowSpec<RaRegularItem>;
    // The line's own columns come first and the shared ones are appended. The spec is built once,
    // on the first call, and the reference stays valid afterwards.
    static const C spec(table, RowReading::lenient,
                        QList<C::Column>{C::id(&RaRegularItem::id), C::parent("regular_id", &RaRegularItem::regularId),
                                         C::text("improve_method", &RaRegularItem::improveMethod)}
                            + lineColumns<RaRegularItem>());
    return spec;
}

const ChildRowSpec<RaSusiItem>& RaSusiItem::rows()
{
    using C = ChildRowSpec<RaSusiItem>;
    // Ad-hoc lines add only their id and parent key to the shared columns; improve_method belongs
    // to regular lines alone.
    static const C spec(table, RowReading::lenient,
                        QList<C::Column>{C::id(&RaSusiItem::id), C::parent("susi_id", &RaSusiItem::susiId)}
                            + lineColumns<RaSusiItem>());
    return spec;
}

RaLibraryItem RaLibraryItem::fromMap(const QJsonObject& row)
{
    RaLibraryItem item;
    item.id = json::requiredText(row, "id");
    item.siteId = json::optText(row, "site_id");
    item.source = json::text(row, "source", sourceExcel);
    item.hazard = json::text(row, "hazard");
    item.accidentType = json::optText(row, "accident_type");
    // A missing score counts as 1, the lowest of the scale, so an entry without either score has
    // product 1 and grades as low.
    item.frequency = json::optWhole(row, "frequency").value_or(1);
    item.severity = json::optWhole(row, "severity").value_or(1);
    item.measure = json::optText(row, "measure");
    item.workerOpinion = json::flag(row, "worker_opinion");
    item.createdBy = json::optText(row, "created_by");
    return item;
}

QString RaLibraryItem::level() const { return RaGrade::level(frequency, severity); }

QJsonObject RaLibraryItem::toInsert() const
{
    // The id and createdBy are held by the struct but not sent, so changing them on an item has no
    // effect on the insert.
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
    // The values are given by position, id before name, so their order must match what RaWorkType
    // expects.
    return {json::requiredText(row, "id"), json::text(row, "name")};
}

// Reading and inserting use the same spec, which keeps their column names from drifting apart.
RaRegularItem RaRegularItem::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject RaRegularItem::toInsert() const { return rows().insertMap(*this); }

RaSusiItem RaSusiItem::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject RaSusiItem::toInsert() const { return rows().insertMap(*this); }

} // namespace veltaro
