#include "platform/backend/backend_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace veltaro {

namespace {

QString textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

QString firstText(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString text = textOf(object.value(QLatin1String(key)));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString bodyText(const HttpResponse& response)
{
    return QString::fromUtf8(response.body).trimmed();
}

QString orFallback(const QString& message, const QString& fallback)
{
    return message.isEmpty() ? fallback : message;
}

QString httpFallback(const char* what, int status)
{
    return QStringLiteral("%1 (HTTP %2)").arg(QString::fromUtf8(what)).arg(status);
}

bool isKorean(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

const QString kBusy = QStringLiteral("다른 작업이 데이터베이스를 쓰고 있습니다. 잠시 후 다시 시도해주세요");
const QString kDenied = QStringLiteral("권한이 없습니다");

} // namespace

QJsonValue parseJsonBody(const QByteArray& body)
{
    QJsonParseError error{};
    // Wrapping lets scalars ("text", 1, null) parse as well as objects and arrays.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonArray wrapped = doc.array();
    return wrapped.size() == 1 ? wrapped.at(0) : QJsonValue(QJsonValue::Undefined);
}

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

QString PostgrestError::userMessage() const
{
    if (code_ == QLatin1String("PGRST116"))
        return details_.contains(QLatin1String(" 0 rows")) || details_.isEmpty()
                   ? QStringLiteral("해당 자료를 찾을 수 없습니다")
                   : QStringLiteral("같은 조건의 자료가 여러 개 있습니다");
    if (code_ == QLatin1String("23505"))
        return QStringLiteral("이미 같은 자료가 있습니다");
    if (code_ == QLatin1String("23503"))
        return QStringLiteral("연결된 자료가 없거나 다른 자료가 아직 쓰고 있습니다");
    if (code_ == QLatin1String("23502"))
        return QStringLiteral("필수 항목이 비어 있습니다");
    if (code_ == QLatin1String("23514"))
        return QStringLiteral("입력값이 허용 범위를 벗어났습니다");
    if (code_.startsWith(QLatin1String("22")))
        return QStringLiteral("입력 형식이 올바르지 않습니다");
    if (code_ == QLatin1String("42501") || code_.startsWith(QLatin1String("PGRST3")) || httpStatus_ == 401
        || httpStatus_ == 403)
        return kDenied;
    if (httpStatus_ == 503 || code_ == QLatin1String("55P03"))
        return kBusy;
    if (isKorean(message_))
        return message_;
    if (httpStatus_ >= 500 || httpStatus_ == 0)
        return QStringLiteral("서버 오류로 요청을 처리하지 못했습니다") + (httpStatus_ ? QStringLiteral(" (HTTP %1)").arg(httpStatus_) : QString());
    return QStringLiteral("요청을 처리하지 못했습니다") + (code_.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(code_));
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
    const QString errorCode = o.value("code").isString() ? o.value("code").toString()
                                                          : firstText(o, {"error_code"});
    const QString message = firstText(o, {"msg", "message", "error_description", "error"});
    return AuthError(orFallback(message, fallback), status, errorCode);
}

StorageError::StorageError(QString message, int httpStatus, QString errorCode)
    : std::runtime_error(message.toStdString()), message_(std::move(message)), httpStatus_(httpStatus),
      errorCode_(std::move(errorCode))
{
}

QString StorageError::userMessage() const
{
    if (isKorean(message_))
        return message_;
    switch (httpStatus_) {
    case 400: return QStringLiteral("파일 이름이나 내용이 올바르지 않습니다");
    case 401:
    case 403: return kDenied;
    case 404: return QStringLiteral("파일을 찾을 수 없습니다");
    case 409: return QStringLiteral("같은 이름의 파일이 이미 있습니다");
    case 413: return QStringLiteral("파일이 너무 큽니다");
    case 503: return kBusy;
    default: return QStringLiteral("파일 저장소 오류") + (httpStatus_ ? QStringLiteral(" (HTTP %1)").arg(httpStatus_) : QString());
    }
}

StorageError StorageError::fromResponse(const HttpResponse& response)
{
    const QJsonValue body = parseJsonBody(response.body);
    const QString fallback = httpFallback("파일 저장소 요청이 거부되었습니다", response.status);
    if (!body.isObject())
        return StorageError(orFallback(bodyText(response), fallback), response.status);
    const QJsonObject o = body.toObject();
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
    if (details.isObject())
        message = firstText(details.toObject(), {"error", "message", "msg"});
    else
        message = textOf(details).trimmed();
    return FunctionsError(orFallback(message, httpFallback("서버 함수 호출에 실패했습니다", response.status)),
                          response.status, details);
}

BackendNotInitializedError::BackendNotInitializedError()
    : std::runtime_error("서버 연결이 아직 준비되지 않았습니다")
{
}

} // namespace veltaro
