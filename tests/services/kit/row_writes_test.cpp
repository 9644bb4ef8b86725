#include <gtest/gtest.h>

#include "platform/embedded/embedded_project.h"
#include "platform/http/http_types.h"
#include "services/kit/row_writes.h"
#include "support/embedded_backend.h"
#include "support/stored_rows.h"

#include <QDir>
#include <QJsonArray>
#include <QStringList>

#include <sqlite3.h>

namespace veltaro {
namespace {

// Child rows on the embedded project: photo_sheet_items hangs off (owner_type, owner_id)
// and numbers its rows with sort_order, like the children of every document.
struct ReplaceChildren : ::testing::Test {
    test::EmbeddedBackend backend;
    const ChildRows photos{.table = "photo_sheet_items", .parent = {{"owner_type", "tbm"}, {"owner_id", "log-1"}}};

    ReplaceChildren() { backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin"); }

    static QJsonArray captions(const QStringList& texts)
    {
        QJsonArray rows;
        for (const QString& text : texts)
            rows.append(QJsonObject{{"caption", text}});
        return rows;
    }

    // The stored children as "caption@sort_order", in their order.
    static QStringList stored(const ChildRows& of)
    {
        QStringList out;
        for (const QJsonValue& row :
             test::orderedRows(of.table, {"sort_order", "caption"}, of.parent, "caption, sort_order"))
            out << row["caption"].toString() + "@" + QString::number(row["sort_order"].toInt());
        return out;
    }
};

TEST_F(ReplaceChildren, IsOneRequestAndARefusedOrUnansweredOneKeepsTheOldRows)
{
    replaceChildren(photos, captions({"가", "나", "다"}));
    const QStringList before = stored(photos);
    ASSERT_EQ(before, (QStringList{"가@0", "나@1", "다@2"}));

    const qsizetype sent = backend.requests().size();
    replaceChildren(photos, captions({"가", "나", "다"}));
    EXPECT_EQ(backend.requests().size() - sent, 1) << "nothing to interrupt between two requests";

    // Refused by the server, or the network lost on the way: nothing of the call stays.
    backend.refuseWhen([](const HttpRequest& r) { return r.url.path().startsWith("/rest/v1/rpc/"); });
    EXPECT_ANY_THROW(replaceChildren(photos, captions({"라", "마"})));
    EXPECT_EQ(stored(photos), before) << "a failed save never leaves the parent without children";
    backend.refuseWhen({});

    const QJsonArray written = replaceChildren(photos, captions({"라", "마"}));
    EXPECT_EQ(stored(photos), (QStringList{"라@0", "마@1"}));
    ASSERT_EQ(written.size(), 2);
    EXPECT_FALSE(written.first()["id"].toString().isEmpty()) << "the stored rows come back with their ids";

    // Its answer lost and the call sent again by the network: the list once, not twice.
    backend.intercept([this](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (!r.url.path().startsWith("/rest/v1/rpc/"))
            return std::nullopt;
        EXPECT_EQ(r.repeat, RepeatPolicy::Idempotent) << "marked safe to send again";
        backend.project().send(r);
        return backend.project().send(r);
    });
    replaceChildren(photos, captions({"바", "사"}));
    backend.intercept({});
    EXPECT_EQ(stored(photos), (QStringList{"바@0", "사@1"}));
}

// The server dies between the insert and the delete of one replace: the transaction is rolled
// back whole. A trigger that aborts every delete stands for the kill at that moment, the
// refused insert for one before it.
TEST_F(ReplaceChildren, AFailureInsideTheReplaceLeavesTheOldRowsNeverBoth)
{
    replaceChildren(photos, captions({"가", "나"}));
    sqlite3* other = nullptr;
    ASSERT_EQ(
        sqlite3_open(QDir(backend.dataDir()).filePath(EmbeddedProject::kDatabaseFile).toUtf8().constData(), &other),
        SQLITE_OK);
    const char* failures[] = {
        "CREATE TRIGGER killed BEFORE DELETE ON photo_sheet_items BEGIN SELECT RAISE(ABORT, 'killed'); END",
        "CREATE TRIGGER killed BEFORE INSERT ON photo_sheet_items WHEN NEW.caption = '마' "
        "BEGIN SELECT RAISE(ABORT, 'killed'); END",
    };
    for (const char* failure : failures) {
        ASSERT_EQ(sqlite3_exec(other, failure, nullptr, nullptr, nullptr), SQLITE_OK) << failure;
        EXPECT_ANY_THROW(replaceChildren(photos, captions({"다", "라", "마"}))) << failure;
        EXPECT_EQ(stored(photos), (QStringList{"가@0", "나@1"})) << failure;
        ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER killed", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(other);

    // Rows an older version left behind (old and new of an interrupted save) go with the next replace.
    test::insertRows(photos.table,
                     QJsonArray{QJsonObject{{"owner_type", "tbm"}, {"owner_id", "log-1"}, {"caption", "남은 것"}}});
    replaceChildren(photos, captions({"라"}));
    EXPECT_EQ(stored(photos), QStringList{"라@0"});
}

// The call runs as the caller: rows the caller may not write are neither added nor removed.
TEST_F(ReplaceChildren, ChecksTheCallersRules)
{
    replaceChildren(photos, captions({"가"}));
    backend.signInAsNewUser("worker@veltaro.test", QStringLiteral("근로자"), "worker");
    EXPECT_ANY_THROW(replaceChildren(photos, captions({"나"})));
    backend.signIn("admin@veltaro.test");
    EXPECT_EQ(stored(photos), QStringList{"가@0"});
}

TEST_F(ReplaceChildren, TouchesOnlyItsOwnParentAndTakesTheParentFromTheCall)
{
    const ChildRows otherLog{.table = photos.table, .parent = {{"owner_type", "tbm"}, {"owner_id", "log-2"}}};
    const ChildRows sameIdOtherType{.table = photos.table,
                                    .parent = {{"owner_type", "meeting"}, {"owner_id", "log-1"}}};
    replaceChildren(otherLog, captions({"남는 것"}));
    replaceChildren(sameIdOtherType, captions({"이것도"}));

    // Rows copied from another parent keep neither its id nor its parent columns.
    QJsonArray copied = captions({"가"});
    copied[0] = QJsonObject{{"id", "00000000-0000-4000-8000-000000000001"}, {"owner_id", "log-2"}, {"caption", "가"}};
    replaceChildren(photos, copied);
    EXPECT_EQ(stored(photos), QStringList{"가@0"});

    replaceChildren(photos, QJsonArray());
    EXPECT_TRUE(stored(photos).isEmpty()) << "an empty list clears the children";
    EXPECT_EQ(stored(otherLog), QStringList{"남는 것@0"});
    EXPECT_EQ(stored(sameIdOtherType), QStringList{"이것도@0"});
}

TEST_F(ReplaceChildren, ManyOldRowsAndUnnumberedTables)
{
    QStringList many;
    for (int i = 0; i < 230; ++i)
        many << QString::number(i);
    replaceChildren(photos, captions(many));
    ASSERT_EQ(stored(photos).size(), 230);
    replaceChildren(photos, captions({"하나"}));
    EXPECT_EQ(stored(photos), QStringList{"하나@0"});

    ChildRows unnumbered = photos;
    unnumbered.numbered = false;
    QJsonArray rows{QJsonObject{{"caption", "뒤"}, {"sort_order", 7}},
                    QJsonObject{{"caption", "앞"}, {"sort_order", 3}}};
    replaceChildren(unnumbered, rows);
    EXPECT_EQ(stored(photos), (QStringList{"앞@3", "뒤@7"})) << "the rows' own order columns are kept";
}

struct RowWritesEmbedded : ::testing::Test {
    test::EmbeddedBackend backend;
    RowWritesEmbedded() { backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin"); }
};

TEST_F(RowWritesEmbedded, AWriteThatReachesNoRowFails)
{
    const QString id = test::insertRow("photo_sheets", {{"title", "t"}});
    RowWrites::update("photo_sheets", id, {{"title", "바뀜"}});
    RowWrites::softDelete("photo_sheets", id);
    const QJsonObject row = test::storedRow("photo_sheets", id);
    EXPECT_EQ(row["title"].toString(), QStringLiteral("바뀜"));
    EXPECT_FALSE(row["deleted_at"].toString().isEmpty());

    const QString missing = "00000000-0000-4000-8000-0000000000ff";
    for (const auto& write : {std::function<void()>([&] {
                                  RowWrites::update("photo_sheets", missing, {{"title", "x"}});
                              }),
                              std::function<void()>([&] { RowWrites::softDelete("photo_sheets", missing); })}) {
        try {
            write();
            ADD_FAILURE() << "a write of a missing row passed";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), noRowChangedMessage);
        }
    }
}

} // namespace
} // namespace veltaro
