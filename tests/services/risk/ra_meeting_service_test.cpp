/*
 * Exercises the meeting service against an embedded backend: creating, listing, updating, copying
 * and soft-deleting meetings, and replacing the rows and attendees that belong to them. Meetings
 * are made through the service for one of two sample sites and read back through its list calls,
 * or from the stored row where the lists hide it. Small helpers flatten the results to strings, so
 * one comparison covers both content and order. Tests that install a refusal hook, sign in another
 * user or pin the clock change what the calls after them do, so the order of steps inside those
 * tests matters.
 */
#include <gtest/gtest.h>

#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/risk/ra_meeting_service.h"
#include "support/pinned_clock.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <QJsonArray>

namespace veltaro {
namespace {

// Declaration order matters here: backend refers into sample, and both sites are created through
// sample, so sample has to be constructed first.
struct RaMeetingServiceTest : ::testing::Test {
    test::SampleSites sample;
    test::EmbeddedBackend& backend = sample.backend;
    test::SiteRef siteA = sample.addSite(QStringLiteral("가 현장"));
    test::SiteRef siteB = sample.addSite(QStringLiteral("나 현장"));

    // Leaving the date out creates an undated meeting, which the ordering test relies on.
    QString meeting(const test::SiteRef& site, std::optional<QDate> date = std::nullopt)
    {
        return RaMeetingService::createLog({.siteId = site.id, .siteName = site.name, .meetDate = date}).id;
    }

    // Keeps the order of the list, so comparing with a QStringList checks the sorting as well as
    // the membership.
    static QStringList ids(const QList<RaMeetingLog>& logs)
    {
        QStringList out;
        for (const RaMeetingLog& log : logs)
            out << log.id;
        return out;
    }

    // Reads the attendees back from the service and gives "name@sortOrder" for each, for example
    // "가@0". A null name shows as "-", so it stays distinct from an empty one.
    static QStringList names(const QString& meetingId)
    {
        QStringList out;
        for (const RaMeetingAttendee& a : RaMeetingService::listAttendees(meetingId))
            out << a.name.value_or("-") + "@" + QString::number(a.sortOrder);
        return out;
    }

    // Every attendee built here has the same signature, so a test can tell a signature that was
    // kept from one that was dropped.
    static RaMeetingAttendee attendee(const QString& name, int sortOrder = 0)
    {
        return {.name = name, .signature = "c2ln", .sortOrder = sortOrder};
    }
};

TEST_F(RaMeetingServiceTest, ListsLiveMeetingsOfTheSiteNewestFirstWithUndatedLast)
{
    const QString undated = meeting(siteA);
    const QString older = meeting(siteA, QDate(2025, 3, 1));
    const QString newer = meeting(siteA, QDate(2025, 5, 1));
    // Has the latest date of all, so it would head both lists if deleted meetings were not
    // filtered out.
    const QString deleted = meeting(siteA, QDate(2025, 6, 1));
    const QString other = meeting(siteB, QDate(2025, 4, 1));
    ASSERT_TRUE(RaMeetingService::softDeleteLog(deleted));

    EXPECT_EQ(ids(RaMeetingService::listLogs(siteA.id)), (QStringList{newer, older, undated}));
    // The meeting of site B was created last but lands second, because 1 April lies between 1 May
    // and 1 March. The order therefore comes from the meeting date and not from the order of
    // creation.
    EXPECT_EQ(ids(RaMeetingService::listLogs()), (QStringList{newer, other, older, undated}))
        << "without a site: every site's live meetings";
}

TEST_F(RaMeetingServiceTest, CreateStoresTheRecordUnderANewIdAndUpdateChangesItsColumns)
{
    // The empty id is replaced by a new one, and the site name that was left out comes back as
    // null instead of being looked up from the site id.
    const RaMeetingLog stored = RaMeetingService::createLog({.id = "",
                                                             .siteId = siteA.id,
                                                             .meetDate = QDate(2025, 3, 7),
                                                             .place = QStringLiteral("안전관리사무실"),
                                                             .meetTime = "08:00~08:30"});
    EXPECT_FALSE(stored.id.isEmpty());
    EXPECT_EQ(stored.siteId, siteA.id);
    EXPECT_FALSE(stored.siteName);
    EXPECT_EQ(stored.meetDate, QDate(2025, 3, 7));
    EXPECT_EQ(stored.place, QStringLiteral("안전관리사무실"));

    const int before = RaMeetingService::revision().value();
    // Changes are keyed by column name, with the date as ISO text. Columns that are not named keep
    // their value, which the unchanged meeting time shows below.
    RaMeetingService::updateLog(stored.id, {{"work_type", QStringLiteral("철골")}, {"meet_date", "2025-03-08"}});
    EXPECT_GT(RaMeetingService::revision().value(), before);
    const RaMeetingLog updated = RaMeetingService::listLogs(siteA.id).value(0);
    EXPECT_EQ(updated.workType, QStringLiteral("철골"));
    EXPECT_EQ(updated.meetDate, QDate(2025, 3, 8));
    EXPECT_EQ(updated.meetTime, "08:00~08:30");

    ASSERT_TRUE(RaMeetingService::softDeleteLog(stored.id));
    try {
        // No meeting has this id, so the update matches nothing. The service has to turn that into
        // an exception, otherwise a lost edit would look like a saved one.
        RaMeetingService::updateLog("00000000-0000-4000-8000-000000000000", {{"writer", "x"}});
        ADD_FAILURE() << "an update that reached no row must fail";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), noRowChangedMessage);
    }
}

