#pragma once

#include "support/fake_http_transport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <memory>

namespace veltaro::test {

// Installs a backend client over a FakeHttpTransport for the scope of a test.
class ScopedFakeBackend {
public:
    ScopedFakeBackend();
    ~ScopedFakeBackend();

    std::shared_ptr<FakeHttpTransport> transport = std::make_shared<FakeHttpTransport>();

    // Decoded query items of a request, e.g. query(r, "order").
    static QString query(const HttpRequest& request, const QString& key)
    {
        return QUrlQuery(request.url).queryItemValue(key, QUrl::FullyDecoded);
    }
    static QJsonObject body(const HttpRequest& request) { return QJsonDocument::fromJson(request.body).object(); }
};

} // namespace veltaro::test
