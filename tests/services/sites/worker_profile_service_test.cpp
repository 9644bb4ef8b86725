/*
 * Checks the requests that the worker profile service sends, using a fake transport and a pinned
 * clock. Each call is followed by a look at the last recorded request: its method, its filters and
 * the exact columns in its body, because a column too many would overwrite data and a missing
 * filter would widen the selection. Replies are queued only where a test needs particular data
 * back. Deletion times and upload keys contain the current time, which is why the clock is fixed.
 */
#include "services/sites/worker_profile_service.h"

#include "support/fake_backend.h"
#include "support/pinned_clock.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace veltaro {
namespace {

using test::ScopedFakeBackend;

QByteArray rows(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

class WorkerProfileServiceTest : public ::testing::Test {
protected:
    // The clock is shared by the process, so TearDown must release it or later tests would run at
    // 09:30 on 5 March 2025.
    void SetUp() override { test::pinClock(QDateTime(QDate(2025, 3, 5), QTime(9, 30))); }
    void TearDown() override { test::unpinClock(); }
    ScopedFakeBackend backend;
};

TEST_F(WorkerProfileServiceTest, ListFiltersBySitesNewestFirst)
{
    // Checked before any other call, while the request log is still empty, so that a single stray
    // request would be noticed.
    EXPECT_TRUE(WorkerProfileService::list(QStringList{}).isEmpty());
    EXPECT_TRUE(backend.transport->requests().isEmpty()) << "an empty site list asks nothing";

    backend.transport->reply(200, rows({QJsonObject{{"id", "w1"}, {"worker_name", "김"}}}));
    const QList<WorkerProfile> listed = WorkerProfileService::list(QStringList{"s1", "s2"});
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().workerName, QStringLiteral("김"));
    const HttpRequest r = backend.transport->last();
    EXPECT_EQ(ScopedFakeBackend::query(r, "site_id"), "in.(s1,s2)");
    EXPECT_EQ(ScopedFakeBackend::query(r, "deleted_at"), "is.null");
    EXPECT_EQ(ScopedFakeBackend::query(r, "order"), "submit_date.desc.nullslast,created_at.desc.nullslast");

    // nullopt and an empty list are opposites: the first drops the site filter, the second returns
    // nothing without a request.
    WorkerProfileService::list(std::nullopt);
    EXPECT_FALSE(QUrlQuery(backend.transport->last().url).hasQueryItem("site_id")) << "no list means all sites";
}

TEST_F(WorkerProfileServiceTest, CandidatesAreWaitingOrThisLogsOwn)
{
    // The comma and the parenthesis in this id have meaning inside an or filter. Unquoted, they
    // would split the condition in two and end the group early; the plain id further down needs no
    // quotes.
    WorkerProfileService::candidatesForLog(QStringLiteral("s1"), QStringLiteral("log,1)"));
    const HttpRequest r = backend.transport->last();
    EXPECT_EQ(ScopedFakeBackend::query(r, "or"), "(education_log_id.is.null,education_log_id.eq.\"log,1)\")")
        << "the id is quoted and cannot close the filter";
    EXPECT_EQ(ScopedFakeBackend::query(r, "site_id"), "eq.s1");
    EXPECT_EQ(ScopedFakeBackend::query(r, "deleted_at"), "is.null");

    WorkerProfileService::candidatesForLog(std::nullopt, QStringLiteral("log-1"));
    EXPECT_EQ(ScopedFakeBackend::query(backend.transport->last(), "or"),
              "(education_log_id.is.null,education_log_id.eq.log-1)");
    // Without a site the query has no site filter at all, rather than one that matches null.
    EXPECT_FALSE(QUrlQuery(backend.transport->last().url).hasQueryItem("site_id"));
}

TEST_F(WorkerProfileServiceTest, UpdateKeepsTheEducationLogAssignment)
{
    WorkerProfile edited;
    edited.id = QStringLiteral("w1");
    edited.workerName = QStringLiteral("김철수");
    WorkerProfileService::update(QStringLiteral("w1"), edited);
    const HttpRequest r = backend.transport->last();
    EXPECT_EQ(r.method, "PATCH");
    EXPECT_EQ(ScopedFakeBackend::query(r, "id"), "eq.w1");
    const QJsonObject body = ScopedFakeBackend::body(r);
    EXPECT_FALSE(body.contains("education_log_id"));
    // The 28 columns do not include the log id. This count has to change whenever a column is
    // added to or removed from the written profile.
    EXPECT_EQ(body.size(), 28);
    EXPECT_TRUE(body.value("trade").isNull()) << "every other column is written, nulls clear";
}

TEST_F(WorkerProfileServiceTest, AssignmentWritesOnlyTheirColumns)
{
    // The key is filled by position: site, date, education category, special work number, document
    // number, company.
    WorkerSetKey key{QStringLiteral("s2"),  std::nullopt, QStringLiteral("hire"), std::nullopt, 2,
                     QStringLiteral("가나")};
    WorkerProfileService::moveToLog(QStringLiteral("w1"), QStringLiteral("log-9"), key);
    QJsonObject body = ScopedFakeBackend::body(backend.transport->last());
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. The move writes
    // the log id and the six key values and leaves the worker's personal columns out.
    EXPECT_EQ(body.keys(), (QStringList{"company_name", "doc_no", "edu_category", "education_log_id", "site_id",
                                        "special_work_no", "submit_date"}));
    EXPECT_TRUE(body.value("submit_date").isNull()) << "a log without a date";
    EXPECT_EQ(body.value("education_log_id").toString(), "log-9");

    WorkerProfileService::assign(QStringLiteral("w1"));
    body = ScopedFakeBackend::body(backend.transport->last());
    // The column must be sent as an explicit null; an empty body would leave the worker in the
    // log.
    EXPECT_EQ(body, (QJsonObject{{"education_log_id", QJsonValue()}}));

    WorkerProfileService::softDelete(QStringLiteral("w1"));
    body = ScopedFakeBackend::body(backend.transport->last());
    // The pinned moment, written with milliseconds and without a zone offset.
    EXPECT_EQ(body.value("deleted_at").toString(), "2025-03-05T09:30:00.000");
}

TEST_F(WorkerProfileServiceTest, CloneInsertsAWaitingCopyAndAnswersItsId)
{
    WorkerProfile source;
    source.id = QStringLiteral("w1");
    source.siteId = QStringLiteral("s1");
    source.educationLogId = QStringLiteral("log-1");
    backend.transport->reply(200, R"({"id":"w2"})");
    // The source belongs to log-1, but the copy has to be sent with a null log id and the new
    // date, while the site is taken over from the source.
    const QString id = WorkerProfileService::clone(source, QStringLiteral("다라"), 1, QStringLiteral("hire"),
                                                   std::nullopt, std::nullopt, QDate(2025, 4, 1));
    EXPECT_EQ(id, "w2");
    const HttpRequest r = backend.transport->last();
    EXPECT_EQ(r.method, "POST");
    const QJsonObject body = ScopedFakeBackend::body(r);
    EXPECT_TRUE(body.value("education_log_id").isNull());
    EXPECT_EQ(body.value("site_id").toString(), "s1");
    EXPECT_EQ(body.value("submit_date").toString(), "2025-04-01");
    // Only the copy loses its log; the caller's object stays as it was.
    EXPECT_EQ(source.educationLogId, QStringLiteral("log-1"));

    // A successful status is not enough: with an empty array there is no id to hand back, so
    // create throws.
    backend.transport->reply(200, "[]");
    EXPECT_ANY_THROW(WorkerProfileService::create(source)) << "an insert that returns no row fails";
}

TEST_F(WorkerProfileServiceTest, UploadKeys)
{
    // The extension is what follows the last dot, reduced to ASCII letters and digits with its
    // case kept: b-c becomes bc, and tar.gz gives gz. If nothing remains, as with 한글 or a trailing
    // dot, the key gets no dot either.
    const std::pair<const char*, const char*> cases[] = {
        {"scan.JPG", "photo/42_r.JPG"}, {"a.b-c", "photo/42_r.bc"}, {"ends.", "photo/42_r"},
        {"nodot", "photo/42_r"},        {"x.한글", "photo/42_r"},   {"archive.tar.gz", "photo/42_r.gz"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(WorkerProfileService::photoObjectKey(42, "r", QString::fromUtf8(name)), QString::fromLatin1(key))
            << name;

    backend.transport->reply(200, R"({"Key":"worker-docs/sign/x.png"})");
    const QString url = WorkerProfileService::uploadSignature("png-bytes");
    // The same pinned moment in milliseconds forms the first part of the key, so it can be matched
    // exactly; the random part can be checked only by its shape.
    const qint64 ms = QDateTime(QDate(2025, 3, 5), QTime(9, 30)).toMSecsSinceEpoch();
    const HttpRequest r = backend.transport->last();
    static const QRegularExpression signKey(QStringLiteral("/worker-docs/sign/%1_[0-9a-f]{32}\\.png$").arg(ms));
    EXPECT_TRUE(signKey.match(r.url.path()).hasMatch()) << r.url.toString().toStdString();
    EXPECT_EQ(r.header("content-type"), "image/png");
    EXPECT_EQ(r.header("x-upsert"), "true");
    // The public address is built from the path that was requested, not from the Key in the reply,
    // which names x.png here. section keeps what follows the first /object, meaning the bucket and
    // the key.
    EXPECT_EQ(url,
              QStringLiteral("https://proj.example/storage/v1/object/public") + r.url.path().section("/object", 1));
}

TEST_F(WorkerProfileServiceTest, KeysOfTheSameMomentAreNotGuessable)
{
    // The bucket is public: one key must not lead to another stored at the same millisecond.
    QSet<QString> parts;
    // A set drops duplicates, so 64 entries after 64 draws means no two parts were equal.
    for (int i = 0; i < 64; ++i)
        parts.insert(WorkerProfileService::randomKeyPart());
    EXPECT_EQ(parts.size(), 64);
    for (const QString& part : parts)
        EXPECT_EQ(part.size(), 32) << part.toStdString();
}

} // namespace
} // namespace veltaro
