#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>

namespace veltaro {

class BackendContext;

// Calls of the project's server functions with the signed-in user's token.
class FunctionsClient {
public:
    explicit FunctionsClient(std::shared_ptr<BackendContext> context) : context_(std::move(context)) {}

    // The decoded answer (JSON, or text when it is not JSON). Throws FunctionsError
    // for a non-2xx answer and for a 2xx answer whose JSON has a non-null "error".
    QJsonValue invoke(const QString& name, const QJsonObject& body = {}) const;

private:
    std::shared_ptr<BackendContext> context_;
};

} // namespace veltaro
