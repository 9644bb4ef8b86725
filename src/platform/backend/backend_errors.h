#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

namespace veltaro {

struct HttpResponse;

// A refusal by the REST interface, as PostgREST reports it.
class PostgrestError : public std::runtime_error {
public:
    PostgrestError(QString message, QString code, QString details, QString hint, int httpStatus);

    // From an error answer: {"message","code","details","hint"}, or its plain text.
    static PostgrestError fromResponse(const HttpResponse& response);

    const QString& message() const { return message_; }
    const QString& code() const { return code_; }
    const QString& details() const { return details_; }
    const QString& hint() const { return hint_; }
    int httpStatus() const { return httpStatus_; }

private:
    QString message_, code_, details_, hint_;
    int httpStatus_;
};

// A refusal by the auth interface (wrong password, expired refresh token, ...).
class AuthError : public std::runtime_error {
public:
    AuthError(QString message, std::optional<QString> statusCode, QString errorCode = {});

    static AuthError fromResponse(const HttpResponse& response);

    const QString& message() const { return message_; }
    // The HTTP status of the answer as text ("400"), absent when there was no answer.
    const std::optional<QString>& statusCode() const { return statusCode_; }
    // The service's machine-readable code ("invalid_credentials"), may be empty.
    const QString& errorCode() const { return errorCode_; }

private:
    QString message_;
    std::optional<QString> statusCode_;
    QString errorCode_;
};

// A refusal by the storage interface.
class StorageError : public std::runtime_error {
public:
    StorageError(QString message, int httpStatus, QString errorCode = {});

    static StorageError fromResponse(const HttpResponse& response);

    const QString& message() const { return message_; }
    int httpStatus() const { return httpStatus_; } // 0 when refused before sending
    const QString& errorCode() const { return errorCode_; }

private:
    QString message_;
    int httpStatus_;
    QString errorCode_;
};

// A failed function call: a non-2xx answer, or a 2xx answer whose JSON has a non-null "error".
class FunctionsError : public std::runtime_error {
public:
    FunctionsError(QString message, int httpStatus, QJsonValue details);

    // A non-2xx answer; details are the decoded body (JSON, or text, or null when empty).
    static FunctionsError fromResponse(const HttpResponse& response);

    const QString& message() const { return message_; }
    int httpStatus() const { return httpStatus_; }
    const QJsonValue& details() const { return details_; }
    // True when the function answered 2xx but reported an error in its body.
    bool isReportedError() const { return httpStatus_ >= 200 && httpStatus_ < 300; }

private:
    QString message_;
    int httpStatus_;
    QJsonValue details_;
};

// Backend::client() before Backend::initialize().
class BackendNotInitializedError : public std::runtime_error {
public:
    BackendNotInitializedError();
};

// Decodes a body as JSON; a QJsonValue::Undefined when it is not JSON.
QJsonValue parseJsonBody(const QByteArray& body);
// A successful REST answer's body: null when empty, else its JSON; a PostgrestError when it
// is not JSON.
QJsonValue decodeRestBody(const HttpResponse& response);

} // namespace veltaro
