/*
 * Maps daily check logs, their judged lines and a site's remembered lines between JSON rows and
 * structs, and supplies the fixed questions and the wording of TBM lines. Logs and templates list
 * their columns by hand in both fromMap and toInsert, so a new column has to be added in both
 * places. Lines instead declare their columns once in rows(), and fromMap reads through that
 * declaration.
 */
#include "models/daily/daily_check.h"

#include "models/kit/child_row.h"
#include "models/kit/json_fields.h"

namespace veltaro {

const QStringList& DailyCheck::builtInItems()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The order here is the order callers get.
    static const QStringList items{
        QStringLiteral("위험개소 안전시설 상태는 양호한가?"),
        QStringLiteral("정리정돈 상태는 양호한가?"),
        QStringLiteral("수재 및 화재의 위험요소는 없는가?"),
        QStringLiteral("작업장내 고압전선 등 위험물의 안전조치?"),
        QStringLiteral("작업발판, 안전망 및 개구부 보호조치는 이상이 없는가?"),
        QStringLiteral("자재의 적재상태는 양호한가?"),
        QStringLiteral("차량유도원은 배치되었는가?"),
        QStringLiteral("건설기계주변 근로자 협착 위험성은 없는가?"),
        QStringLiteral("안전속도는 준수하는가?"),
    };
    return items;
}

bool DailyCheck::isTbmLine(const std::optional<QString>& category)
{
    // A missing category is compared as "", which differs from "TBM 반영", so a line without a
    // category counts as typed.
    return category.value_or(QString()) == tbmCategory;
}

QString DailyCheck::tbmLineLabel(const TbmPair& pair)
{
    QStringList parts;
    // Each part is trimmed before the emptiness test, so a blank one leaves no stray separator:
    // cause " 추락 " with a measure of spaces gives "추락", and two blank parts give "".
    for (const std::optional<QString>& part : {pair.cause, pair.measure})
        if (const QString text = part.value_or(QString()).trimmed(); !text.isEmpty())
            parts << text;
    return parts.join(QStringLiteral(" — "));
}

DailyCheckLog DailyCheckLog::fromMap(const QJsonObject& row)
{
    DailyCheckLog log;
    log.id = json::requiredText(row, "id");
    log.siteId = json::optText(row, "site_id");
    log.siteName = json::optText(row, "site_name");
    // An unreadable date becomes none here, and toInsert then omits the column, so the bad text is
    // not carried into a new row.
    log.checkDate = json::lenientDate(row, "check_date");
    log.checkTime = json::optText(row, "check_time");
    log.weather = json::optText(row, "weather");
    log.tbmLogId = json::optText(row, "tbm_log_id");
    log.remarks = json::optText(row, "remarks");
    log.approverSafetyName = json::optText(row, "approver_safety_name");
    log.approverManagerName = json::optText(row, "approver_manager_name");
    log.sealSafety = json::optText(row, "seal_safety");
    log.sealManager = json::optText(row, "seal_manager");
    return log;
}

QJsonObject DailyCheckLog::toInsert() const
{
    QJsonObject out;
    // Left out when unset instead of sent as null, as is check_date below, which leaves the value
    // to the database. The other columns are sent as an explicit null.
    if (siteId)
        out.insert(QStringLiteral("site_id"), *siteId);
    out.insert(QStringLiteral("site_name"), json::orNull(siteName));
    if (checkDate)
        out.insert(QStringLiteral("check_date"), json::wireDate(*checkDate));
    out.insert(QStringLiteral("check_time"), json::orNull(checkTime));
    out.insert(QStringLiteral("weather"), json::orNull(weather));
    out.insert(QStringLiteral("tbm_log_id"), json::orNull(tbmLogId));
    out.insert(QStringLiteral("remarks"), json::orNull(remarks));
    out.insert(QStringLiteral("approver_safety_name"), json::orNull(approverSafetyName));
    out.insert(QStringLiteral("approver_manager_name"), json::orNull(approverManagerName));
    out.insert(QStringLiteral("seal_safety"), json::orNull(sealSafety));
    out.insert(QStringLiteral("seal_manager"), json::orNull(sealManager));
    return out;
}

const ChildRowSpec<DailyCheckItem>& DailyCheckItem::rows()
{
    using C = ChildRowSpec<DailyCheckItem>;
    using I = DailyCheckItem;
    // Each column name is tied to the field it fills, so renaming a column or adding one is a
    // change to this list and the struct alone.
    static const C spec{table,
                        RowReading::lenient,
                        {C::id(&I::id), C::parent("log_id", &I::logId), C::text("category", &I::category),
                         C::text("label", &I::label), C::text("result", &I::result), C::text("note", &I::note),
                         C::order(&I::sortOrder)}};
    return spec;
}

DailyCheckTemplate DailyCheckTemplate::fromMap(const QJsonObject& row)
{
    DailyCheckTemplate t;
    t.id = json::requiredText(row, "id");
    t.siteId = json::optText(row, "site_id");
    t.category = json::optText(row, "category");
    t.label = json::optText(row, "label");
    // A missing sort_order reads as 0, the field's own default, so it can't be told from a stored
    // 0 afterwards.
    t.sortOrder = json::optWhole(row, "sort_order").value_or(0);
    return t;
}

QJsonObject DailyCheckTemplate::toInsert() const
{
    QJsonObject out;
    if (siteId)
        out.insert(QStringLiteral("site_id"), *siteId);
    out.insert(QStringLiteral("category"), json::orNull(category));
    out.insert(QStringLiteral("label"), json::orNull(label));
    out.insert(QStringLiteral("sort_order"), sortOrder);
    return out;
}

DailyCheckItem DailyCheckItem::fromMap(const QJsonObject& row) { return rows().read(row); }

} // namespace veltaro
