/*
 * Posts a JSON body to a named function and sorts the answer into a result or a FunctionsError.
 * Three checks run in order: the relay header, the HTTP status, then an error field inside a
 * successful body.
 */
#include "platform/backend/functions_client.h"

#include "platform/backend/backend_context.h"
#include "platform/backend/backend_errors.h"
#include "platform/http/http_types.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace veltaro {

namespace {

QString errorText(const QJsonValue& error)
{
    if (error.isString())
        return error.toString();
    if (error.isObject()) {
        const QJsonObject o = error.toObject();
        if (o.value("message").isString())
            return o.value("message").toString();
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    // QJsonDocument takes an object or array at the top, so the value is wrapped and the brackets
    // are cut off again: 42 becomes [42], then 42.
    return QString::fromUtf8(QJsonDocument(QJsonArray{error}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

QJsonValue FunctionsClient::invoke(const QString& name, const QJsonObject& body) const
{
    const BackendEndpoint& endpoint = context_->endpoint();
    HttpRequest request =
        endpoint.request("POST", endpoint.url(QStringLiteral("functions/v1/") + BackendEndpoint::encodeSegment(name)));
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse response = context_->sendAuthorized(request);
    // Checked before the status, so a relay failure is reported as unreachable whatever status
    // came with it.
    if (response.header("x-relay-error") == "true")
        throw FunctionsError(QStringLiteral("서버 함수에 연결할 수 없습니다"), response.status, QJsonValue());
    if (!response.ok())
        throw FunctionsError::fromResponse(response);

    const QJsonValue decoded = parseJsonBody(response.body);
    if (decoded.isUndefined())
        return response.body.isEmpty() ? QJsonValue() : QJsonValue(QString::fromUtf8(response.body));
    if (decoded.isObject()) {
        const QJsonValue error = decoded.toObject().value("error");
        // Presence counts, not truth: {"error":null} is a success, while {"error":false} throws
        // with the text false. The 2xx status is passed on, which makes isReportedError() true.
        if (!error.isNull() && !error.isUndefined())
            throw FunctionsError(errorText(error), response.status, decoded);
    }
    return decoded;
}

} // namespace veltaro
