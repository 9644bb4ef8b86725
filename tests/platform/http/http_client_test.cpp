/*
 * Checks which transport a request takes, what limits travel with it and how query values are
 * encoded. The fixture puts one fake transport behind the embedded origin and another on the
 * network side, so the fake that recorded a request shows its route. Both are set through static
 * calls on HttpClient and outlive a test unless TearDown removes them. The tests outside the
 * fixture need neither fake.
 */
#include "platform/backend/backend_client.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "platform/http/image_fetch.h"
#include "platform/http/network_error.h"
#include "platform/http/url_search_params.h"
#include "support/fake_http_transport.h"

#include <gtest/gtest.h>

using namespace veltaro;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpClient::registerLocalOrigin(HttpClient::embeddedOrigin(), local);
        HttpClient::setNetworkTransport(network);
    }
    void TearDown() override
    {
        HttpClient::unregisterLocalOrigin(HttpClient::embeddedOrigin());
        HttpClient::setNetworkTransport(nullptr);
    }

    // Shared with HttpClient, so a test can queue replies and read the recorded requests through
    // its own handle.
    std::shared_ptr<test::FakeHttpTransport> local = std::make_shared<test::FakeHttpTransport>();
    std::shared_ptr<test::FakeHttpTransport> network = std::make_shared<test::FakeHttpTransport>();
};

} // namespace

TEST_F(HttpClientTest, RegisteredOriginIsAnsweredInProcessAndOthersGoToTheNetwork)
{
    struct Case {
        const char* url;
        bool local;
    };
    // Host case and an explicit port 80 leave the origin the same, while https or port 8080 makes
    // it a different one that goes to the network.
    for (const Case& c :
         {Case{"http://embedded.veltaro.invalid/rest/v1/sites", true},
          Case{"http://EMBEDDED.veltaro.invalid:80/storage/v1/object/public/a/b.png", true},
          Case{"https://embedded.veltaro.invalid/rest/v1/sites", false},
          Case{"http://embedded.veltaro.invalid:8080/rest/v1/sites", false}, Case{"http://other.example/x", false}}) {
        SCOPED_TRACE(c.url);
        // The fakes live through the whole loop, and the counts below are per URL, so earlier
        // requests must go first.
        local->clear();
        network->clear();
        HttpClient::get(QUrl(QString::fromUtf8(c.url)));
        EXPECT_EQ(local->requests().size(), c.local ? 1 : 0);
        EXPECT_EQ(network->requests().size(), c.local ? 0 : 1);
    }

    HttpClient::unregisterLocalOrigin(HttpClient::embeddedOrigin());
    HttpClient::get(QUrl("http://embedded.veltaro.invalid/x"));
    EXPECT_EQ(network->last().url.host(), "embedded.veltaro.invalid");
}

TEST_F(HttpClientTest, GetHandsBackTheStatusToCheck)
{
    local->reply(404, "missing");
    const HttpResponse response = HttpClient::get(QUrl("http://embedded.veltaro.invalid/storage/v1/object/public/x"));
    EXPECT_EQ(response.status, 404);
    EXPECT_FALSE(response.ok());
    EXPECT_EQ(local->last().method, "GET");
}

TEST_F(HttpClientTest, StoredFilesCarryTheirCallersCapAndRedirectRuleAndBackendCallsFollowNothing)
{
    // The text body makes fetchImage fail, but the request was already recorded, so its cap and
    // redirect rule can still be read.
    network->reply(200, "not an image");
    EXPECT_FALSE(fetchImage("https://files.example/a.png", 1234));
    EXPECT_EQ(network->last().maxResponseBytes, 1234);
    EXPECT_EQ(network->last().redirects, RedirectPolicy::SameSchemeOrUpgrade);
    EXPECT_TRUE(network->last().headers.isEmpty());
    HttpClient::get(QUrl("https://files.example/a.pdf"));
    EXPECT_EQ(network->last().maxResponseBytes, HttpClient::kMaxPublicFileBytes);

    // This origin is not registered, so the shared transport hands the call to the network fake.
    BackendClient client(QUrl("https://project.example"), "anon", HttpClient::transport(), QString());
    network->reply(200, "[]");
    client.from("sites").select().execute();
    EXPECT_EQ(network->last().redirects, RedirectPolicy::None);
}

TEST_F(HttpClientTest, BackendClientOnTheEmbeddedOriginNeedsNoSocket)
{
    BackendClient client(HttpClient::embeddedOrigin(), "local-anon", HttpClient::transport(), QString());
    local->reply(200, R"([{"id":"s1"}])");
    EXPECT_EQ(client.from("sites").select().execute().size(), 1);
    EXPECT_EQ(local->last().url.toEncoded(), "http://embedded.veltaro.invalid/rest/v1/sites?select=*");
    EXPECT_TRUE(network->requests().isEmpty());
}

TEST(HttpClientNetwork, FileUrlsStoredInRowsAreRefused)
{
    HttpClient::setNetworkTransport(nullptr); // the real libcurl side
    for (const char* url : {"file:///etc/passwd", "ftp://example.com/a.pdf"})
        EXPECT_THROW(HttpClient::get(QUrl(QString::fromUtf8(url))), NetworkError) << url;
}

TEST(UrlSearchParams, EncodesLikeTheWebPlatform)
{
    struct Case {
        QString value;
        QByteArray encoded;
    };
    // A space becomes a plus, so a literal plus has to become %2B. The Korean letter is escaped as
    // its three UTF-8 bytes.
    for (const Case& c :
         {Case{"a b", "a+b"}, Case{"*-._", "*-._"}, Case{"~!'()", "%7E%21%27%28%29"}, Case{"a+b&c=d", "a%2Bb%26c%3Dd"},
          Case{"\"x\",y", "%22x%22%2Cy"}, Case{"한", "%ED%95%9C"}, Case{"50%", "50%25"}})
        EXPECT_EQ(UrlSearchParams::encodeComponent(c.value), c.encoded) << c.value.toStdString();

    UrlSearchParams params;
    params.append("order", "a.asc");
    params.append("x", "1");
    // The list is now order=a.asc, x=1, order=b.desc. Setting order rewrites the first entry and
    // removes the third; limit has no entry yet and goes to the end.
    params.append("order", "b.desc");
    params.set("order", "c.asc"); // replaces the first in place, drops the rest
    params.set("limit", "5");
    EXPECT_EQ(params.toEncoded(), "order=c.asc&x=1&limit=5");
}
