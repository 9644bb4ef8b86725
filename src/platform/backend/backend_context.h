#pragma once

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_endpoint.h"

#include <QString>

#include <memory>

namespace veltaro {

struct HttpRequest;
struct HttpResponse;

// What the REST, storage and functions parts of one client share: the endpoint
// and the signed-in user whose token authorises their requests.
class BackendContext {
public:
    BackendContext(std::shared_ptr<BackendEndpoint> endpoint, QString sessionFilePath)
        : endpoint_(std::move(endpoint)), auth_(endpoint_, std::move(sessionFilePath))
    {
    }

    const BackendEndpoint& endpoint() const { return *endpoint_; }
    AuthClient& auth() { return auth_; }

    // Sends with the user's access token (refreshed first when due), or with the
    // public key when nobody is signed in.
    HttpResponse sendAuthorized(HttpRequest request);

private:
    std::shared_ptr<BackendEndpoint> endpoint_;
    AuthClient auth_;
};

} // namespace veltaro
