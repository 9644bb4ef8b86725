/*
 * Runs SqliteDb against a database file in a temporary folder to pin down what happens when the
 * same SQL text is prepared again. Tests start from a table t holding 1, 2 and 3. The scalar
 * helper prepares, binds, steps once and gives its statement back on return, so two calls with
 * equal text exercise reuse.
 */
#include "platform/embedded/sqlite_db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using veltaro::embedded::SqliteDb;

namespace {

class SqliteDbTest : public ::testing::Test {
protected:
    // Declared before db: the folder must exist when the file is opened and outlive the
    // connection, as members are destroyed in reverse order.
    QTemporaryDir dir;
    SqliteDb db{dir.filePath("t.db")};

    void SetUp() override { db.exec("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1), (2), (3)"); }

    qint64 scalar(const QByteArray& sql, const QVariantList& params = {})
    {
        auto statement = db.prepare(sql);
        statement->bindAll(params);
        EXPECT_TRUE(statement->step());
        return statement->int64(0);
    }
};

TEST_F(SqliteDbTest, ReusedStatementsStartFreshWithoutOldBindings)
{
    EXPECT_EQ(scalar("SELECT count(*) FROM t WHERE a >= ?", {2}), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM t WHERE a >= ?", {3}), 1);
    // A statement given back mid-result must not keep the first row for the next caller.
    {
        auto partial = db.prepare("SELECT a FROM t ORDER BY a");
        ASSERT_TRUE(partial->step());
    }
    auto again = db.prepare("SELECT a FROM t ORDER BY a");
    ASSERT_TRUE(again->step());
    EXPECT_EQ(again->int64(0), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM t WHERE a IS ?"), 0); // unbound is NULL
}

TEST_F(SqliteDbTest, TheSameStatementCanBeOpenTwiceAtOnce)
{
    auto outer = db.prepare("SELECT a FROM t ORDER BY a");
    ASSERT_TRUE(outer->step());
    auto inner = db.prepare("SELECT a FROM t ORDER BY a");
    ASSERT_TRUE(inner->step());
    // The inner statement moves on to 2 while the outer one must still stand on 1.
    ASSERT_TRUE(inner->step());
    EXPECT_EQ(inner->int64(0), 2);
    EXPECT_EQ(outer->int64(0), 1);
}

TEST_F(SqliteDbTest, CachedStatementsFollowSchemaChanges)
{
    EXPECT_EQ(scalar("SELECT count(*) FROM t"), 3);
    db.exec("DROP TABLE t; CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (9, 'x')");
    EXPECT_EQ(scalar("SELECT count(*) FROM t"), 1);
}

} // namespace
