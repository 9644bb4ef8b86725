/*
 * Gives out the table, auth, storage and functions parts of one project, which share a single
 * BackendContext and so work with the same endpoint and sign-in. Backend keeps the process-wide
 * client in a function-local static that is read and replaced atomically, and the embedded data
 * folder in a second one under a mutex. Backend::initialize() has to come before client(), and
 * also before setEmbeddedDataDir(), because it clears the folder.
 */
#include "platform/backend/backend_client.h"

#include "platform/async/async.h"
#include "platform/backend/backend_context.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/functions_client.h"
#include "platform/backend/storage_client.h"
#include "platform/http/http_types.h"

#include <QJsonDocument>

#include <atomic>

#include <QMutex>

namespace veltaro {

BackendClient::BackendClient(QUrl baseUrl, QString anonKey, std::shared_ptr<HttpTransport> transport,
                             QString sessionFilePath)
    : context_(std::make_shared<BackendContext>(
        std::make_shared<BackendEndpoint>(std::move(baseUrl), std::move(anonKey), std::move(transport)),
        std::move(sessionFilePath)))
{
}

PostgrestQuery BackendClient::from(const QString& table) const { return PostgrestQuery(context_, table); }

AuthClient& BackendClient::auth() const { return context_->auth(); }

StorageClient BackendClient::storage() const { return StorageClient(context_); }

FunctionsClient BackendClient::functions() const { return FunctionsClient(context_); }

QJsonValue BackendClient::rpc(const QString& name, const QJsonObject& args, RepeatPolicy repeat) const
{
    const BackendEndpoint& endpoint = context_->endpoint();
    HttpRequest request =
        endpoint.request("POST", endpoint.url(QStringLiteral("rest/v1/rpc/") + BackendEndpoint::encodeSegment(name)));
    // PostgREST picks the schema of a POST from Content-Profile, so the function is looked up in
    // public.
    request.setHeader("Content-Profile", "public");
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(args).toJson(QJsonDocument::Compact);
    request.repeat = repeat;
    const HttpResponse response = context_->sendAuthorized(request);
    if (!response.ok())
        throw PostgrestError::fromResponse(response);
    // A function that returns nothing may answer with an empty body, which decodes to null rather
    // than failing.
    return decodeRestBody(response);
}

void BackendClient::refreshSessionInBackground() const
{
    const auto session = context_->auth().session();
    if (!session || !AuthClient::isExpiring(*session))
        return;
    // The detached task holds a weak reference, so waiting to run does not keep a discarded
    // client's context alive: if the context is gone by then, lock() fails and no refresh is made.
    // Once locked, the context stays alive until the refresh returns.
    std::weak_ptr<BackendContext> weak = context_;
    runDetached([weak] {
        if (const auto context = weak.lock())
            context->auth().accessToken();
    });
}

const QUrl& BackendClient::baseUrl() const { return context_->endpoint().baseUrl(); }

const QString& BackendClient::anonKey() const { return context_->endpoint().anonKey(); }

namespace {
std::shared_ptr<BackendClient>& slot()
{
    static std::shared_ptr<BackendClient> client;
    return client;
}
} // namespace

namespace {
QMutex dataDirMutex;
QString& dataDirSlot()
{
    static QString folder;
    return folder;
}
} // namespace

void Backend::initialize(std::shared_ptr<BackendClient> client)
{
    std::atomic_store(&slot(), std::move(client));
    // Drops the previous project's folder, so a hosted client does not inherit it; an embedded one
    // has to set its own afterwards.
    setEmbeddedDataDir(QString());
}

void Backend::setEmbeddedDataDir(const QString& folder)
{
    QMutexLocker lock(&dataDirMutex);
    dataDirSlot() = folder;
}

QString Backend::embeddedDataDir()
{
    QMutexLocker lock(&dataDirMutex);
    return dataDirSlot();
}

BackendClient& Backend::client()
{
    // The instance lives until the process ends or a test replaces it.
    const std::shared_ptr<BackendClient> client = std::atomic_load(&slot());
    if (!client)
        throw BackendNotInitializedError();
    return *client;
}

bool Backend::isInitialized() { return std::atomic_load(&slot()) != nullptr; }

} // namespace veltaro
