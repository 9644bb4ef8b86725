#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <sqlite3.h>

namespace veltaro::test {

// Another process (a second program, veltaro-admin) in the middle of a write to the
// embedded project's database file.
class LockedDatabase {
public:
    explicit LockedDatabase(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db_);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE; DELETE FROM home_memos;", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~LockedDatabase() { release(); }
    LockedDatabase(const LockedDatabase&) = delete;
    LockedDatabase& operator=(const LockedDatabase&) = delete;
    void release()
    {
        if (!db_)
            return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace veltaro::test
