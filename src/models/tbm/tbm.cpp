#include "models/tbm/tbm.h"

#include "models/core/json_fields.h"

#include <QJsonValue>

namespace veltaro {

namespace {
using namespace json;

// Any number, truncated; absent or null is 0.
int sortOrderOf(const QJsonObject& row)
{
    return static_cast<int>(strictOptNumber(row, "sort_order").value_or(0));
}
} // namespace

TbmLog TbmLog::fromMap(const QJsonObject& row)
{
    TbmLog log;
    log.id = requiredText(row, "id");
    log.siteId = strictOptText(row, "site_id");
    log.siteName = strictOptText(row, "site_name");
    // The tablet application and older rows may hold any text here: it reads as no date.
    log.tbmDate = lenientDate(row, "tbm_date", true);
    log.workCompany = strictOptText(row, "work_company");
    log.workName = strictOptText(row, "work_name");
    log.location = strictOptText(row, "location");
    log.execTime = strictOptText(row, "exec_time");
    log.focusHazard = strictOptText(row, "focus_hazard");
    log.notice = strictOptText(row, "notice");
    log.leaderName = strictOptText(row, "leader_name");
    log.leaderSign = strictOptText(row, "leader_sign");
    log.workerRepName = strictOptText(row, "worker_rep_name");
    log.workerRepSign = strictOptText(row, "worker_rep_sign");
    const QJsonValue draft = row.value(QLatin1String("is_draft"));
    log.isDraft = draft.isBool() && draft.toBool();
    log.pdfUrl = strictOptText(row, "pdf_url");
    strictOptText(row, "folder_id");
    strictOptText(row, "display_name");
    lenientDate(row, "deleted_at", true);
    return log;
}

const QStringList& TbmLog::insertKeys()
{
    static const QStringList keys{
        QStringLiteral("site_id"),      QStringLiteral("site_name"),    QStringLiteral("tbm_date"),
        QStringLiteral("work_company"), QStringLiteral("work_name"),    QStringLiteral("location"),
        QStringLiteral("exec_time"),    QStringLiteral("focus_hazard"), QStringLiteral("notice"),
        QStringLiteral("leader_name"),  QStringLiteral("leader_sign"),  QStringLiteral("worker_rep_name"),
        QStringLiteral("worker_rep_sign"), QStringLiteral("is_draft"),
    };
    return keys;
}

QJsonObject TbmLog::toInsert() const
{
    QJsonObject row;
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
    row.insert(QStringLiteral("site_name"), orNull(siteName));
    if (tbmDate)
        row.insert(QStringLiteral("tbm_date"), wireDate(*tbmDate));
    row.insert(QStringLiteral("work_company"), orNull(workCompany));
    row.insert(QStringLiteral("work_name"), orNull(workName));
    row.insert(QStringLiteral("location"), orNull(location));
    row.insert(QStringLiteral("exec_time"), orNull(execTime));
    row.insert(QStringLiteral("focus_hazard"), orNull(focusHazard));
    row.insert(QStringLiteral("notice"), orNull(notice));
    row.insert(QStringLiteral("leader_name"), orNull(leaderName));
    row.insert(QStringLiteral("leader_sign"), orNull(leaderSign));
    row.insert(QStringLiteral("worker_rep_name"), orNull(workerRepName));
    row.insert(QStringLiteral("worker_rep_sign"), orNull(workerRepSign));
    row.insert(QStringLiteral("is_draft"), isDraft);
    return row;
}

TbmPair TbmPair::fromMap(const QJsonObject& row)
{
    TbmPair pair;
    pair.id = requiredText(row, "id");
    pair.tbmLogId = requiredText(row, "tbm_log_id");
    pair.susiItemId = strictOptText(row, "susi_item_id");
    pair.cause = strictOptText(row, "cause");
    pair.measure = strictOptText(row, "measure");
    pair.sortOrder = sortOrderOf(row);
    return pair;
}

QJsonObject TbmPair::toInsert() const
{
    return {
        {QStringLiteral("tbm_log_id"), tbmLogId},
        {QStringLiteral("susi_item_id"), orNull(susiItemId)},
        {QStringLiteral("cause"), orNull(cause)},
        {QStringLiteral("measure"), orNull(measure)},
        {QStringLiteral("sort_order"), sortOrder},
    };
}

TbmPotential TbmPotential::fromMap(const QJsonObject& row)
{
    TbmPotential potential;
    potential.id = requiredText(row, "id");
    potential.tbmLogId = requiredText(row, "tbm_log_id");
    potential.susiItemId = strictOptText(row, "susi_item_id");
    potential.content = strictOptText(row, "content");
    potential.sortOrder = sortOrderOf(row);
    return potential;
}

QJsonObject TbmPotential::toInsert() const
{
    return {
        {QStringLiteral("tbm_log_id"), tbmLogId},
        {QStringLiteral("susi_item_id"), orNull(susiItemId)},
        {QStringLiteral("content"), orNull(content)},
        {QStringLiteral("sort_order"), sortOrder},
    };
}

TbmAttendee TbmAttendee::fromMap(const QJsonObject& row)
{
    TbmAttendee attendee;
    attendee.id = requiredText(row, "id");
    attendee.tbmLogId = requiredText(row, "tbm_log_id");
    attendee.workType = strictOptText(row, "work_type");
    attendee.name = strictOptText(row, "name");
    attendee.signature = strictOptText(row, "signature");
    attendee.sortOrder = sortOrderOf(row);
    return attendee;
}

QJsonObject TbmAttendee::toInsert() const
{
    QJsonObject row{
        {QStringLiteral("tbm_log_id"), tbmLogId},
        {QStringLiteral("work_type"), orNull(workType)},
        {QStringLiteral("name"), orNull(name)},
        {QStringLiteral("sort_order"), sortOrder},
    };
    if (signature)
        row.insert(QStringLiteral("signature"), *signature);
    return row;
}

} // namespace veltaro
