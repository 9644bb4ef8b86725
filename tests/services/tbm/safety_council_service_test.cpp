/*
 * Runs SafetyCouncilService against the embedded backend and checks what can be read back
 * afterwards: order and filtering of the list, replacing of child rows, soft deletion, refused
 * writes and access from another site. The tests write as the fixture's administrator; the last
 * one signs in a manager of another site after the data is in place. Most results are read through
 * the service again, not taken from the value a write returned.
 */
#include "services/tbm/safety_council_service.h"

#include "safety_council_fixture.h"

#include <QJsonArray>

using namespace veltaro;

namespace {

struct SafetyCouncilServiceTest : test::SafetyCouncilFixture {};

QStringList namesOf(const QList<SafetyCouncilAttendee>& rows)
{
    QStringList names;
    // A name that is null shows as "-", so it cannot be mistaken for an empty one.
    for (const SafetyCouncilAttendee& a : rows)
        names << a.name.value_or("-");
    return names;
}

} // namespace

TEST_F(SafetyCouncilServiceTest, ListsLiveMinutesOfTheSiteNewestFirstAndUndatedLast)
{
    const test::SiteRef other = test::saveSite(QStringLiteral("다른 현장"));
    // The minutes are created out of date order, with the undated ones in the middle, so neither
    // creation order nor its reverse gives the expected list.
    addLog(QDate(2025, 3, 4), "제 3 차");
    addLog(std::nullopt, "미정");
    addLog(QDate(2025, 5, 2), "제 5 차");
    addLog(QDate(2025, 4, 1), "다른 현장", other.id);
    const SafetyCouncilLog gone = addLog(QDate(2025, 6, 1), "삭제");
    SafetyCouncilService::softDeleteLog(gone.id);

    QStringList rounds;
    for (const SafetyCouncilLog& log : SafetyCouncilService::listLogs(site.id))
        rounds << log.round.value_or("");
    EXPECT_EQ(rounds, (QStringList{"제 5 차", "제 3 차", "미정"}));
    // Without a site the list spans both sites: the three above and the one of the other site. The
    // deleted minutes stay out here too.
    EXPECT_EQ(SafetyCouncilService::listLogs().size(), 4);
}

TEST_F(SafetyCouncilServiceTest, CreatedMinutesReadBackWithTheirStatutoryEntries)
{
    SafetyCouncilLog log;
    log.siteId = site.id;
    log.siteName = site.name;
    log.meetDate = QDate(2025, 3, 4);
    log.place = "현장 회의실";
    // Only one statutory entry is given, yet five come back below: the first as written and the
    // rest blank.
    log.statutory = {{"07:30 시작", "비고1"}};
    const SafetyCouncilLog created = SafetyCouncilService::createLog(log);

    EXPECT_FALSE(created.id.isEmpty());
    const SafetyCouncilLog read = SafetyCouncilService::listLogs(site.id).first();
    EXPECT_EQ(read.place, "현장 회의실");
    EXPECT_EQ(read.meetDate, QDate(2025, 3, 4));
    // Stops the test before the indexed reads below if the list is shorter.
    ASSERT_EQ(read.statutory.size(), 5);
    EXPECT_EQ(read.statutory[0], (CouncilStatutory{"07:30 시작", "비고1"}));
    EXPECT_EQ(read.statutory[1], CouncilStatutory{});

    SafetyCouncilLog changed = read;
    changed.round = "제 2 차";
    SafetyCouncilService::updateLog(read.id, changed.toUpdate());
    EXPECT_EQ(SafetyCouncilService::listLogs(site.id).first().round, "제 2 차");
}

