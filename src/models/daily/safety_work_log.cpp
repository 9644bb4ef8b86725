/*
 * Reads a work log row strictly and gives typed access to the JSON document in its content column.
 * fromMap checks the columns but keeps content as a plain object; the WorkLogContent readers
 * interpret it key by key. A list of the wrong shape inside content therefore throws when that key
 * is read, not when the row is loaded.
 */
#include "models/daily/safety_work_log.h"

#include "models/kit/json_fields.h"

namespace veltaro {

namespace {
using json::RowFormatError;

// Names the key and the expected shape in the message, as in "행 형식 오류: log_date (date expected)".
// It does not return, so callers need no else branch after it.
[[noreturn]] void fail(const QString& key, const char* expected)
{
    throw RowFormatError(QStringLiteral("행 형식 오류: %1 (%2)").arg(key, QLatin1String(expected)).toStdString());
}

QDate requiredDate(const QJsonObject& row, const char* key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    // Parses the first ten characters, the length of "2025-03-01", so a time after the date is
    // ignored. A value that is not text becomes an invalid date and fails in the same check below.
    const QDate date = v.isString() ? QDate::fromString(v.toString().left(10), json::wireDateFormat) : QDate();
    if (!date.isValid())
        fail(QLatin1String(key), "date expected");
    return date;
}

QJsonObject contentOf(const QJsonObject& row)
{
    const QJsonValue v = row.value(QLatin1String("content"));
    // Missing and null content count as an empty form, on which the readers below give "" and
    // empty lists.
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isObject())
        fail(QStringLiteral("content"), "object expected");
    return v.toObject();
}
} // namespace

SafetyWorkLog SafetyWorkLog::fromMap(const QJsonObject& row)
{
    SafetyWorkLog log;
    log.id = json::requiredText(row, "id");
    log.siteId = json::strictOptText(row, "site_id");
    log.logDate = requiredDate(row, "log_date");
    log.content = contentOf(row);
    log.attendanceAutoAt = json::lenientTimestamp(row, "attendance_auto_at");
    // This and created_by are read just for their type check; the results are dropped because the
    // struct has no field for them, yet a wrong type still fails the row.
    json::strictOptText(row, "pdf_url");
    json::strictOptText(row, "created_by");
    json::requireTimestamp(row, "created_at");
    json::requireTimestamp(row, "updated_at");
    // The strict check of updated_at has to come first: the lenient read alone would turn an
    // unreadable time into an empty QDateTime without failing the row.
    log.updatedAt = json::lenientTimestamp(row, "updated_at").value_or(QDateTime());
    json::requireTimestamp(row, "deleted_at", true);
    return log;
}

namespace WorkLogContent {

const QStringList& editorKeys()
{
    // is_auto is a key of the document too but is not in this list, so code that walks the list
    // does not touch it.
    static const QStringList keys{siteName,
                                  weather,
                                  staffCount,
                                  accidentFreeHours,
                                  accidentFreeRate,
                                  notableRecord,
                                  mustChecks,
                                  riskWorks,
                                  checkActions,
                                  specialNotes,
                                  opinions,
                                  workers,
                                  equipment,
                                  accidents,
                                  approvalSafetyName,
                                  approvalSafetySeal,
                                  approvalManagerName,
                                  approvalManagerSeal};
    return keys;
}

const QStringList& fixedMustChecks()
{
    static const QStringList items{QStringLiteral("현장 분전반 차단기 정상 작동상태"),
                                   QStringLiteral("근로자 보호장구 착용상태")};
    return items;
}

const QStringList& weathers()
{
    static const QStringList names{QStringLiteral("맑음"), QStringLiteral("흐림"), QStringLiteral("비"),
                                   QStringLiteral("눈"), QStringLiteral("강풍")};
    return names;
}

// Wraps the value under a throwaway key because json::text looks values up by key. Bare list
// elements and named fields thus share one conversion, and an undefined value stays missing, since
// QJsonObject does not store undefined.
QString text(const QJsonValue& value) { return json::text(QJsonObject{{QStringLiteral("v"), value}}, "v"); }

QString text(const QJsonObject& content, const QString& key) { return text(content.value(key)); }

QJsonArray list(const QJsonObject& content, const QString& key)
{
    const QJsonValue v = content.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        fail(key, "list expected");
    return v.toArray();
}

QList<QJsonObject> objects(const QJsonObject& content, const QString& key)
{
    QList<QJsonObject> entries;
    // One element that is not an object fails the whole list; the entries gathered before it are
    // lost with the exception.
    for (const QJsonValue& element : list(content, key)) {
        if (!element.isObject())
            fail(key, "list of objects expected");
        entries.append(element.toObject());
    }
    return entries;
}

MustCheck splitLegacyMustCheck(const QString& entry)
{
    // Splitting at the last colon keeps earlier ones in the item: "08:30 점검 : 양호" gives ("08:30
    // 점검", "양호"). An entry ending in a colon gets an empty result, not "이상없음", and an entry
    // without a colon is returned untrimmed.
    const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return {entry, noIssue};
    return {entry.left(colon).trimmed(), entry.mid(colon + 1).trimmed()};
}

QList<MustCheck> mustCheckList(const QJsonObject& content)
{
    QList<MustCheck> checks;
    // The stored form is decided per element, so one list may mix objects and legacy texts. Each
    // element yields one check, in the stored order.
    for (const QJsonValue& element : list(content, mustChecks)) {
        if (element.isObject()) {
            const QJsonObject check = element.toObject();
            checks.append({text(check, QStringLiteral("item")), text(check, QStringLiteral("result"))});
        } else {
            checks.append(splitLegacyMustCheck(text(element)));
        }
    }
    return checks;
}

} // namespace WorkLogContent

} // namespace veltaro
