/*
 * Checks how web form addresses are put together and where their hosts come from. The hosts are
 * read from a config and set as the current ones, which the address functions and the warning then
 * use. That state is shared by the whole process, so each test runs on a fixture that puts it
 * back.
 */
#include "constants/qr/webform.h"

#include "platform/config/backend_config.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

class WebFormTest : public ::testing::Test {
protected:
    // Without this reset, the hosts set by one test would carry over into the next.
    void TearDown() override { WebFormHosts::setCurrent(WebFormHosts()); }
};

BackendConfig configWith(const QString& envText)
{
    BackendConfig config;
    config.env = EnvFile::parse(envText, QStringLiteral(".env"));
    return config;
}

TEST_F(WebFormTest, BuildsAddressesWithoutEscaping)
{
    WebFormHosts hosts;
    hosts.qrBase = QStringLiteral("https://qr.site.kr");
    hosts.workerRegBase = QStringLiteral("https://reg.site.kr");
    WebFormHosts::setCurrent(hosts);
    EXPECT_EQ(qrPageUrl(QStringLiteral("board"), QStringLiteral("S"), QStringLiteral("T")),
              QStringLiteral("https://qr.site.kr/?type=board&site=S&t=T"));
    // This form has no slash before the question mark, while the QR page has one.
    EXPECT_EQ(workerRegFormUrl(QStringLiteral("S"), QStringLiteral("T")),
              QStringLiteral("https://reg.site.kr?site=S&t=T"));
    // The blank and the plus sign come through unchanged, so values must be fit for an address
    // before they are passed in.
    EXPECT_EQ(qrPageUrl(QStringLiteral("common"), QStringLiteral("a b"), QStringLiteral("x+y")),
              QStringLiteral("https://qr.site.kr/?type=common&site=a b&t=x+y"));
}

TEST_F(WebFormTest, HostsComeFromTheEnvFileElseDefaults)
{
    const WebFormHosts none = WebFormHosts::fromConfig(BackendConfig());
    EXPECT_EQ(none.qrBase, QString::fromLatin1(WebFormHosts::defaultQrBase));
    EXPECT_EQ(none.workerRegBase, QString::fromLatin1(WebFormHosts::defaultWorkerRegBase));

    const WebFormHosts set = WebFormHosts::fromConfig(configWith(
        QStringLiteral("VELTARO_QR_WEBFORM_URL=https://qr.site.kr/\nVELTARO_WORKER_REG_URL=https://reg.site.kr\n")));
    // The address function adds its own slash, so a kept one would give "//?type=".
    EXPECT_EQ(set.qrBase, QStringLiteral("https://qr.site.kr")); // trailing slash dropped
    EXPECT_EQ(set.workerRegBase, QStringLiteral("https://reg.site.kr"));

    // A key with an empty value counts as not set.
    const WebFormHosts blank = WebFormHosts::fromConfig(configWith(QStringLiteral("VELTARO_QR_WEBFORM_URL=\n")));
    EXPECT_EQ(blank.qrBase, QString::fromLatin1(WebFormHosts::defaultQrBase));
}

TEST_F(WebFormTest, TheWarningNamesTheLineAndTheFileItGoesInto)
{
    BackendConfig config;
    config.envPath = QStringLiteral("/home/office/.config/VELTARO/veltaro/.env");
    WebFormHosts::setCurrent(WebFormHosts::fromConfig(config));
    // Only the key is passed, so the file path has to come from the current hosts.
    const QString warning = placeholderAddressWarning(WebFormHosts::workerRegKey);
    EXPECT_TRUE(warning.contains(QStringLiteral("설정 파일 /home/office/.config/VELTARO/veltaro/.env에 "
                                                "VELTARO_WORKER_REG_URL=웹폼 주소")))
        << warning.toStdString();
}

} // namespace
} // namespace veltaro
