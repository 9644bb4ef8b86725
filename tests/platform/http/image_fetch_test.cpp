#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "platform/http/image_fetch.h"
#include "support/fake_http_transport.h"
#include "support/image_bytes.h"

#include <gtest/gtest.h>

using namespace veltaro;

// Every stored image goes through fetchImage: only a 200 answer whose body is an image of
// at most the cap comes back.
TEST(FetchImage, OnlyAnImageAnsweredWithStatus200WithinTheCap)
{
    auto network = std::make_shared<test::FakeHttpTransport>();
    HttpClient::setNetworkTransport(network);
    const QByteArray image = test::imageBytes(QSize(4, 3));
    network->onRequest([&](const HttpRequest& r) -> HttpResponse {
        const QString path = r.url.path();
        if (path == "/ok.png")
            return {200, {}, image};
        if (path == "/missing.png")
            return {404, {}, image}; // an error answer is no photo, whatever its body
        if (path == "/page.png")
            return {200, {}, "<html>not found</html>"};
        return {200, {}, image + QByteArray(64, '\0')};
    });

    EXPECT_EQ(fetchImage("https://cdn.example/ok.png"), image);
    EXPECT_FALSE(fetchImage("https://cdn.example/missing.png"));
    EXPECT_FALSE(fetchImage("https://cdn.example/page.png"));
    EXPECT_FALSE(fetchImage("https://cdn.example/big.png", image.size() + 10));
    const qsizetype asked = network->requests().size();
    EXPECT_FALSE(fetchImage("file:///etc/passwd"));
    EXPECT_FALSE(fetchImage("ftp://cdn.example/ok.png"));
    EXPECT_FALSE(fetchImage("  "));
    EXPECT_EQ(network->requests().size(), asked) << "other schemes are never asked for";

    // The explained form says why, for a caller that shows it.
    EXPECT_EQ(fetchImageExplained("https://cdn.example/missing.png").failure, "HTTP 404");
    EXPECT_EQ(fetchImageExplained("https://cdn.example/page.png").failure, "이미지가 아닙니다");
    EXPECT_EQ(fetchImageExplained("https://cdn.example/big.png", image.size() + 10).failure, "이미지가 너무 큽니다");
    const FetchedImage ok = fetchImageExplained("https://cdn.example/ok.png");
    EXPECT_EQ(ok.bytes, image);
    EXPECT_TRUE(ok.failure.isEmpty());
    HttpClient::setNetworkTransport(nullptr);
}
