/*
 * Wraps one SQLite connection, its prepared statements and its transactions, turning error codes
 * into SqliteError. SqliteDb::prepare() leases a statement from a cache keyed by SQL text, and the
 * statement's destructor hands it back through giveBack(), so the next prepare() of that text
 * skips parsing. A leased statement points back at its SqliteDb and must be destroyed before it.
 * The usual round is to bind, step until false, then reset before binding again.
 */
#include "platform/embedded/sqlite_db.h"

#include <sqlite3.h>

namespace veltaro::embedded {

namespace {

[[noreturn]] void fail(sqlite3* db, const char* what)
{
    throw SqliteError(std::string(what) + ": " + sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const QByteArray& sql) : db_(db)
{
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

SqliteStatement::SqliteStatement(SqliteDb& owner, sqlite3_stmt* stmt, const QByteArray& sql)
    : db_(owner.handle()), stmt_(stmt), owner_(&owner), sql_(sql)
{
}

SqliteStatement::~SqliteStatement()
{
    if (owner_)
        owner_->giveBack(sql_, stmt_);
    else
        sqlite3_finalize(stmt_);
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: rc = sqlite3_bind_null(stmt_, index); break;
    case QMetaType::Bool: rc = sqlite3_bind_int(stmt_, index, value.toBool() ? 1 : 0); break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: rc = sqlite3_bind_int64(stmt_, index, value.toLongLong()); break;
    case QMetaType::Double: rc = sqlite3_bind_double(stmt_, index, value.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    // The remaining types travel as text. A null QString still has a string type, so it binds an
    // empty text, not NULL.
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        rc = sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
    if (rc != SQLITE_OK)
        fail(db_, "bind");
}

void SqliteStatement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(db_, "step");
}

void SqliteStatement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(stmt_); }
bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
qint64 SqliteStatement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }
double SqliteStatement::real(int column) const { return sqlite3_column_double(stmt_, column); }

QString SqliteStatement::text(int column) const
{
    // The text call comes first: it may convert the value to UTF-8, and only then does the byte
    // count describe that text.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

QByteArray SqliteStatement::bytes(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QByteArray(data, sqlite3_column_bytes(stmt_, column));
}

void SqliteStatement::appendText(int column, QByteArray& out) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    out.append(data, sqlite3_column_bytes(stmt_, column));
}

bool SqliteStatement::isNumber(int column) const
{
    const int type = sqlite3_column_type(stmt_, column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// The pointer belongs to SQLite and holds until the statement is stepped, reset or destroyed, or
// the same column is converted to another type; copy the text to keep it longer.
const char* SqliteStatement::rawText(int column, qsizetype& size) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    size = sqlite3_column_bytes(stmt_, column);
    return data;
}

SqliteDb::SqliteDb(const QString& path, Access access)
{
    const int flags = (access == Access::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                      | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite hands back a handle even when opening fails, unless memory ran out. It is closed
        // here because the destructor does not run for a constructor that throws.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw SqliteError("open " + path.toStdString() + ": " + message, SQLITE_CANTOPEN);
    }
    sqlite3_extended_result_codes(db_, 1);
    setBusyTimeout(5000);
}

void SqliteDb::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs_ = milliseconds;
    sqlite3_busy_timeout(db_, milliseconds);
}

bool SqliteError::isBusy() const
{
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff = 5, SQLITE_BUSY.
    const int primary = extendedCode_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool SqliteError::isFull() const { return (extendedCode_ & 0xff) == SQLITE_FULL; }

SqliteDb::~SqliteDb()
{
    // sqlite3_close refuses a connection that still has statements, so the cached ones go first.
    for (sqlite3_stmt* stmt : std::as_const(cached_))
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void SqliteDb::exec(const QByteArray& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "exec failed";
        sqlite3_free(error);
        throw SqliteError(message, sqlite3_extended_errcode(db_));
    }
}

std::unique_ptr<SqliteStatement> SqliteDb::prepare(const QByteArray& sql)
{
    if (sqlite3_stmt* stmt = cached_.take(sql))
        return std::make_unique<SqliteStatement>(*this, stmt, sql);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        fail(db_, "prepare");
    return std::make_unique<SqliteStatement>(*this, stmt, sql);
}

void SqliteDb::giveBack(const QByteArray& sql, sqlite3_stmt* stmt)
{
    // The reset ends a read left half way, which would otherwise hold its lock while cached.
    // Clearing the bindings makes the next user start from NULLs instead of old values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // When one text was leased twice, the first statement back is kept and the second finalized. A
    // full cache keeps its 64 entries and drops the newcomer.
    if (cached_.contains(sql) || cached_.size() >= kCachedStatements) {
        sqlite3_finalize(stmt);
        return;
    }
    cached_.insert(sql, stmt);
}

qint64 SqliteDb::changes() const { return sqlite3_changes64(db_); }

SqliteTransaction::SqliteTransaction(SqliteDb& db, Kind kind) : db_(db)
{
    db_.exec(kind == Kind::read ? "BEGIN" : "BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    if (!done_) {
        // A destructor must not throw, and ROLLBACK fails when SQLite has already ended the
        // transaction itself, as it can on a full disk.
        try {
            db_.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void SqliteTransaction::commit()
{
    db_.exec("COMMIT");
    // Set only after COMMIT succeeds: a commit that fails busy leaves the transaction open, and
    // the destructor then rolls it back.
    done_ = true;
}

} // namespace veltaro::embedded
