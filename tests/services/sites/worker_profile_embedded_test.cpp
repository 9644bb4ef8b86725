/*
 * Runs the worker profile and roster services against an embedded backend, so filters, ordering
 * and uploads are answered by real storage instead of canned replies. Setup signs in an
 * administrator and creates one site with two education logs; the profile tests then place workers
 * in a log, or leave them waiting, and check which lists they appear in. A profile's log id
 * carries that state: null means waiting, a value means attending that log.
 */
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "services/sites/site_save_args.h"
#include "services/sites/tbm_worker_service.h"
#include "services/sites/worker_profile_service.h"

#include "support/embedded_backend.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace veltaro {
namespace {

// The worker services against the embedded project, as the program runs them.
class WorkerProfileEmbeddedTest : public ::testing::Test {
protected:
    // The steps depend on each other: the sign-in comes first, the site is then created, and both
    // logs store the id of that site.
    void SetUp() override
    {
        backend.signInAsNewUser(QStringLiteral("admin@example.com"), QStringLiteral("관리자"), QStringLiteral("admin"));
        SiteSaveArgs args;
        args.name = QStringLiteral("서울 현장");
        siteId = test::SampleSites::addSite(args).id;
        // Attendees join logs of their own site.
        logA = test::insertRow(QStringLiteral("education_logs"), {{"site_id", siteId}});
        logB = test::insertRow(QStringLiteral("education_logs"), {{"site_id", siteId}});
    }

    // Creates a profile on the fixture's site and returns its id. Leaving out logId makes a
    // waiting worker; a null date makes an undated one.
    QString add(const QString& name, std::optional<QDate> date, std::optional<QString> logId = std::nullopt)
    {
        WorkerProfile p;
        p.siteId = siteId;
        p.workerName = name;
        p.submitDate = date;
        p.eduCategory = QStringLiteral("hire");
        p.educationLogId = std::move(logId);
        return WorkerProfileService::create(p);
    }

    // Reduces profiles to names in list order, so one comparison checks both membership and
    // sorting.
    static QStringList names(const QList<WorkerProfile>& profiles)
    {
        QStringList out;
        for (const WorkerProfile& p : profiles)
            out << p.workerName.value_or(QString());
        return out;
    }

