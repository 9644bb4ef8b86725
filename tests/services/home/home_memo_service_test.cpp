/*
 * Checks how home memos are stored and listed for the signed-in account. The caller of add names
 * no site: the memo takes it from the profile, and lists return only that site's memos. Who is
 * signed in therefore decides both what a test writes and what it can read, and tests switch
 * accounts to look from the other side. Expected lists are compared by content and in order.
 */
#include "platform/backend/backend.h"
#include "platform/backend/backend_errors.h"
#include "services/accounts/auth_service.h"
#include "services/home/home_memo_service.h"
#include "services/sites/site_scope.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

using namespace veltaro;

namespace {
QStringList contentsOf(const QList<HomeMemo>& memos)
{
    QStringList out;
    for (const HomeMemo& memo : memos)
        out.append(memo.content);
    return out;
}

// Two sites; the test signs in as the manager of site A.
class HomeMemoServiceTest : public ::testing::Test {
protected:
    // Site B's memo has to be written as B's manager, since add takes the site from the profile.
    // It stays in the store as a row that site A must not see; the last sign-in leaves A's manager
    // active.
    void SetUp() override
    {
        sample.addManager("b@site", "B 관리자", siteB);
        sample.addManager("a@site", "A 관리자", siteA);
        signInAs("b@site");
        HomeMemoService::add("daily", "B 현장 메모", QDate(2026, 3, 5));
        signInAs("a@site");
    }

    void signInAs(const char* email) { backend.signIn(email); }

