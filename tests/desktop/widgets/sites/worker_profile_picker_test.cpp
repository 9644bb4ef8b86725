/*
 * Checks which worker profiles the picker offers and ticks, and how a signature image is fetched
 * from an address. The dialog itself is tested on a list made in memory, while its static show()
 * loads from stored rows and answers through a callback. The signature test replaces the network
 * with a fake transport, which HttpClient holds for the whole process, so the test has to take it
 * out again at the end.
 */
#include "desktop/widgets/sites/worker_profile_picker.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "platform/http/image_fetch.h"
#include "support/stored_rows.h"
#include "widgets/toast.h"

#include "support/fake_http_transport.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPushButton>

namespace veltaro {
namespace {

// The name is optional because a profile without a name and one with an empty name are separate
// cases for the picker.
WorkerProfile profile(const QString& id, std::optional<QString> name)
{
    WorkerProfile p;
    p.id = id;
    p.workerName = std::move(name);
    return p;
}

QStringList ids(const QList<WorkerProfile>& profiles)
{
    QStringList out;
    for (const WorkerProfile& p : profiles)
        out << p.id;
    return out;
}

TEST(WorkerProfilePickerTest, PreselectsWhatTheDocumentLacks)
{
    // 1 and 2 differ only by spaces and both stay ticked, so profiles are compared with the
    // document and not with each other. 3 is already in the document. 4 and 5 have no name to
    // match, so they count as lacking and the total is 4.
    const QList<WorkerProfile> loaded = {
        profile("1", QStringLiteral("김철수")), profile("2", QStringLiteral(" 김철수 ")),
        profile("3", QStringLiteral("이영희")), profile("4", std::nullopt), profile("5", QString())};
    WorkerProfilePickerDialog dialog(loaded, {QStringLiteral("이영희")}, WorkerProfilePickerDialog::nameKey);
    EXPECT_EQ(ids(dialog.chosen()), (QStringList{"1", "2", "4", "5"}));
    EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("선택 불러오기 (4)"));
    // The base class is named because the picker's own static show() hides the inherited one.
    if (!qEnvironmentVariableIsEmpty("VELTARO_SHOTS")) {
        dialog.QDialog::show();
        test::saveShot(&dialog, "worker_profile_picker.png");
    }

    // The search ignores the outer spaces and matches part of a name, so 이영 finds 이영희.
    dialog.setSearch(QStringLiteral(" 이영 "));
    EXPECT_EQ(dialog.shownIds(), QStringList{"3"});
    dialog.setSelected("3", true);
    dialog.setSearch(QString());
    EXPECT_EQ(dialog.shownIds().size(), 5);
    EXPECT_EQ(ids(dialog.chosen()), (QStringList{"1", "2", "3", "4", "5"})) << "the search never changes the ticks";

    WorkerProfilePickerDialog allPresent({profile("1", QStringLiteral("김"))}, {QStringLiteral("김")},
                                         WorkerProfilePickerDialog::nameKey);
    EXPECT_TRUE(allPresent.chosen().isEmpty());
    EXPECT_FALSE(allPresent.confirmButton()->isEnabled());
}

TEST(WorkerProfilePickerTest, ShowWithoutProfilesOnlyTellsSo)
{
    test::SampleSites sample;
    const test::SiteRef site = sample.addSite(QStringLiteral("한빛 현장"));
    // Another site's worker is not one to offer.
    test::insertRow("worker_profiles",
                    {{"site_id", sample.addSite(QStringLiteral("다른 현장")).id}, {"worker_name", "김"}});
    QWidget screen;
    screen.show();
    int answers = 0;
    WorkerProfilePickerDialog::show(&screen, {}, WorkerProfilePickerDialog::nameKey, {site.id},
                                    [&](std::optional<QList<WorkerProfile>> chosen) {
                                        ++answers;
                                        EXPECT_FALSE(chosen);
                                    });
    // With nothing to offer, the callback still has to come, carrying no list, or a caller would
    // wait forever.
    ASSERT_TRUE(test::waitUntil([&] { return answers == 1; }));
    EXPECT_EQ(Toast::current(&screen)->text(), QStringLiteral("불러올 근로자정보가 없습니다."));
}

TEST(FetchSignatureTest, OnlyAnImageAnsweredWith200)
{
    auto network = std::make_shared<test::FakeHttpTransport>();
    HttpClient::setNetworkTransport(network);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "PNG");
    }
    network->onRequest([png](const HttpRequest& r) {
        const QString path = r.url.path();
        if (path == "/ok.png")
            return HttpResponse{200, {}, png};
        if (path == "/text")
            return HttpResponse{200, {}, "<html>"};
        // A real PNG followed by as many bytes as the limit allows, so it starts like an image and
        // is over the limit by the PNG's own size.
        if (path == "/huge.png")
            return HttpResponse{200, {}, png + QByteArray(maxFetchedImageBytes, 'x')};
        return HttpResponse{404, {}, {}};
    });
    EXPECT_EQ(fetchSignatureBase64(QStringLiteral("https://cdn.example/ok.png")), QString::fromLatin1(png.toBase64()));
    for (const char* refused :
         {"https://cdn.example/missing.png", "https://cdn.example/text", "https://cdn.example/huge.png"})
        EXPECT_EQ(fetchSignatureBase64(QString::fromLatin1(refused)), std::nullopt) << refused;
    // Counted here instead of written as a number, so the check below holds however many requests
    // the addresses above took.
    const int asked = static_cast<int>(network->requests().size());
    for (const char* never : {"   ", "", "file:///etc/passwd", "ftp://cdn.example/ok.png", "not a url"})
        EXPECT_EQ(fetchSignatureBase64(QString::fromLatin1(never)), std::nullopt) << never;
    EXPECT_EQ(fetchSignatureBase64(std::nullopt), std::nullopt);
    EXPECT_EQ(network->requests().size(), asked) << "nothing is asked for blank or non-http(s) addresses";
    // Without this, later tests in the same process would still reach the fake transport.
    HttpClient::setNetworkTransport(nullptr);
}

} // namespace
} // namespace veltaro
