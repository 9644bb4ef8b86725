#pragma once

#include "platform/backend/backend_client.h"
#include "support/fake_http_transport.h"

#include <memory>

namespace veltaro::test {

// A backend client of the test's own over a FakeHttpTransport (project https://proj.example,
// key "anon-key"), for tests of the client itself; nothing is installed.
struct FakeBackendClient {
    std::shared_ptr<FakeHttpTransport> transport = std::make_shared<FakeHttpTransport>();
    BackendClient client{QUrl(QStringLiteral("https://proj.example")), QStringLiteral("anon-key"), transport,
                         QString()};
};

} // namespace veltaro::test