TEST_F(RaMeetingServiceTest, ReplacesNumberChildrenInListOrderWhateverTheirOwnOrder)
{
    const QString id = meeting(siteA);
    // The given orders 5, 5 and 1 contain a duplicate and would put the last attendee first. The
    // positions in the list, 0, 1 and 2, are stored instead.
    RaMeetingService::replaceAttendees(id, {attendee("가", 5), attendee("나", 5), attendee("다", 1)});
    EXPECT_EQ(names(id), (QStringList{"가@0", "나@1", "다@2"}));
    const QList<RaMeetingAttendee> stored = RaMeetingService::listAttendees(id);
    EXPECT_EQ(stored[0].meetingId, id);
    EXPECT_EQ(stored[0].signature, "c2ln");

    // One attendee with neither name nor signature replaces the three before it, so a size of 1
    // shows that the old ones were removed and not added to.
    RaMeetingService::replaceAttendees(id, {{.workType = QStringLiteral("전기")}});
    const RaMeetingAttendee unsigned_ = RaMeetingService::listAttendees(id).value(0);
    EXPECT_EQ(RaMeetingService::listAttendees(id).size(), 1);
    EXPECT_FALSE(unsigned_.signature) << "a missing signature is stored as null";
    EXPECT_FALSE(unsigned_.name);

    // Neither row sets an order; the second still comes back with 1, its position in the list.
    RaMeetingService::replaceRows(id, {{.division = "1", .hazard = QStringLiteral("추락")},
                                       {.hazard = QStringLiteral("낙하"), .owner = QStringLiteral("김")}});
    const QList<RaMeetingRow> rows = RaMeetingService::listRows(id);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].hazard, QStringLiteral("낙하"));
    EXPECT_EQ(rows[1].owner, QStringLiteral("김"));
    EXPECT_EQ(rows[1].sortOrder, 1);
    RaMeetingService::replaceRows(id, {});
    EXPECT_TRUE(RaMeetingService::listRows(id).isEmpty());
}

TEST_F(RaMeetingServiceTest, AFailedInsertKeepsTheStoredAttendeesAndTheirSignatures)
{
    const QString id = meeting(siteA);
    RaMeetingService::replaceAttendees(id, {attendee("가"), attendee("나")});

    // Refuses just the inserts into the attendee table, so other requests of the replacement still
    // get through. The old attendees have to survive even then.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "ra_meeting_attendees", "POST"); });
    EXPECT_ANY_THROW(RaMeetingService::replaceAttendees(id, {attendee("다")}));
    // An empty function lifts the refusal.
    backend.refuseWhen({});
    EXPECT_EQ(names(id), (QStringList{"가@0", "나@1"}));
    EXPECT_EQ(RaMeetingService::listAttendees(id).value(0).signature, "c2ln");

    RaMeetingService::replaceRows(id, {{.hazard = QStringLiteral("추락")}});
    RaMeetingService::replaceRows(id, {});
    EXPECT_TRUE(RaMeetingService::listRows(id).isEmpty()) << "an empty list clears the rows";
}

