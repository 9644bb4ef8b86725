/*
 * Turns HTTP answers into decoded JSON or typed exceptions. The fromResponse() functions parse the
 * body with parseJsonBody(), pick fields by priority with firstText(), and use a fixed sentence
 * with the HTTP status when no message is found, so the user still sees a reason. A body that is
 * not JSON, such as a proxy's HTML page, supplies its text as the message.
 */
#include "platform/backend/backend_errors.h"

#include "platform/http/http_types.h"
#include "platform/json/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace veltaro {

namespace {

// The order of keys is their priority: a field with empty text passes on to the next key, and the
// result is empty when none has text.
QString firstText(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString text = json::valueOrJsonText(object.value(QLatin1String(key)));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString bodyText(const HttpResponse& response) { return QString::fromUtf8(response.body).trimmed(); }

QString orFallback(const QString& message, const QString& fallback) { return message.isEmpty() ? fallback : message; }

QString httpFallback(const char* what, int status)
{
    return QStringLiteral("%1 (HTTP %2)").arg(QString::fromUtf8(what)).arg(status);
}

} // namespace

QJsonValue parseJsonBody(const QByteArray& body)
{
    QJsonParseError error{};
    // Wrapping lets scalars ("text", 1, null) parse as well as objects and arrays.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    // An empty body wraps to [], which is valid JSON, so it is ruled out here.
    if (error.error != QJsonParseError::NoError || body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonArray wrapped = doc.array();
    // The count rejects a body that parses just because of the wrapping: 1,2 becomes [1,2] with
    // two elements and yields Undefined. A body of null yields Null, which callers can tell from
    // Undefined.
    return wrapped.size() == 1 ? wrapped.at(0) : QJsonValue(QJsonValue::Undefined);
}

QJsonValue decodeRestBody(const HttpResponse& response)
{
    // Handled first because parseJsonBody() answers Undefined for an empty body, which would throw
    // below.
    if (response.body.trimmed().isEmpty())
        return QJsonValue();
    const QJsonValue value = parseJsonBody(response.body);
    if (value.isUndefined())
        throw PostgrestError(QStringLiteral("서버 응답을 해석할 수 없습니다"), {}, {}, {}, response.status);
    return value;
}

// The base class is initialised first, so message is converted for what() before it is moved into
// message_. AuthError, StorageError and FunctionsError rely on the same order.
PostgrestError::PostgrestError(QString message, QString code, QString details, QString hint, int httpStatus)
    : std::runtime_error(message.toStdString()), message_(std::move(message)), code_(std::move(code)),
      details_(std::move(details)), hint_(std::move(hint)), httpStatus_(httpStatus)
{
}

PostgrestError PostgrestError::fromResponse(const HttpResponse& response)
{
    const QJsonValue body = parseJsonBody(response.body);
    const QString fallback = httpFallback("데이터 요청이 거부되었습니다", response.status);
    if (!body.isObject())
        return PostgrestError(orFallback(bodyText(response), fallback), {}, {}, {}, response.status);
    const QJsonObject o = body.toObject();
    return PostgrestError(orFallback(firstText(o, {"message"}), fallback), firstText(o, {"code"}),
                          firstText(o, {"details"}), firstText(o, {"hint"}), response.status);
}

AuthError::AuthError(QString message, std::optional<QString> statusCode, QString errorCode)
    : std::runtime_error(message.toStdString()), message_(std::move(message)), statusCode_(std::move(statusCode)),
      errorCode_(std::move(errorCode))
{
}

AuthError AuthError::fromResponse(const HttpResponse& response)
{
    const QJsonValue body = parseJsonBody(response.body);
    const QString status = QString::number(response.status);
    const QString fallback = httpFallback("인증에 실패했습니다", response.status);
    if (!body.isObject())
        return AuthError(orFallback(bodyText(response), fallback), status);
    const QJsonObject o = body.toObject();
    // Newer answers carry {"code":"...","message"}, older ones {"code":400,"error_code","msg"}
    // or the OAuth form {"error","error_description"}.
    const QString errorCode = o.value("code").isString() ? o.value("code").toString() : firstText(o, {"error_code"});
    // The error key comes last because in the OAuth form it holds a short code, while
    // error_description holds the sentence.
    const QString message = firstText(o, {"msg", "message", "error_description", "error"});
    return AuthError(orFallback(message, fallback), status, errorCode);
}

StorageError::StorageError(QString message, int httpStatus, QString errorCode)
    : std::runtime_error(message.toStdString()), message_(std::move(message)), httpStatus_(httpStatus),
      errorCode_(std::move(errorCode))
{
}

StorageError StorageError::fromResponse(const HttpResponse& response)
{
    const QJsonValue body = parseJsonBody(response.body);
    const QString fallback = httpFallback("파일 저장소 요청이 거부되었습니다", response.status);
    if (!body.isObject())
        return StorageError(orFallback(bodyText(response), fallback), response.status);
    const QJsonObject o = body.toObject();
    // The error field can serve twice: {"error":"not_found","message":"Object not found"} splits
    // into code and message, while {"error":"not_found"} alone supplies both.
    return StorageError(orFallback(firstText(o, {"message", "error"}), fallback), response.status,
                        firstText(o, {"error", "code"}));
}

FunctionsError::FunctionsError(QString message, int httpStatus, QJsonValue details)
    : std::runtime_error(message.toStdString()), message_(std::move(message)), httpStatus_(httpStatus),
      details_(std::move(details))
{
}

FunctionsError FunctionsError::fromResponse(const HttpResponse& response)
{
    QJsonValue details = parseJsonBody(response.body);
    if (details.isUndefined())
        details = response.body.isEmpty() ? QJsonValue() : QJsonValue(QString::fromUtf8(response.body));
    QString message;
    // An object with none of these keys leaves message empty, so the fallback is shown while
    // details still holds the full object.
    if (details.isObject())
        message = firstText(details.toObject(), {"error", "message", "msg"});
    else
        message = json::valueOrJsonText(details).trimmed();
    return FunctionsError(orFallback(message, httpFallback("서버 함수 호출에 실패했습니다", response.status)),
                          response.status, details);
}

BackendNotInitializedError::BackendNotInitializedError() : std::runtime_error("서버 연결이 아직 준비되지 않았습니다") {}

} // namespace veltaro
