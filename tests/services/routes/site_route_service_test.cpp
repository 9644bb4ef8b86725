/*
 * Drives the storage of site drawings, their images and the icon palette through the route
 * services, from the object key an upload gets to the order in which a list returns rows. The
 * fixture pins the clock, signs in an administrator and saves one site, so keys and update times
 * can be compared to the millisecond. Tests act through the services and then check the returned
 * value, the stored bytes or a second read. Where access matters, the administrator creates the
 * rows first and another account signs in afterwards. One test runs outside the fixture and
 * inspects the request that a fake transport recorded.
 */
#include "services/routes/site_route_service.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_scope.h"
#include "support/embedded_backend.h"
#include "support/fake_backend.h"
#include "support/image_bytes.h"
#include "support/pinned_clock.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRegularExpression>

using namespace veltaro;

namespace {
// At +09:00 this instant is 00:00 UTC on the same day, so a time that loses its offset on the way
// to the backend shows up nine hours too late.
const QDateTime nineOClock{QDate(2026, 3, 5), QTime(9, 0), Qt::OffsetFromUTC, 9 * 3600};

// A fresh backend belongs to each test, while the site scope and the clock are shared by the
// process and have to be put back by hand in SetUp and TearDown.
class SiteRouteServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The selection is held statically, so a site chosen by an earlier test would otherwise
        // still be selected here, although this backend does not know it.
        SiteScope::resetForTesting();
        test::pinClock(nineOClock);
        // The id is kept because create fills it in as the creator, which a later test compares.
        adminId = backend.signInAsNewUser("admin@hq", "관리자", "admin");
        SiteSaveArgs args;
        args.name = "현장 A";
        siteId = test::saveSite(args).id;
    }
    void TearDown() override
    {
        test::unpinClock();
        SiteScope::resetForTesting();
    }

    // Builds a drawing in memory without storing it. The id and the creator stay unset so that
    // tests can see what create fills in, and the layout holds one element so that a lost or
    // altered layout shows in a comparison.
    SiteRoute draft(const QString& name) const
    {
        SiteRoute route;
        route.siteId = siteId;
        route.name = name;
        route.layout = QJsonObject{{"elements", QJsonArray{QJsonObject{{"type", "line"}}}}};
        return route;
    }

    test::EmbeddedBackend backend;
    QString adminId;
    QString siteId;
};
} // namespace

// The ending is what follows the last dot, with its case kept: "a.b.jpg" gives ".jpg" and "A.PNG"
// gives ".PNG". No dot, nothing after the dot, or a space, slash or non-ASCII letter in the ending
// gives ".png", so such characters cannot get into the key.
TEST_F(SiteRouteServiceTest, UploadPathsKeepOnlyAPlainExtension)
{
    const struct {
        const char* kind;
        const char* fileName;
        const char* ending;
    } cases[] = {
        {"base", "site.jpg", ".jpg"}, {"icon", "A.PNG", ".PNG"},  {"icon", "noext", ".png"},
        {"icon", "a.b.jpg", ".jpg"},  {"icon", "x.p g", ".png"},  {"result", "x.", ".png"},
        {"icon", "x.jp/g", ".png"},   {"icon", "x.사진", ".png"},
    };
    // Both the expected keys and the later upload use this number, which works for the upload
    // because the service reads the pinned clock.
    const QString stamp = QString::number(nineOClock.toMSecsSinceEpoch());
    for (const auto& c : cases) {
        const QString expected =
            QString::fromLatin1(c.kind) + "/" + siteId + "/" + stamp + "_r" + QString::fromLatin1(c.ending);
        // Time and random part are arguments here, so the whole key can be compared, for example
        // "icon/<site>/<stamp>_r.jpg" for "a.b.jpg".
        EXPECT_EQ(SiteRouteService::objectPath(siteId, c.kind, QString::fromUtf8(c.fileName),
                                               nineOClock.toMSecsSinceEpoch(), "r"),
                  expected)
            << c.fileName;
    }

    // The pictures have the same size and differ in colour, so the byte comparisons below can tell
    // which object lies under which key.
    const QByteArray firstPicture = test::imageBytes(QSize(4, 4));
    const QByteArray newerPicture = test::imageBytes(QSize(4, 4), Qt::blue);
    const SiteRouteService::StoredImage stored = SiteRouteService::uploadImage(siteId, "base", "A.PNG", firstPicture);
    // The random part is 32 hex digits of four bits each, and the stamp before it is the pinned
    // time.
    EXPECT_TRUE(
        QRegularExpression("^base/" + siteId + "/" + stamp + "_[0-9a-f]{32}\\.PNG$").match(stored.path).hasMatch())
        << stored.path.toStdString() << ": 128 random bits keep the public URL from being guessed";
    // Just the tail is compared, which keeps the test independent of the address the backend
    // listens on.
    EXPECT_TRUE(stored.url.endsWith("/storage/v1/object/public/site-routes/" + stored.path))
        << stored.url.toStdString();
    EXPECT_EQ(test::downloadObject("site-routes", stored.path), firstPicture);
    // Same name in the same millisecond: a key of its own, the first object stays.
    const SiteRouteService::StoredImage second = SiteRouteService::uploadImage(siteId, "base", "A.PNG", newerPicture);
    EXPECT_NE(second.path, stored.path);
    EXPECT_EQ(test::downloadObject("site-routes", second.path), newerPicture);
    // Reading the first object again after the second upload is what shows that nothing was
    // overwritten.
    EXPECT_EQ(test::downloadObject("site-routes", stored.path), firstPicture);
}