TEST_F(RaMeetingServiceTest, SoftDeleteReportsWhetherARowChangedAndKeepsTheChildren)
{
    const QString id = meeting(siteA, QDate(2025, 3, 7));
    RaMeetingService::replaceRows(id, {{.hazard = QStringLiteral("추락")}});
    EXPECT_TRUE(RaMeetingService::softDeleteLog(id));
    // A delete that matches no row returns false, whereas updateLog throws in the same situation.
    EXPECT_FALSE(RaMeetingService::softDeleteLog("00000000-0000-4000-8000-000000000000"));
    EXPECT_TRUE(RaMeetingService::listLogs(siteA.id).isEmpty());
    // The children stay readable by meeting id although their meeting has left the list.
    EXPECT_EQ(RaMeetingService::listRows(id).size(), 1);
    // The list no longer shows the meeting, so its deletion time is read straight from the stored
    // row.
    const QJsonObject row = test::rowWhere("ra_meeting_logs", "id", id, "deleted_at");
    EXPECT_FALSE(row.value("deleted_at").toString().isEmpty());
}

TEST_F(RaMeetingServiceTest, AManagerReachesOnlyTheOwnSitesMeetingsAndTheirChildren)
{
    const QString own = meeting(siteA, QDate(2025, 3, 7));
    const QString foreign = meeting(siteB, QDate(2025, 3, 7));
    // Stored before the manager signs in, because that user is refused this very write at the end
    // of the test.
    RaMeetingService::replaceAttendees(foreign, {attendee("남")});
    // From here on each call runs as the manager of site A.
    backend.signInAsNewUser("a@veltaro.test", QStringLiteral("가 소장"), "site_manager", siteA.id);

    // No site is passed, so the restriction to one meeting comes from the signed-in user and not
    // from a filter argument.
    EXPECT_EQ(ids(RaMeetingService::listLogs()), QStringList{own});
    EXPECT_TRUE(RaMeetingService::listAttendees(foreign).isEmpty()) << "signatures of another site stay hidden";
    // The two writes fail differently: the delete reports that no row changed, while the
    // replacement throws.
    EXPECT_FALSE(RaMeetingService::softDeleteLog(foreign));
    EXPECT_ANY_THROW(RaMeetingService::replaceAttendees(foreign, {attendee("침입")}));
}

TEST_F(RaMeetingServiceTest, ACopyIsDatedTodayWithTheRowsAndAttendeesButNoSignatures)
{
    // The pinned day lies in another year than the source meeting, so a date copied by mistake
    // would show.
    test::pinClock(QDateTime(QDate(2026, 1, 12), QTime(9, 30)));
    const RaMeetingLog source = RaMeetingService::createLog({.siteId = siteA.id,
                                                             .siteName = siteA.name,
                                                             .meetDate = QDate(2025, 12, 3),
                                                             .workType = QStringLiteral("철근"),
                                                             .place = QStringLiteral("현장 사무실"),
                                                             .meetTime = QStringLiteral("08:00~08:30"),
                                                             .content = QStringLiteral("내용")});
    RaMeetingService::replaceRows(source.id, {{.division = "1", .hazard = QStringLiteral("추락")},
                                              {.division = "2", .measure = QStringLiteral("안전대")}});
    RaMeetingService::replaceAttendees(source.id, {attendee("갑"), attendee("을")});

    const RaMeetingLog copy = RaMeetingService::copyLog(RaMeetingService::listLogs(siteA.id).first());
    // Unpinned before the checks, because a failing ASSERT_EQ returns from the test at once and
    // would skip an unpin placed after it.
    test::unpinClock();

    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.meetDate, QDate(2026, 1, 12));
    EXPECT_EQ(copy.siteId, siteA.id);
    EXPECT_EQ(copy.workType, source.workType);
    EXPECT_EQ(copy.place, source.place);
    EXPECT_EQ(copy.meetTime, source.meetTime);
    EXPECT_EQ(copy.content, source.content);
    const QList<RaMeetingRow> rows = RaMeetingService::listRows(copy.id);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].hazard, QStringLiteral("추락"));
    EXPECT_EQ(rows[1].measure, QStringLiteral("안전대"));
    EXPECT_EQ(names(copy.id), QStringList({"갑@0", "을@1"}));
    for (const RaMeetingAttendee& a : RaMeetingService::listAttendees(copy.id))
        EXPECT_FALSE(a.signature) << "signatures stay with the meeting they were drawn for";
    // Copying must leave the source as it was, with its signature still in place.
    EXPECT_EQ(RaMeetingService::listAttendees(source.id).first().signature, QStringLiteral("c2ln"));
}

} // namespace
} // namespace veltaro
