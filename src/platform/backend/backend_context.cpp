/*
 * Settles the bearer token just before sending, so a request built earlier still carries a current
 * one.
 */
#include "platform/backend/backend_context.h"

#include "platform/http/http_types.h"

namespace veltaro {

HttpResponse BackendContext::sendAuthorized(HttpRequest request)
{
    BackendEndpoint::authorize(request, auth_.accessToken().value_or(endpoint_->anonKey()));
    return endpoint_->send(request);
}

} // namespace veltaro