// A duplicate is a new row with the same image path and URL, so two drawings then refer to one
// stored object. Code that deletes an image together with its drawing would take the picture from
// the copy as well.
TEST_F(SiteRouteServiceTest, CreateFillsTheCreatorAndDuplicateSharesTheImages)
{
    SiteRoute route = draft("A동 진입로");
    route.resultImageUrl = "https://x/result.png";
    route.resultImagePath = "result/s/1.png";
    const SiteRoute created = SiteRouteService::create(route);
    EXPECT_FALSE(created.id.isEmpty());
    // The draft named no creator, so this id comes from the signed-in account.
    EXPECT_EQ(created.createdBy, adminId);
    EXPECT_EQ(created.layout, route.layout);

    const SiteRoute copy = SiteRouteService::duplicate(created.id);
    EXPECT_NE(copy.id, created.id);
    EXPECT_EQ(copy.name, "A동 진입로 (복사)");
    EXPECT_EQ(copy.resultImagePath, "result/s/1.png");
    EXPECT_EQ(copy.resultImageUrl, "https://x/result.png");
    EXPECT_EQ(copy.layout, route.layout);
    EXPECT_EQ(copy.siteId, siteId);

    // A name of three spaces duplicates to the bare suffix, without the separating space that "A동
    // 진입로 (복사)" has.
    const SiteRoute blank = SiteRouteService::create(draft("   "));
    EXPECT_EQ(SiteRouteService::duplicate(blank.id).name, "(복사)");

    // The copy keeps its source's creator, whoever duplicates it.
    const QString managerId = backend.createUser("mgr@site", "소장", "site_manager", siteId);
    backend.signIn("mgr@site");
    EXPECT_EQ(SiteRouteService::duplicate(created.id).createdBy, adminId);
    // A new drawing by the same manager carries the manager's id, which shows that the
    // administrator's id above came from the source row and not from the session.
    EXPECT_EQ(SiteRouteService::create(draft("소장 작성")).createdBy, managerId);

    SiteRouteService::remove(created.id);
    EXPECT_THROW(SiteRouteService::duplicate(created.id), std::exception);
    // Six rows were created: the source, its copy, the blank one, the blank one's copy, the
    // manager's copy and the manager's own drawing. Removing the source leaves five.
    EXPECT_EQ(SiteRouteService::listBySite(siteId).size(), 5) << "nothing was created for the missing source";
}

// Without a signed-in account the creator is sent as an explicit null, and create still succeeds.
TEST(SiteRouteServiceSignedOutTest, CreateSendsANullCreator)
{
    test::ScopedFakeBackend backend;
    // The reply has to be queued before create runs. It is an array with one row, and the returned
    // drawing is read from that row, which is why its id is "r1".
    backend.transport->reply(201, R"([{"id":"r1","site_id":"s1","name":"x","layout":{},"created_by":null}])");
    SiteRoute route;
    route.siteId = "s1";
    route.name = "x";
    const SiteRoute created = SiteRouteService::create(route);

    const QJsonObject sent = test::ScopedFakeBackend::body(backend.transport->last());
    // Presence is asserted apart from the value, so that a key left out and a key sent as null are
    // told apart.
    ASSERT_TRUE(sent.contains("created_by"));
    EXPECT_TRUE(sent.value("created_by").isNull());
    EXPECT_FALSE(sent.contains("id"));
    EXPECT_FALSE(sent.contains("updated_at"));
    EXPECT_EQ(created.id, "r1");
    EXPECT_FALSE(created.createdBy.has_value());
}

// The list runs from the latest update to the earliest. With its offset 09:00 is 00:00 UTC and
// 10:00 is 01:00 UTC, so the drawing updated first has to come second.
TEST_F(SiteRouteServiceTest, UpdatedDrawingsListByTheirRealInstant)
{
    // Created at 09:00 local (+09:00) and updated at once; a second drawing is created at
    // 10:00. Read in the server's zone a time without offset would be 09:00 UTC, after 10:00 KST.
    const SiteRoute early = SiteRouteService::create(draft("아침"));
    SiteRouteService::update(early.id, {{"name", "아침 수정"}});
    test::pinClock(nineOClock.addSecs(3600));
    // This row goes in past the service and names no times, so its update time is not one that
    // create or update wrote.
    test::insertRows("site_routes", QJsonArray{QJsonObject{{"site_id", siteId}, {"name", "열시"}}});

    const QList<SiteRoute> listed = SiteRouteService::listBySite(siteId);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].name, "열시");
    EXPECT_EQ(listed[1].name, "아침 수정");
    ASSERT_TRUE(listed[1].updatedAt.has_value());
    EXPECT_EQ(listed[1].updatedAt->toMSecsSinceEpoch(), nineOClock.toMSecsSinceEpoch());
}

