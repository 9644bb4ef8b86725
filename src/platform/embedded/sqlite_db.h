#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace veltaro::embedded {

// A failure of SQLite itself; extendedCode tells constraint kinds apart.
class SqliteError : public std::runtime_error {
public:
    SqliteError(const std::string& message, int extendedCode) : std::runtime_error(message), extendedCode_(extendedCode)
    {
    }
    int extendedCode() const { return extendedCode_; }
    // Another connection holds the lock (SQLITE_BUSY, SQLITE_LOCKED): worth a retry.
    bool isBusy() const;
    // The disk, or the database's size limit, is full (SQLITE_FULL).
    bool isFull() const;

private:
    int extendedCode_;
};

class SqliteDb;

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const QByteArray& sql);
    // A statement leased from the connection's cache goes back to it when destroyed.
    SqliteStatement(SqliteDb& owner, sqlite3_stmt* stmt, const QByteArray& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds 1-based; an invalid QVariant binds NULL. Bools bind as 0/1.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);
    bool step(); // true while a row is available
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray bytes(int column) const;
    void appendText(int column, QByteArray& out) const;
    bool isNumber(int column) const; // stored as INTEGER or REAL
    // The column as UTF-8 text; null for a NULL value.
    const char* rawText(int column, qsizetype& size) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    SqliteDb* owner_ = nullptr;
    QByteArray sql_;
};

// One connection; callers serialise access (the project holds one mutex for its writer and
// leases each reader to one request at a time).
class SqliteDb {
public:
    enum class Access { readWrite, readOnly };
    explicit SqliteDb(const QString& path, Access access = Access::readWrite);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    void exec(const QByteArray& sql);
    std::unique_ptr<SqliteStatement> prepare(const QByteArray& sql);
    qint64 changes() const;
    sqlite3* handle() const { return db_; }

    // How long a statement waits for another connection's lock before failing busy.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return busyTimeoutMs_; }

private:
    friend class SqliteStatement;
    void giveBack(const QByteArray& sql, sqlite3_stmt* stmt);

    // Requests repeat the same few statements; preparing them again costs more than the
    // count or lookup they run. Leased statements leave the cache, so one in use is never shared.
    static constexpr int kCachedStatements = 64;
    sqlite3* db_ = nullptr;
    int busyTimeoutMs_ = 0;
    QHash<QByteArray, sqlite3_stmt*> cached_;
};

// Rolls back unless committed.
class SqliteTransaction {
public:
    enum class Kind { write, read };
    // A write takes the write lock at once; a read only sees one state of the database.
    explicit SqliteTransaction(SqliteDb& db, Kind kind = Kind::write);
    ~SqliteTransaction();
    void commit();

private:
    SqliteDb& db_;
    bool done_ = false;
};

} // namespace veltaro::embedded
