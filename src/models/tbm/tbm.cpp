/*
 * Maps tool-box meeting logs and their three child tables between JSON rows and structs. A log is
 * mapped by hand: fromMap is strict about value types but lenient about the date text, and
 * toInsert serves inserts and updates alike, which is why it leaves some keys out instead of
 * writing null. Pairs, potentials and attendees each describe their columns in a ChildRowSpec, and
 * their fromMap and toInsert hand the work to it.
 */
#include "models/tbm/tbm.h"

#include "models/kit/child_row.h"
#include "models/kit/json_fields.h"

#include <QJsonValue>

namespace veltaro {

using namespace json;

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
    // Only a JSON true counts. A 1, the text "true", null or a missing key all read as false, and
    // unlike a wrong value in the text columns they do not throw.
    const QJsonValue draft = row.value(QLatin1String("is_draft"));
    log.isDraft = draft.isBool() && draft.toBool();
    log.pdfUrl = strictOptText(row, "pdf_url");
    // These three columns have no member in the struct. They are read only so that a value of the
    // wrong type makes the row fail, as it does for the columns that are kept.
    strictOptText(row, "folder_id");
    strictOptText(row, "display_name");
    lenientDate(row, "deleted_at", true);
    return log;
}

const QStringList& TbmLog::insertKeys()
{
    // Has to match the keys in toInsert: a new column goes into both. A given payload may hold
    // fewer keys than this list, since site_id and tbm_date can be absent.
    static const QStringList keys{
        QStringLiteral("site_id"),         QStringLiteral("site_name"),    QStringLiteral("tbm_date"),
        QStringLiteral("work_company"),    QStringLiteral("work_name"),    QStringLiteral("location"),
        QStringLiteral("exec_time"),       QStringLiteral("focus_hazard"), QStringLiteral("notice"),
        QStringLiteral("leader_name"),     QStringLiteral("leader_sign"),  QStringLiteral("worker_rep_name"),
        QStringLiteral("worker_rep_sign"), QStringLiteral("is_draft"),
    };
    return keys;
}

// A null and an absent key mean different things in an update. With neither notice nor tbmDate
// set, the payload holds notice as null, which clears the stored text, and no tbm_date at all,
// which keeps the stored date.
QJsonObject TbmLog::toInsert() const
{
    QJsonObject row;
    if (siteId)
        row.insert(QStringLiteral("site_id"), *siteId);
    row.insert(QStringLiteral("site_name"), orNull(siteName));
    // fromMap reads a text that is no date as none. Writing null here would wipe that text the
    // next time the log is saved.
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

const ChildRowSpec<TbmPair>& TbmPair::rows()
{
    using C = ChildRowSpec<TbmPair>;
    // The order of the entries follows the struct, but each column is bound by its member pointer,
    // so a wrong pointer of the same type would compile and mix up, say, cause and measure.
    static const C spec{table,
                        RowReading::strict,
                        {C::id(&TbmPair::id), C::parent("tbm_log_id", &TbmPair::tbmLogId),
                         C::text("susi_item_id", &TbmPair::susiItemId), C::text("cause", &TbmPair::cause),
                         C::text("measure", &TbmPair::measure), C::order(&TbmPair::sortOrder)}};
    return spec;
}

const ChildRowSpec<TbmPotential>& TbmPotential::rows()
{
    using C = ChildRowSpec<TbmPotential>;
    // Same layout as the pair's spec, with a single content column in place of cause and measure.
    static const C spec{table,
                        RowReading::strict,
                        {C::id(&TbmPotential::id), C::parent("tbm_log_id", &TbmPotential::tbmLogId),
                         C::text("susi_item_id", &TbmPotential::susiItemId), C::text("content", &TbmPotential::content),
                         C::order(&TbmPotential::sortOrder)}};
    return spec;
}

const ChildRowSpec<TbmAttendee>& TbmAttendee::rows()
{
    using C = ChildRowSpec<TbmAttendee>;
    // The extra true on signature makes the insert leave the key out when there is no signature;
    // the other text columns are written as null.
    static const C spec{table,
                        RowReading::strict,
                        {C::id(&TbmAttendee::id), C::parent("tbm_log_id", &TbmAttendee::tbmLogId),
                         C::text("work_type", &TbmAttendee::workType), C::text("name", &TbmAttendee::name),
                         C::text("signature", &TbmAttendee::signature, true), C::order(&TbmAttendee::sortOrder)}};
    return spec;
}

// These one-line functions cannot move into the header, which only forward-declares ChildRowSpec;
// calling read or insertMap needs the full template from child_row.h.
TbmPair TbmPair::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject TbmPair::toInsert() const { return rows().insertMap(*this); }

TbmPotential TbmPotential::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject TbmPotential::toInsert() const { return rows().insertMap(*this); }

TbmAttendee TbmAttendee::fromMap(const QJsonObject& row) { return rows().read(row); }

QJsonObject TbmAttendee::toInsert() const { return rows().insertMap(*this); }

} // namespace veltaro
