/*
 * Converts education logs between JSON rows and structs and recognises drafts. Reading is strict,
 * so one badly typed column fails the row. Writing pairs the value array in toMap with mapKeys()
 * purely by position, which means the two lists have to change together.
 */
#include "models/edu/education_log.h"

#include "models/kit/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace veltaro {

using namespace json;

namespace {
// Each element as its text: numbers by their digits, anything else as its JSON.
QStringList textsOf(const QJsonObject& row, const char* key)
{
    // A missing or null list reads as empty, which isDraft later counts as having no contents. Any
    // other value that is not an array fails the row.
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw RowFormatError(std::string(key) + ": list expected");
    QStringList texts;
    // Elements turn into strings here and toMap writes them back as strings, so a stored 3 returns
    // to the table as "3".
    for (const QJsonValue& element : value.toArray()) {
        texts << json::valueOrJsonText(element);
    }
    return texts;
}
} // namespace

EducationLog EducationLog::fromMap(const QJsonObject& row)
{
    EducationLog log;
    log.id = requiredText(row, "id");
    log.siteId = strictOptText(row, "site_id");
    log.logDate = strictOptDate(row, "log_date");
    log.eduCategory = strictOptText(row, "edu_category");
    log.specialWorkNo = strictOptWhole(row, "special_work_no");
    log.docNo = strictOptWhole(row, "doc_no");
    log.sessionContent = strictOptText(row, "session_content");
    log.eduHours = strictOptText(row, "edu_hours");
    log.eduMethod = strictOptText(row, "edu_method");
    log.eduCount = strictOptText(row, "edu_count");
    log.eduPlace = strictOptText(row, "edu_place");
    log.instructor = strictOptText(row, "instructor");
    log.workType = strictOptText(row, "work_type");
    log.companyName = strictOptText(row, "company_name");
    log.contents = textsOf(row, "contents");
    log.reviewerSafety = strictOptText(row, "reviewer_safety");
    log.reviewerManager = strictOptText(row, "reviewer_manager");
    log.sealSafety = strictOptText(row, "seal_safety");
    log.sealManager = strictOptText(row, "seal_manager");
    log.instructorSignature = strictOptText(row, "instructor_signature");
    // Checked and then dropped, as the struct has no field for it. The true lets the column be
    // absent; a present value still has to be readable.
    requireTimestamp(row, "created_at", true);
    return log;
}

const QStringList& EducationLog::mapKeys()
{
    // Each position is matched with the same position in toMap's value array. Inserting, removing
    // or moving a key here needs the same change there.
    static const QStringList keys{
        QStringLiteral("site_id"),
        QStringLiteral("log_date"),
        QStringLiteral("edu_category"),
        QStringLiteral("special_work_no"),
        QStringLiteral("doc_no"),
        QStringLiteral("session_content"),
        QStringLiteral("edu_hours"),
        QStringLiteral("edu_method"),
        QStringLiteral("edu_count"),
        QStringLiteral("edu_place"),
        QStringLiteral("instructor"),
        QStringLiteral("work_type"),
        QStringLiteral("company_name"),
        QStringLiteral("contents"),
        QStringLiteral("reviewer_safety"),
        QStringLiteral("reviewer_manager"),
        QStringLiteral("seal_safety"),
        QStringLiteral("seal_manager"),
        QStringLiteral("instructor_signature"),
    };
    return keys;
}

QJsonObject EducationLog::toMap() const
{
    // One value for each key of mapKeys(), in its order: index 3, for example, is specialWorkNo
    // and lands under "special_work_no". The elements share one type, so two swapped lines still
    // compile and would write their values into each other's columns.
    const QJsonValue values[] = {
        orNull(siteId),
        wireDateOrNull(logDate),
        orNull(eduCategory),
        orNull(specialWorkNo),
        orNull(docNo),
        orNull(sessionContent),
        orNull(eduHours),
        orNull(eduMethod),
        orNull(eduCount),
        orNull(eduPlace),
        orNull(instructor),
        orNull(workType),
        orNull(companyName),
        QJsonArray::fromStringList(contents),
        orNull(reviewerSafety),
        orNull(reviewerManager),
        orNull(sealSafety),
        orNull(sealManager),
        orNull(instructorSignature),
    };
    QJsonObject map;
    // The key list sets the bound, so the array needs at least as many entries as there are keys;
    // a shorter one would be read past its end.
    for (int i = 0; i < mapKeys().size(); ++i)
        map.insert(mapKeys()[i], values[i]);
    return map;
}

// Both halves must hold: a log with a kind but no contents is no draft, nor is one without a kind
// whose contents hold a single empty text.
bool EducationLog::isDraft() const { return (!eduCategory || eduCategory->isEmpty()) && contents.isEmpty(); }

} // namespace veltaro
