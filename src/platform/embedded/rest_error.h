#pragma once

#include <QJsonValue>
#include <QString>

#include <stdexcept>

namespace veltaro::embedded {

// An error answered in the REST dialect's shape: {code, message, details, hint}.
class RestError : public std::runtime_error {
public:
    RestError(int status, QString code, QString message, QJsonValue details = QJsonValue::Null,
              QJsonValue hint = QJsonValue::Null)
        : std::runtime_error(message.toStdString()), status(status), code(std::move(code)), message(std::move(message)),
          details(std::move(details)), hint(std::move(hint))
    {
    }

    int status;
    QString code;
    QString message;
    QJsonValue details;
    QJsonValue hint;
};

// The request's syntax could not be read ("failed to parse ...").
inline RestError parseError(const QString& message, const QString& details = {})
{
    return RestError(400, "PGRST100", message, details.isEmpty() ? QJsonValue() : QJsonValue(details));
}

// Another process holds the database; the answer carries Retry-After (seconds).
constexpr int kRetryAfterSeconds = 1;
inline RestError databaseBusyError()
{
    return RestError(503, "55P03", "database is locked", QJsonValue::Null, "Retry the request in a moment");
}

// No room left for a write: PostgreSQL's disk_full code, with the sentence the storage
// interface gives for a full disk, on every interface.
inline const QString kDiskFullText = QStringLiteral("저장 공간이 부족합니다");
constexpr int kDiskFullStatus = 507;
inline RestError diskFullError()
{
    return RestError(kDiskFullStatus, "53100", kDiskFullText, "database or disk is full");
}

} // namespace veltaro::embedded
