/*
 * Checks the roster service against a fake transport: a test queues a canned reply, calls the
 * service, then inspects both the answer and the last request sent. Replies must be queued before
 * the call that consumes them.
 */
#include "services/sites/tbm_worker_service.h"

#include "support/fake_backend.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

using test::ScopedFakeBackend;

TEST(TbmWorkerServiceTest, RosterSortsUntypedFirstThenByTypeAndName)
{
    ScopedFakeBackend backend;
    backend.transport->reply(200, QStringLiteral(R"([
        {"id":"1","work_type":"형틀","name":"나"},{"id":"2","work_type":"철근","name":"다"},
        {"id":"3","name":"하"},{"id":"4","work_type":"","name":"가"},{"id":"5","work_type":"형틀","name":"가"}])")
                                      .toUtf8());
    QStringList order;
    for (const TbmWorker& w : TbmWorkerService::list(QStringLiteral("s1")))
        order << w.id.value_or(QString());
    // A missing work type and an empty one form a single leading group, sorted by name: 가 (4),
    // then 하 (3). 철근 (2) comes before 형틀, whose workers again sort by name: 가 (5), 나 (1).
    EXPECT_EQ(order, (QStringList{"4", "3", "2", "5", "1"}));
    const HttpRequest r = backend.transport->last();
    EXPECT_EQ(ScopedFakeBackend::query(r, "site_id"), "eq.s1");
    EXPECT_EQ(ScopedFakeBackend::query(r, "deleted_at"), "is.null");
}

TEST(TbmWorkerServiceTest, AddAnswersTheInsertedRow)
{
    ScopedFakeBackend backend;
    backend.transport->reply(200, R"({"id":"t9","site_id":"s1","work_type":"","name":"홍"})");
    TbmWorker fresh;
    fresh.siteId = QStringLiteral("s1");
    fresh.workType = QString();
    fresh.name = QStringLiteral("홍");
    const TbmWorker added = TbmWorkerService::add(fresh);
    EXPECT_EQ(added.id, QStringLiteral("t9"));
    // An unset signature is left out of the insert body; setSignature later sends that one column
    // alone.
    EXPECT_FALSE(ScopedFakeBackend::body(backend.transport->last()).contains("signature"));

    TbmWorkerService::setSignature(QStringLiteral("t9"), QStringLiteral("AAAA"));
    EXPECT_EQ(ScopedFakeBackend::body(backend.transport->last()), (QJsonObject{{"signature", "AAAA"}}));
}

} // namespace
} // namespace veltaro
