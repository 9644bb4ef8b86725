// Reads the schema the migrations build and asks SQLite how it would find a site's rows.
// A table with site_id (every list filters on it) must be searched through an index, and
// one with deleted_at must have that column in the index too, because lists keep only
// live rows. A new table fails here until its migration declares such an index.
#include "embedded_fixture.h"

#include <sqlite3.h>

#include <QDir>

namespace veltaro::test {
namespace {

class SchemaIndexes : public EmbeddedFixture {
protected:
    sqlite3* db = nullptr;

    void SetUp() override
    {
        EmbeddedFixture::SetUp();
        const QByteArray file = QDir(dir.path()).filePath(EmbeddedProject::kDatabaseFile).toUtf8();
        ASSERT_EQ(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(db); }

    QStringList column(const QByteArray& sql, int index = 0) const
    {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK) << sql.constData();
        QStringList values;
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)));
        sqlite3_finalize(statement);
        return values;
    }

    QStringList tables() const
    {
        return column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    }
    QStringList columnsOf(const QString& table) const
    {
        return column("SELECT name FROM pragma_table_info('" + table.toUtf8() + "')");
    }
    QString planOf(const QByteArray& sql) const { return column("EXPLAIN QUERY PLAN " + sql, 3).join(" | "); }
};

TEST_F(SchemaIndexes, EverySiteListIsSearchedThroughAnIndex)
{
    int checked = 0;
    for (const QString& table : tables()) {
        const QStringList columns = columnsOf(table);
        if (!columns.contains("site_id"))
            continue;
        ++checked;
        const bool live = columns.contains("deleted_at");
        const QByteArray sql =
            "SELECT * FROM \"" + table.toUtf8() + "\" WHERE site_id = ?1" + (live ? " AND deleted_at IS NULL" : "");
        const QString plan = planOf(sql);
        EXPECT_TRUE(plan.contains("USING INDEX") || plan.contains("USING COVERING INDEX"))
            << table.toStdString()
            << " has no index on site_id; add one in its migration. Plan: " << plan.toStdString();
        if (live) {
            EXPECT_TRUE(plan.contains("deleted_at"))
                << table.toStdString()
                << " lists live rows: index (site_id, deleted_at, ...). Plan: " << plan.toStdString();
        }
    }
    EXPECT_GE(checked, 10); // the schema was read at all
}

// The check above must be able to fail: a table without the index is reported.
TEST_F(SchemaIndexes, ATableWithoutTheIndexIsSeen)
{
    sqlite3* scratch = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &scratch), SQLITE_OK);
    sqlite3_exec(scratch, "CREATE TABLE t (id TEXT, site_id TEXT, deleted_at TEXT)", nullptr, nullptr, nullptr);
    std::swap(db, scratch);
    EXPECT_FALSE(planOf("SELECT * FROM t WHERE site_id = ?1 AND deleted_at IS NULL").contains("USING INDEX"));
    sqlite3_exec(db, "CREATE INDEX t_site ON t (site_id)", nullptr, nullptr, nullptr);
    const QString plan = planOf("SELECT * FROM t WHERE site_id = ?1 AND deleted_at IS NULL");
    EXPECT_TRUE(plan.contains("USING INDEX"));
    EXPECT_FALSE(plan.contains("deleted_at"));
    std::swap(db, scratch);
    sqlite3_close(scratch);
}

} // namespace
} // namespace veltaro::test