    test::EmbeddedBackend backend;
    QString siteId;
    QString logA;
    QString logB;
};

TEST_F(WorkerProfileEmbeddedTest, CandidatesNeverIncludeAnotherLogsAttendees)
{
    add(QStringLiteral("대기"), QDate(2025, 3, 1));
    add(QStringLiteral("A 참석"), QDate(2025, 3, 2), logA);
    add(QStringLiteral("B 참석"), QDate(2025, 3, 3), logB);
    const QString gone = add(QStringLiteral("삭제됨"), QDate(2025, 3, 4));
    WorkerProfileService::softDelete(gone);

    // Newest first: the attendee of 2 March precedes the waiting worker of 1 March. The worker of
    // log B is excluded despite a later date, and so is the soft-deleted one, though it has no
    // log.
    EXPECT_EQ(names(WorkerProfileService::candidatesForLog(siteId, logA)), (QStringList{"A 참석", "대기"}));
    EXPECT_EQ(names(WorkerProfileService::attendeesForLog(logB)), QStringList{"B 참석"});
    // A random site id matches nothing, even though log A has an attendee: the site condition
    // applies to the log's own attendees as well as to the waiting workers.
    EXPECT_TRUE(
        WorkerProfileService::candidatesForLog(QUuid::createUuid().toString(QUuid::WithoutBraces), logA).isEmpty());

    // Read with the log in one request, the same candidates in the same order; another
    // site's waiting worker is not one of them, and a log without a site reads none this way.
    SiteSaveArgs otherArgs;
    otherArgs.name = QStringLiteral("부산 현장");
    WorkerProfile elsewhere;
    elsewhere.siteId = test::SampleSites::addSite(otherArgs).id;
    elsewhere.workerName = QStringLiteral("다른 현장");
    WorkerProfileService::create(elsewhere);
    const auto [row, candidates] = WorkerProfileService::educationLogWithCandidates(logA);
    EXPECT_EQ(row.value("id").toString(), logA);
    ASSERT_TRUE(candidates);
    EXPECT_EQ(names(*candidates), (QStringList{"A 참석", "대기"}));
    const QString siteless = test::insertRow(QStringLiteral("education_logs"), {});
    // The second member is an empty optional here, which differs from an empty list: no candidates
    // were read, as opposed to none being found.
    EXPECT_FALSE(WorkerProfileService::educationLogWithCandidates(siteless).second);
}

TEST_F(WorkerProfileEmbeddedTest, ListPutsUndatedLastAndAnEditKeepsTheLog)
{
    add(QStringLiteral("날짜 없음"), std::nullopt);
    const QString assigned = add(QStringLiteral("배정"), QDate(2025, 3, 1), logA);
    add(QStringLiteral("최근"), QDate(2025, 3, 9));
    // 9 March, then 1 March, then the worker without a date.
    EXPECT_EQ(names(WorkerProfileService::list(QStringList{siteId})), (QStringList{"최근", "배정", "날짜 없음"}));
    // An empty site list selects nothing; it does not mean all sites.
    EXPECT_TRUE(WorkerProfileService::list(QStringList{}).isEmpty());

    // The form builds its record without the assignment.
    WorkerProfile edited = WorkerProfileService::list(QStringList{siteId}).at(1);
    // Index 1 in the order checked above is the assigned worker. Clearing the log id here must not
    // reach the stored row, so update has to leave that column alone.
    edited.educationLogId.reset();
    edited.phone = QStringLiteral("010-1111-2222");
    WorkerProfileService::update(assigned, edited);
    // value(0) yields a default profile when the list is empty, so a lost assignment shows up as a
    // failed id comparison and not as an out-of-range access.
    const WorkerProfile stored = WorkerProfileService::attendeesForLog(logA).value(0);
    EXPECT_EQ(stored.id, assigned);
    EXPECT_EQ(stored.phone, QStringLiteral("010-1111-2222"));

    // Without a log argument, assign clears the assignment and the worker is waiting again.
    WorkerProfileService::assign(assigned);
    EXPECT_TRUE(WorkerProfileService::attendeesForLog(logA).isEmpty());
    // Moving to a log also copies that log's key values onto the worker. The key has no date, so
    // the worker's 1 March is erased.
    WorkerProfileService::moveToLog(
        assigned, logB, {siteId, std::nullopt, QStringLiteral("change"), std::nullopt, 2, QStringLiteral("가나")});
    const WorkerProfile moved = WorkerProfileService::attendeesForLog(logB).value(0);
    EXPECT_EQ(moved.submitDate, std::nullopt);
    EXPECT_EQ(moved.eduCategory, QStringLiteral("change"));
    EXPECT_EQ(moved.docNo, 2);

    // The copy is a new row without a log; log B therefore still has one attendee, the source.
    const QString copyId = WorkerProfileService::clone(moved, QStringLiteral("다라"), 1, QStringLiteral("hire"),
                                                       std::nullopt, std::nullopt, QDate(2025, 4, 1));
    EXPECT_NE(copyId, assigned);
    EXPECT_EQ(WorkerProfileService::attendeesForLog(logB).size(), 1) << "the source keeps its log";
}

TEST_F(WorkerProfileEmbeddedTest, UploadsAreServedAtTheirPublicUrls)
{
    const QString url = WorkerProfileService::uploadPhoto("photo-bytes", QStringLiteral("scan.JPG"));
    EXPECT_TRUE(url.contains(QStringLiteral("/worker-docs/photo/"))) << url.toStdString();
    EXPECT_TRUE(url.endsWith(QStringLiteral(".JPG")));
    // Fetched with the bare URL and no headers, as a public link would be opened.
    const HttpResponse got = HttpClient::get(QUrl(url));
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "photo-bytes");
}

TEST_F(WorkerProfileEmbeddedTest, RosterOfTheSite)
{
    // The first element names std::pair so that the list's element type can be deduced; the plain
    // braces after it convert to that type.
    for (const auto& [type, name] : {std::pair{"형틀", "나"}, {"철근", "다"}, {"", "라"}}) {
        TbmWorker w;
        w.siteId = siteId;
        w.workType = QString::fromUtf8(type);
        w.name = QString::fromUtf8(name);
        EXPECT_TRUE(TbmWorkerService::add(w).id.has_value());
    }
    QList<TbmWorker> roster = TbmWorkerService::list(siteId);
    ASSERT_EQ(roster.size(), 3);
    // The worker with the empty type leads, and 형틀 sorts after 철근, so 나 comes last.
    EXPECT_EQ(roster.first().name, QStringLiteral("라"));
    EXPECT_EQ(roster.last().name, QStringLiteral("나"));
    TbmWorkerService::setSignature(*roster.first().id, QStringLiteral("iVBOR"));
    // The roster is read again because setSignature changes the stored row, not the copy held in
    // roster.
    EXPECT_TRUE(TbmWorkerService::list(siteId).first().hasSignature());
}

} // namespace
} // namespace veltaro
