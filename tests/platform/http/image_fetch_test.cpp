#include "platform/http/http_client.h"
#include "platform/http/image_fetch.h"
#include "support/fake_http_transport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using namespace veltaro;

namespace {

QByteArray png()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Every stored image goes through fetchImage: only a 200 answer whose body is an image of
// at most the cap comes back.
TEST(FetchImage, OnlyAnImageAnsweredWithStatus200WithinTheCap)
{
    auto network = std::make_shared<test::FakeHttpTransport>();
    HttpClient::setNetworkTransport(network);
    const QByteArray image = png();
    network->onRequest([&](const HttpRequest& r) -> HttpResponse {
        const QString path = r.url.path();
        if (path == "/ok.png")
            return {200, {}, image};
        if (path == "/missing.png")
            return {404, {}, image};  // an error answer is no photo, whatever its body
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
    HttpClient::setNetworkTransport(nullptr);
}
