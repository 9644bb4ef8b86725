/*
 * Runs the site service against an embedded backend: saving, renaming, soft deletion, scope by
 * account and QR tokens. Administrators get their scope from the selection, managers from their
 * profile, and both build on a list of sites that the service keeps between calls. Saving a site
 * or signing in as someone else makes that list be read again, which one test checks by counting
 * requests. The administrator created in SetUp is signed in again wherever a manager's site has to
 * be deleted.
 */
#include "models/sites/site.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/sites/site_names.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_scope.h"
#include "services/sites/site_service.h"
#include "support/embedded_backend.h"
#include "support/request_waves.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace veltaro;

namespace {
// Saves a site with just a name, so the remaining columns get the defaults of an insert.
Site addSite(const QString& name)
{
    SiteSaveArgs args;
    args.name = name;
    return SiteService::save(args);
}

// The clock is not pinned here, so tests that depend on the order of creation have to set the
// timestamps themselves.
class SiteServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SiteScope::resetForTesting();
        backend.signInAsNewUser("admin@hq", "관리자", "admin");
    }
    void TearDown() override { SiteScope::resetForTesting(); }

    test::EmbeddedBackend backend;
};
} // namespace

TEST_F(SiteServiceTest, SaveInsertsAndReadsTheRowBack)
{
    // The counter is not reset between tests, so the rise is measured from its value now.
    const int before = SiteService::revision().value();
    SiteSaveArgs args;
    args.name = "현장 A";
    args.address = std::optional<QString>("서울");
    args.constructionStart = std::optional<QDate>(QDate(2026, 3, 1));
    const Site site = SiteService::save(args);
    EXPECT_FALSE(site.id.isEmpty());
    EXPECT_EQ(site.name, QStringLiteral("현장 A"));
    EXPECT_TRUE(site.isActive);
    EXPECT_EQ(site.constructionStart, QDate(2026, 3, 1));
    EXPECT_EQ(SiteService::revision().value(), before + 1);
}

// The first save uses values that differ from the defaults, such as an inactive site. A rename
// that wrote defaults for the columns not passed would make the site active again and be noticed.
TEST_F(SiteServiceTest, RenameKeepsTheColumnsThatWereNotPassed)
{
    SiteSaveArgs full;
    full.name = "원래 이름";
    full.address = std::optional<QString>("부산");
    full.isActive = std::optional<bool>(false);
    full.constructionEnd = std::optional<QDate>(QDate(2027, 1, 31));
    full.dailyWorkHours = std::optional<double>(9.5);
    const Site created = SiteService::save(full);

    SiteSaveArgs rename;
    rename.id = created.id;
    rename.name = "새 이름";
    const Site renamed = SiteService::save(rename);
    EXPECT_EQ(renamed.name, QStringLiteral("새 이름"));
    EXPECT_EQ(renamed.address, std::optional<QString>("부산"));
    EXPECT_FALSE(renamed.isActive);
    EXPECT_EQ(renamed.constructionEnd, QDate(2027, 1, 31));
    EXPECT_EQ(renamed.dailyWorkHours, std::optional<double>(9.5));

    SiteSaveArgs clear;
    clear.id = created.id;
    clear.name = "새 이름";
    // An empty optional is a passed null and clears the address, whereas leaving the field alone,
    // as in the rename above, keeps it.
    clear.address = std::optional<QString>();
    EXPECT_FALSE(SiteService::save(clear).address);
}

// Deletion hides the row from the lists and leaves it in place, so records that refer to the site
// can still show its name.
TEST_F(SiteServiceTest, SoftDeleteHidesTheSiteButGetByIdStillFindsIt)
{
    const Site site = addSite("지울 현장");
    SiteService::softDelete(site.id);
    EXPECT_TRUE(SiteService::getAllUnfiltered().isEmpty());
    ASSERT_TRUE(SiteService::getById(site.id));
    EXPECT_EQ(SiteService::getById(site.id)->name, QStringLiteral("지울 현장"));
}

TEST_F(SiteServiceTest, ANameByIdFindsADeletedSiteWhileTheLiveNamesLeaveItOut)
{
    const Site kept = addSite("남은 현장");
    const Site gone = addSite("지울 현장");
    SiteService::softDelete(gone.id);
    EXPECT_EQ(siteNameById(gone.id), QStringLiteral("지울 현장"));
    // An id without a row gives an empty name and no exception, so callers can use the result as
    // it is.
    EXPECT_EQ(siteNameById("00000000-0000-4000-8000-000000000000"), QString());
    EXPECT_EQ(liveSiteNames(), (QHash<QString, QString>{{kept.id, QStringLiteral("남은 현장")}}));
}

// The exception carries a fixed message. The revision stays put because nothing changed, which
// spares listeners a needless reload.
TEST_F(SiteServiceTest, SoftDeleteOfNoRowFailsWithoutRaisingTheRevision)
{
    const int before = SiteService::revision().value();
    try {
        SiteService::softDelete("00000000-0000-4000-8000-000000000000");
        // Reached only if softDelete returned without an exception.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), siteNoRowChangedMessage);
    }
    EXPECT_EQ(SiteService::revision().value(), before);
}

