/*
 * Turns a stored self-checklist row into a struct and builds its short label. The first column
 * that is missing though required, or of the wrong type, fails the whole row, so callers don't
 * receive a half-filled record.
 */
#include "models/heat/checklist_record.h"

#include "models/kit/json_fields.h"

#include <QJsonDocument>
#include <QStringList>

#include <cmath>

namespace veltaro {

namespace {
// Puts the column first, as in "check_date: date expected", so the message shows which value
// failed the row.
[[noreturn]] void fail(const char* key, const char* what)
{
    throw json::RowFormatError(QStringLiteral("%1: %2").arg(QLatin1String(key), QLatin1String(what)).toStdString());
}

std::optional<int> strictOptInteger(const QJsonObject& row, const char* key)
{
    const std::optional<double> value = json::strictOptNumber(row, key);
    // JSON numbers arrive as doubles, so 3 and 3.0 pass while 3.5 fails. The 1e9 limit keeps the
    // cast below within int, whose largest value is 2147483647; converting a double beyond that
    // range is undefined.
    if (value && (std::trunc(*value) != *value || std::abs(*value) > 1e9))
        fail(key, "integer expected");
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

QMap<QString, QString> answersOf(const QJsonObject& row)
{
    const QJsonValue value = row.value(QStringLiteral("answers"));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        fail("answers", "object expected");
    QMap<QString, QString> answers;
    const QJsonObject object = value.toObject();
    // Each question keeps its entry whatever the type of its answer. The QMap orders them by key,
    // not by their place on the form.
    for (auto it = object.begin(); it != object.end(); ++it)
        answers.insert(it.key(), json::valueOrJsonText(it.value(), QStringLiteral("null")));
    return answers;
}
} // namespace

ChecklistRecord ChecklistRecord::fromMap(const QJsonObject& row)
{
    ChecklistRecord record;
    record.id = json::strictOptText(row, "id");
    record.siteId = json::requiredText(row, "site_id");
    record.authorId = json::strictOptText(row, "author_id");
    record.authorName = json::strictOptText(row, "author_name").value_or(QString());
    record.templateKey = json::requiredText(row, "template_key");
    record.category = json::requiredText(row, "category");
    record.title = json::requiredText(row, "title");
    // The strict reader lets an absent date through as none, so the missing case needs its own
    // failure before the value is dereferenced.
    const std::optional<QDate> date = json::strictOptDate(row, "check_date");
    if (!date)
        fail("check_date", "date expected");
    record.checkDate = *date;
    record.answers = answersOf(row);
    record.heatYesCount = strictOptInteger(row, "heat_yes_count");
    record.heatLevel = json::strictOptText(row, "heat_level");
    record.signatureUrl = json::strictOptText(row, "signature_url");
    record.captureUrl = json::strictOptText(row, "capture_url");
    record.pdfUrl = json::strictOptText(row, "pdf_url");
    // Validated without being kept: the struct has no creation time.
    json::requireTimestamp(row, "created_at", true);
    return record;
}

QString ChecklistRecord::label() const
{
    QStringList parts;
    // Both parts are trimmed before the test, so a blank one adds no separator: " 작업자 " with "주의"
    // gives "작업자 · 주의", and a blank author gives just "주의".
    for (const QString& part : {authorName.trimmed(), heatLevel.value_or(QString()).trimmed()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

} // namespace veltaro
