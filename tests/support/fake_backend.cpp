/*
 * Makes a client over the recording transport the process-wide backend; destruction installs null,
 * not the previous backend, so scopes must not nest.
 */
#include "support/fake_backend.h"

#include "platform/backend/backend_client.h"

namespace veltaro::test {

ScopedFakeBackend::ScopedFakeBackend()
{
    Backend::initialize(std::make_shared<BackendClient>(QUrl(QStringLiteral("https://proj.example")),
                                                        QStringLiteral("anon"), transport, QString()));
}

ScopedFakeBackend::~ScopedFakeBackend() { Backend::initialize(nullptr); }

} // namespace veltaro::test