TEST_F(SiteServiceTest, AdministratorScopeFollowsSelectionAndFallsBackToNewest)
{
    const Site older = addSite("먼저");
    const Site newer = addSite("나중");
    // Two inserts can share a timestamp; make the order certain.
    test::updateRows("sites", "id", older.id, QJsonObject{{"created_at", "2020-01-01T00:00:00+00:00"}});
    // The changed date is seen because the saves made the service drop its list and no list was
    // read since. With 2020 as the creation year of the other site, this one is surely the newest.
    EXPECT_EQ(SiteService::getScoped().value(0).id, newer.id);

    SiteScope::set(older.id);
    EXPECT_EQ(SiteService::getScoped().value(0).id, older.id);
    EXPECT_EQ(scopedSiteIds(), QStringList{older.id});

    // The selected site leaves the list, so the scope moves to the remaining one. After the second
    // deletion it is empty, which is not an error.
    SiteService::softDelete(older.id);
    EXPECT_EQ(SiteService::getScoped().value(0).id, newer.id);
    SiteService::softDelete(newer.id);
    EXPECT_TRUE(SiteService::getScoped().isEmpty());
    EXPECT_TRUE(scopedSiteIds().isEmpty());
}

// A manager sees one site although two exist, and the scope comes from the profile.
TEST_F(SiteServiceTest, SiteManagerScopeIsTheProfilesSite)
{
    const Site mine = addSite("내 현장");
    addSite("남의 현장");
    backend.signInAsNewUser("m@site", "현장관리자", "site_manager", mine.id);
    EXPECT_EQ(SiteService::getAll().size(), 1);
    EXPECT_EQ(SiteService::getScoped().value(0).id, mine.id);
    EXPECT_EQ(scopedSiteIds(), QStringList{mine.id});

    // The administrator performs the deletion and the manager then signs in again. The site is
    // gone from the scope, but its id still comes from the profile.
    backend.signIn("admin@hq");
    SiteService::softDelete(mine.id);
    backend.signIn("m@site");
    EXPECT_TRUE(SiteService::getScoped().isEmpty());
    EXPECT_EQ(scopedSiteIds(), QStringList{mine.id});
}

// Every page asks for its site; only the selector and the site list read the sites anew.
TEST_F(SiteServiceTest, PagesShareTheSitesLastReadUntilASiteIsSavedOrAnotherAccountAsks)
{
    const Site first = addSite("첫 현장");
    // Fills the shared list, so the zero requests counted below prove that the scope calls used
    // it.
    SiteService::getAllUnfiltered();
    backend.waves().reset();
    EXPECT_EQ(SiteService::getScoped().value(0).id, first.id);
    EXPECT_EQ(scopedSiteIds(), QStringList{first.id});
    EXPECT_EQ(backend.waves().requests(), 0);

    const Site second = addSite("둘째 현장");
    backend.waves().reset();
    EXPECT_EQ(SiteService::getAll().size(), 2);
    EXPECT_EQ(SiteService::knownUnfiltered().size(), 2);
    // After the save, getAll reads the sites once and knownUnfiltered takes that result, so both
    // together cost one request.
    EXPECT_EQ(backend.waves().requests(), 1);

    backend.signInAsNewUser("m@site", "현장관리자", "site_manager", first.id);
    // The administrator's list held two sites. Getting one shows that the manager was not given
    // the list read for another account.
    EXPECT_EQ(SiteService::getAll().size(), 1);
    EXPECT_EQ(SiteService::getScoped().value(0).id, first.id);
}

// There is no fallback to the newest site as there is for an administrator, so a manager without a
// site sees nothing even though a site exists.
TEST_F(SiteServiceTest, SiteManagerWithoutSiteSeesNothing)
{
    addSite("현장");
    backend.signInAsNewUser("m@site", "현장관리자", "site_manager");
    EXPECT_TRUE(SiteService::getScoped().isEmpty());
    EXPECT_TRUE(scopedSiteIds().isEmpty());
}

TEST_F(SiteServiceTest, QrTokenIsMadeOnceAndRotationOfNoSiteFails)
{
    const Site site = addSite("QR 현장");
    // Blanks the token past the service, so the first ensureQrToken has to make one. An empty text
    // counts as no token.
    test::updateRows("sites", "id", site.id, QJsonObject{{"qr_token", ""}});
    const QString token = SiteService::ensureQrToken(site.id);
    EXPECT_EQ(token.size(), 32);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(token).hasMatch());
    // A second call returns the stored token, so codes already printed for the site keep their
    // value.
    EXPECT_EQ(SiteService::ensureQrToken(site.id), token);
    EXPECT_EQ(SiteService::getQrToken(site.id), token);
    // Rotation of an id without a row throws, so a caller is not handed a token that was stored
    // nowhere.
    EXPECT_THROW(SiteService::rotateQrToken("00000000-0000-4000-8000-000000000000"), std::runtime_error);
}