    // Has to be declared before the members below, which refer to it or add their sites through
    // it.
    test::SampleSites sample{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    test::EmbeddedBackend& backend = sample.backend;
    QString siteA = sample.addSite("현장 A").id;
    QString siteB = sample.addSite("현장 B").id;
};
} // namespace

TEST_F(HomeMemoServiceTest, ListsSplitDailyAndImportantMemosOfTheProfilesSiteOnly)
{
    const QDate day(2026, 3, 5);
    HomeMemoService::add("daily", "첫 메모", day);
    const HomeMemo starred = HomeMemoService::add("daily", "별표 메모", day);
    HomeMemoService::add("daily", "다음 날", day.addDays(1));
    HomeMemoService::add("daily", "날짜 없음");
    HomeMemoService::add("important", "중요 1");
    const HomeMemo gone = HomeMemoService::add("daily", "삭제됨", day);
    // The returned memo is a copy from before this change, so the star is checked on the listed
    // memo further down.
    HomeMemoService::setFavorite(starred.id, true);
    HomeMemoService::softDelete(gone.id);

    EXPECT_EQ(contentsOf(HomeMemoService::listDailyByDate(day)), QStringList({"첫 메모", "별표 메모"}));
    // A starred daily memo appears here and in its day's list as well; it comes first because it
    // was added before the important one.
    EXPECT_EQ(contentsOf(HomeMemoService::listImportant()), QStringList({"별표 메모", "중요 1"}))
        << "important memos and starred daily memos, oldest first";
    const QList<HomeMemo> all = HomeMemoService::listAllDaily();
    EXPECT_EQ(contentsOf(all), QStringList({"다음 날", "첫 메모", "별표 메모", "날짜 없음"}))
        << "newest date first, the undated memo last, site B's memo absent";
    // Index 2 is the starred memo and index 3 the undated one, by the order expected above.
    EXPECT_TRUE(all[2].isFavorite);
    EXPECT_FALSE(all[3].memoDate.has_value());
}

TEST_F(HomeMemoServiceTest, EditsReachTheRow)
{
    const HomeMemo memo = HomeMemoService::add("important", "원래");
    HomeMemoService::updateContent(memo.id, "고친 내용");
    const QJsonObject row = test::storedRow("home_memos", memo.id);
    EXPECT_EQ(row.value("content").toString(), "고친 내용");
    // No site was passed to add, so this value can only have come from the signed-in profile.
    EXPECT_EQ(row.value("site_id").toString(), siteA);
    EXPECT_EQ(row.value("created_by").toString(), AuthService::currentUserId().value_or(QString()));
    EXPECT_TRUE(QDateTime::fromString(row.value("updated_at").toString(), Qt::ISODateWithMs).isValid());
}

TEST_F(HomeMemoServiceTest, AProfileWithoutASiteSeesNoMemosAndCannotKeepAny)
{
    backend.createUser("nosite@x", "무소속", "site_manager");
    signInAs("nosite@x");
    // A memo belongs to a site; without one there is nowhere to keep it.
    try {
        HomeMemoService::add("daily", "소속 없는 메모", QDate(2026, 3, 5));
        // Reached only if add returns; an exception of another type leaves the test and fails it
        // too.
        ADD_FAILURE() << "a memo without a site was stored";
    } catch (const PostgrestError& error) {
        // PostgreSQL's code for insufficient privilege.
        EXPECT_EQ(error.code(), "42501");
    }
    EXPECT_TRUE(HomeMemoService::listAllDaily().isEmpty()) << "not the memos of every site";
    // Site B has a memo on this very day, so a read that skipped the site filter would find it.
    EXPECT_TRUE(HomeMemoService::listDailyByDate(QDate(2026, 3, 5)).isEmpty());
    EXPECT_TRUE(HomeMemoService::listImportant().isEmpty());
}

TEST_F(HomeMemoServiceTest, TheAdministratorsMemosCarryNoSite)
{
    signInAs("admin@hq");
    const HomeMemo own = HomeMemoService::add("daily", "본사 메모", QDate(2026, 3, 5));
    const QJsonObject row = test::storedRow("home_memos", own.id);
    EXPECT_TRUE(row.value("site_id").isNull()) << "no site_id is written";
    // Same day, but a memo without a site does not count as one of site A's.
    EXPECT_TRUE(HomeMemoService::listDailyContentsForDate(siteA, QDate(2026, 3, 5)).isEmpty());
}

TEST_F(HomeMemoServiceTest, DailyContentsForTheGeneratorDropBlankAndDeletedMemos)
{
    const QDate day(2026, 3, 5);
    HomeMemoService::add("daily", "  자재 반입  ", day);
    // Blank but stored: the generator's list leaves it out, the board's list keeps it.
    HomeMemoService::add("daily", "   ", day);
    HomeMemoService::add("important", "중요", std::nullopt);
    const HomeMemo gone = HomeMemoService::add("daily", "지움", day);
    HomeMemoService::softDelete(gone.id);

    EXPECT_EQ(HomeMemoService::listDailyContentsForDate(siteA, day), QStringList({"  자재 반입  "}))
        << "untrimmed, blank and deleted memos dropped, other sites and categories ignored";
    EXPECT_TRUE(HomeMemoService::listDailyContentsForDate(siteB, day).isEmpty())
        << "site B's memos are not site A's to read";
    signInAs("b@site");
    // The same call as above now finds the memo, so the empty answer came from who was asking and
    // not from a lack of rows.
    EXPECT_EQ(HomeMemoService::listDailyContentsForDate(siteB, day), QStringList({"B 현장 메모"}));
    signInAs("a@site");
    // The unpadded text is not the point here: the padded memo and the blank one remain, and the
    // deleted one is gone.
    EXPECT_EQ(HomeMemoService::listDailyByDate(day).size(), 2) << "the blank memo is still listed on the board";
}

TEST_F(HomeMemoServiceTest, ListsGiveEmptyListsWhenTheBackendFails)
{
    // Stored first so that an empty daily list afterwards points to the failure and not to an
    // empty table.
    HomeMemoService::add("daily", "메모", QDate(2026, 3, 5));
    Backend::initialize(nullptr);
    EXPECT_TRUE(HomeMemoService::listAllDaily().isEmpty());
    EXPECT_TRUE(HomeMemoService::listImportant().isEmpty());
    // Reading hides a failure behind an empty list, but writing has to report it, or the caller
    // would believe the memo was kept.
    EXPECT_THROW(HomeMemoService::add("daily", "x"), std::exception);
}