TEST_F(SafetyCouncilServiceTest, ReplaceNumbersRowsUnderTheGivenLogWhateverTheyCarry)
{
    const SafetyCouncilLog log = addLog(QDate(2025, 3, 4));
    QList<SafetyCouncilExtraRow> rows{extra("교육"), extra("점검"), extra("보호구")};
    // Blank log ids and equal sort orders show that the service takes neither from the rows: it
    // uses the id it is given and each row's position, here 0, 1 and 2.
    for (SafetyCouncilExtraRow& row : rows) {
        row.logId = "";
        row.sortOrder = 0;
    }
    SafetyCouncilService::replaceExtraRows(log.id, rows);

    const QList<SafetyCouncilExtraRow> stored = SafetyCouncilService::listExtraRows(log.id);
    ASSERT_EQ(stored.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i].sortOrder, i);
        EXPECT_EQ(stored[i].logId, log.id);
    }
    EXPECT_EQ(stored[2].item, "보호구");

    SafetyCouncilService::replaceAttendees(log.id, {attendee("철근", "김철수"), {}});
    const QList<SafetyCouncilAttendee> attendees = SafetyCouncilService::listAttendees(log.id);
    ASSERT_EQ(attendees.size(), 2);
    // Fields that were not set come back as null, not as empty strings, and the blank attendee
    // still counts as a row.
    EXPECT_EQ(attendees[1].signature, std::nullopt);
    EXPECT_EQ(attendees[1].name, std::nullopt);

    // Replacing with an empty list clears the attendees.
    SafetyCouncilService::replaceAttendees(log.id, {});
    EXPECT_TRUE(SafetyCouncilService::listAttendees(log.id).isEmpty());
}

TEST_F(SafetyCouncilServiceTest, AFailedInsertKeepsTheStoredRows)
{
    const SafetyCouncilLog log = addLog(QDate(2025, 3, 4));
    SafetyCouncilService::replaceAttendees(log.id, {attendee("철근", "김철수"), attendee("전기", "이영희")});
    SafetyCouncilService::replaceExtraRows(log.id, {extra("교육")});

    // Only the inserts into the two child tables are refused; deletes would still go through. If a
    // replace removed the old rows before its insert had succeeded, they would be lost and the
    // checks below would fail.
    backend.refuseWhen([](const HttpRequest& r) {
        return test::isTableRequest(r, SafetyCouncilAttendee::table, "POST")
               || test::isTableRequest(r, SafetyCouncilExtraRow::table, "POST");
    });
    EXPECT_ANY_THROW(SafetyCouncilService::replaceAttendees(log.id, {attendee("설비", "박민수")}));
    EXPECT_ANY_THROW(SafetyCouncilService::replaceExtraRows(log.id, {extra("점검")}));
    backend.refuseWhen({});

    // Both earlier attendees are still there in their order, and the new one is not among them.
    EXPECT_EQ(namesOf(SafetyCouncilService::listAttendees(log.id)), (QStringList{"김철수", "이영희"}));
    EXPECT_EQ(SafetyCouncilService::listExtraRows(log.id).size(), 1);
}

TEST_F(SafetyCouncilServiceTest, SoftDeleteHidesTheMinutesAndKeepsTheirChildren)
{
    const SafetyCouncilLog log = addLog(QDate(2025, 3, 4));
    SafetyCouncilService::replaceAttendees(log.id, {attendee("철근", "김철수")});
    SafetyCouncilService::softDeleteLog(log.id);

    EXPECT_TRUE(SafetyCouncilService::listLogs(site.id).isEmpty());
    // The attendees stay readable by log id although their minutes are no longer listed.
    EXPECT_EQ(SafetyCouncilService::listAttendees(log.id).size(), 1);
    // A write that reaches no row is a failure, not a success.
    EXPECT_ANY_THROW(SafetyCouncilService::updateLog("00000000-0000-0000-0000-000000000000", {{"round", "x"}}));
}

TEST_F(SafetyCouncilServiceTest, AManagerOfAnotherSiteNeitherReadsNorWritesTheMinutes)
{
    const SafetyCouncilLog log = addLog(QDate(2025, 3, 4));
    SafetyCouncilService::replaceAttendees(log.id, {attendee("철근", "김철수", "c2lnbg==")});
    const test::SiteRef other = test::saveSite(QStringLiteral("다른 현장"));
    // From here on requests run as a manager assigned to the other site only. The minutes were
    // stored before, while the administrator was signed in.
    backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("타현장"), "site_manager", other.id);

    // Reading what belongs to another site gives empty lists without an error, whereas the writes
    // below throw.
    EXPECT_TRUE(SafetyCouncilService::listLogs().isEmpty());
    EXPECT_TRUE(SafetyCouncilService::listAttendees(log.id).isEmpty());
    EXPECT_ANY_THROW(SafetyCouncilService::updateLog(log.id, {{"round", "x"}}));
    EXPECT_ANY_THROW(SafetyCouncilService::replaceAttendees(log.id, {attendee("전기", "이영희")}));
}
