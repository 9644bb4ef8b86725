/*
 * Maps a work permit's header and its three kinds of child rows to and from JSON rows. The header
 * is converted field by field, while each child type describes its columns once in a shared static
 * spec. Their fromMap and toInsert both go through that spec, so a column added to it takes part
 * in reading and writing alike.
 */
#include "models/workplan/work_permit.h"

#include "models/kit/child_row.h"
#include "models/kit/json_fields.h"
#include "models/workplan/work_plan.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace veltaro {

WorkPermitLog WorkPermitLog::fromMap(const QJsonObject& row)
{
    WorkPermitLog log;
    log.id = json::requiredText(row, "id");
    log.siteId = json::optText(row, "site_id");
    log.siteName = json::optText(row, "site_name");
    log.permitDate = json::lenientDate(row, "permit_date");
    log.writeDate = json::lenientDate(row, "write_date");
    log.workName = json::optText(row, "work_name");
    log.workPeriod = json::optText(row, "work_period");
    log.workLocation = json::optText(row, "work_location");
    log.workCompany = json::optText(row, "work_company");
    // Every entry is turned into text, whatever its JSON type, so the list keeps its length and
    // order.
    for (const QJsonValue& type : json::array(row, "work_types"))
        log.workTypes.append(json::valueOrJsonText(type, QStringLiteral("null")));
    // Kept as the raw object; WorkPermitForm::loadSignatures takes it apart and
    // WorkPermitForm::signatures builds it again.
    log.signatures = json::object(row, "signatures");
    return log;
}

QString WorkPermitLog::archiveTitle() const
{
    // An absent name becomes an empty string first, so it ends in the same fallback as a name of
    // spaces.
    const QString name = workName.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("작업허가서") : name;
}

// The id is left out. An unset site or date leaves its key out of the map, whereas the texts,
// kinds and signatures are put in every time. WorkPermitForm::updateValues starts from this map,
// so a key added here also reaches the updates.
QJsonObject WorkPermitLog::toInsert() const
{
    QJsonObject row;
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
    row.insert(QStringLiteral("site_name"), json::orNull(siteName));
    if (permitDate)
        row.insert(QStringLiteral("permit_date"), json::wireDate(*permitDate));
    if (writeDate)
        row.insert(QStringLiteral("write_date"), json::wireDate(*writeDate));
    row.insert(QStringLiteral("work_name"), json::orNull(workName));
    row.insert(QStringLiteral("work_period"), json::orNull(workPeriod));
    row.insert(QStringLiteral("work_location"), json::orNull(workLocation));
    row.insert(QStringLiteral("work_company"), json::orNull(workCompany));
    row.insert(QStringLiteral("work_types"), QJsonArray::fromStringList(workTypes));
    row.insert(QStringLiteral("signatures"), signatures);
    return row;
}

namespace {
// "done": true, false or unanswered (null); any other value fails the row.
ChildRowSpec<WorkPermitCheck>::Column answerColumn()
{
    // The column needs its own pair of functions because the answer has three states. The key is
    // written for an unanswered check too.
    return {
        QStringLiteral("done"), ChildRowSpec<WorkPermitCheck>::Role::value,
        [](const QJsonObject& row, RowReading, WorkPermitCheck& r) { r.done = json::strictOptFlag(row, "done"); },
        [](const WorkPermitCheck& r, QJsonObject& out) { out.insert(QStringLiteral("done"), json::orNull(r.done)); }};
}
} // namespace

const ChildRowSpec<WorkPermitCheck>& WorkPermitCheck::rows()
{
    using C = ChildRowSpec<WorkPermitCheck>;
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // while the program runs.
    static const C spec{table,
                        RowReading::strict,
                        {C::id(&WorkPermitCheck::id), C::parent("permit_id", &WorkPermitCheck::permitId),
                         C::text("label", &WorkPermitCheck::label), answerColumn(),
                         C::text("note", &WorkPermitCheck::note), C::order(&WorkPermitCheck::sortOrder)}};
    return spec;
}

const ChildRowSpec<WorkPermitRisk>& WorkPermitRisk::rows()
{
    using C = ChildRowSpec<WorkPermitRisk>;
    // The risk level is a plain text column like the other three values; it is not checked against
    // a list of levels here.
    static const C spec{table,
                        RowReading::strict,
                        {C::id(&WorkPermitRisk::id), C::parent("permit_id", &WorkPermitRisk::permitId),
                         C::text("hazard", &WorkPermitRisk::hazard), C::text("risk_level", &WorkPermitRisk::riskLevel),
                         C::text("measure", &WorkPermitRisk::measure), C::text("residual", &WorkPermitRisk::residual),
                         C::order(&WorkPermitRisk::sortOrder)}};
    return spec;
}

const ChildRowSpec<WorkPermitManager>& WorkPermitManager::rows()
{
    using C = ChildRowSpec<WorkPermitManager>;
    // The role is stored as text, and sealKey and the form's lookups compare it exactly, so the
    // role constants must match the stored words.
    static const C spec{table,
                        RowReading::strict,
                        {C::id(&WorkPermitManager::id), C::parent("permit_id", &WorkPermitManager::permitId),
                         C::text("role", &WorkPermitManager::role),
                         C::text("dept_title", &WorkPermitManager::deptTitle),
                         C::text("name", &WorkPermitManager::name), C::order(&WorkPermitManager::sortOrder)}};
    return spec;
}

QString WorkPermitManager::sealKey() const
{
    // An empty optional is unequal to any text, so a manager without a role gets "supervisor". The
    // comparison is exact, so surrounding spaces also lead there.
    return role == leaderRole ? QStringLiteral("leader") : QStringLiteral("supervisor");
}

WorkPermitCheck WorkPermitCheck::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject WorkPermitCheck::toInsert() const { return rows().insertMap(*this); }

WorkPermitRisk WorkPermitRisk::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject WorkPermitRisk::toInsert() const { return rows().insertMap(*this); }

WorkPermitManager WorkPermitManager::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject WorkPermitManager::toInsert() const { return rows().insertMap(*this); }

} // namespace veltaro
