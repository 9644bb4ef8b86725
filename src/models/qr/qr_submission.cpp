/*
 * Reads a worker's submitted form and gives typed access to its free-form payload. fromMap stores
 * the payload unchanged; answers, payloadText and photos pick values out of it on each call. The
 * form key alone decides whether a submission counts as a checklist and which label it gets.
 */
#include "models/qr/qr_submission.h"

#include "constants/qr/qr_common_fixed.h"
#include "models/kit/json_fields.h"

#include <QJsonArray>

namespace veltaro {

namespace {
// Lenient: ISO-8601 with or without zone and fraction, or "yyyy-MM-dd HH:mm:ss".
std::optional<QDateTime> lenientTime(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    // Trimming comes first so that edge blanks do not turn into "T". "2024-05-01 10:20:30" becomes
    // "2024-05-01T10:20:30", which the ISO parser accepts.
    QString text = value.toString().trimmed();
    text.replace(QLatin1Char(' '), QLatin1Char('T'));
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at;
}
} // namespace

QrSubmission QrSubmission::fromMap(const QJsonObject& row)
{
    QrSubmission s;
    s.id = json::requiredText(row, "id");
    // These two calls only check the column types; QrSubmission keeps neither value.
    json::strictOptText(row, "site_id");
    json::strictOptText(row, "qr_type");
    s.formKey = json::optText(row, "form_key");
    s.formTitle = json::optText(row, "form_title");
    s.writerName = json::optText(row, "writer_name");
    // A payload that is not an object becomes an empty one, so the accessors below then find
    // nothing instead of failing.
    s.payload = row.value(QLatin1String("payload")).toObject();
    s.signatureUrl = json::optText(row, "signature_url");
    s.createdAt = lenientTime(row.value(QLatin1String("created_at")));
    return s;
}

QList<QJsonObject> QrSubmission::answers() const
{
    QList<QJsonObject> found;
    for (const QJsonValue& answer : payload.value(QLatin1String("answers")).toArray())
        if (answer.isObject())
            found << answer.toObject();
    return found;
}

QString QrSubmission::answerField(const QJsonObject& answer, const char* key)
{
    const QJsonValue value = answer.value(QLatin1String(key));
    return json::valueText(value);
}

std::optional<QString> QrSubmission::payloadText(const char* key) const
{
    const QJsonValue value = payload.value(QLatin1String(key));
    // A boolean is treated as absent, so it never shows up as text.
    const QString text = value.isBool() ? QString() : json::valueText(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QStringList QrSubmission::photos() const
{
    QStringList urls;
    for (const QJsonValue& photo : payload.value(QLatin1String("photos")).toArray())
        urls << json::valueText(photo);
    return urls;
}

bool QrSubmission::isChecklist() const { return !formKey || !isQrRegisterKey(*formKey); }

QString QrSubmission::kindLabel() const
{
    // An empty formKey equals none of these literals and so falls through to the checklist label,
    // in line with isChecklist.
    if (formKey == QLatin1String("hazard_register"))
        return QStringLiteral("위험요인");
    if (formKey == QLatin1String("improvement_register"))
        return QStringLiteral("개선대책");
    if (formKey == QLatin1String("suggestion"))
        return QStringLiteral("건의");
    return QStringLiteral("점검표");
}

} // namespace veltaro