TEST_F(SiteRouteServiceTest, ListsNullUpdatesLastAndOnlyTheSite)
{
    SiteSaveArgs other;
    other.name = "현장 B";
    const QString otherSite = test::saveSite(other).id;
    // The null is written out on purpose: a row that merely omits updated_at gets a time, as the
    // directly inserted drawing in the test above shows by being listed first.
    test::insertRows("site_routes",
                     QJsonArray{QJsonObject{{"site_id", siteId}, {"name", "never"}, {"updated_at", QJsonValue()}}});
    SiteRouteService::create(draft("new"));
    // The same administrator creates this drawing, so its absence from the list is due to the site
    // asked for and not to who made it.
    SiteRoute elsewhere = draft("B");
    elsewhere.siteId = otherSite;
    SiteRouteService::create(elsewhere);

    const QList<SiteRoute> listed = SiteRouteService::listBySite(siteId);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].name, "new");
    EXPECT_EQ(listed[1].name, "never");
    EXPECT_FALSE(listed[1].updatedAt.has_value());
    EXPECT_TRUE(listed[1].createdAt.has_value());
}

// The id belonged to a real row until the removal, so it is well formed and simply matches
// nothing. A caller learns of this through the exception and does not take the edit for saved.
TEST_F(SiteRouteServiceTest, AnUpdateThatReachesNoRowFails)
{
    const SiteRoute route = SiteRouteService::create(draft("x"));
    SiteRouteService::remove(route.id);
    EXPECT_THROW(SiteRouteService::update(route.id, {{"name", "y"}}), std::runtime_error);
}

// The icon added first is listed second, because the palette is ordered by name and 가 sorts before
// 콘. An icon may have an empty storage path, and removing it goes by id.
TEST_F(SiteRouteServiceTest, IconPaletteIsPerSiteAndByName)
{
    SiteRouteIconService::add(siteId, "콘.png", "https://x/icon/2.png", "icon/s/2.png");
    const SiteRouteIcon first = SiteRouteIconService::add(siteId, "가드.png", "https://x/icon/1.png", "");
    EXPECT_EQ(first.name, "가드.png");
    EXPECT_EQ(first.url, "https://x/icon/1.png");
    QList<SiteRouteIcon> icons = SiteRouteIconService::listBySite(siteId);
    ASSERT_EQ(icons.size(), 2);
    EXPECT_EQ(icons[0].name, "가드.png");
    SiteRouteIconService::remove(first.id);
    icons = SiteRouteIconService::listBySite(siteId);
    ASSERT_EQ(icons.size(), 1);
    EXPECT_EQ(icons[0].name, "콘.png");
}

// A site manager reaches the drawings, icons and images of the own site only.
TEST_F(SiteRouteServiceTest, ASiteManagerStaysOnTheOwnSite)
{
    SiteSaveArgs other;
    other.name = "현장 B";
    const QString otherSite = test::saveSite(other).id;
    SiteRoute theirs = draft("B 경로");
    theirs.siteId = otherSite;
    // Drawing and icon of the other site are created while the administrator is signed in, so the
    // empty lists below mean hidden rows and not absent ones.
    SiteRouteService::create(theirs);
    SiteRouteIconService::add(otherSite, "b.png", "https://x/b.png", "");

    backend.createUser("mgr@a", "소장", "site_manager", siteId);
    backend.signIn("mgr@a");
    // Reading a foreign site gives an empty list without an error, whereas uploading or creating
    // there throws.
    EXPECT_TRUE(SiteRouteService::listBySite(otherSite).isEmpty());
    EXPECT_TRUE(SiteRouteIconService::listBySite(otherSite).isEmpty());
    EXPECT_THROW(SiteRouteService::uploadImage(otherSite, "base", "x.png", test::imageBytes(QSize(2, 2))),
                 std::exception)
        << "the key's second segment is the site";
    // The administrator stored this very drawing a moment ago, so the account is what makes the
    // call fail now.
    EXPECT_THROW(SiteRouteService::create(theirs), std::exception);
    // The same calls succeed on the own site, which rules out that managers are refused uploads
    // and drawings altogether.
    EXPECT_NO_THROW(SiteRouteService::uploadImage(siteId, "base", "x.png", test::imageBytes(QSize(2, 2))));
    EXPECT_NO_THROW(SiteRouteService::create(draft("A 경로")));
}
