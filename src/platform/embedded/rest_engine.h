#pragma once

#include "platform/embedded/access_policy.h"
#include "platform/embedded/rest_error.h"
#include "platform/embedded/rest_query.h"
#include "platform/embedded/schema.h"
#include "platform/embedded/sqlite_db.h"
#include "platform/embedded/write_bounds.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QVariantList>

#include <functional>

namespace veltaro {
struct HttpRequest;
struct HttpResponse;
} // namespace veltaro

namespace veltaro::embedded {

// Answers /rest/v1/<table> requests (and /rest/v1/rpc/<function>) from a schema and a SQLite database. Every value
// travels as a bound parameter; every identifier is checked against the schema first.
// Every request reaches only the rows its caller's access rules allow, as the hosted
// project's row-level policies do. The caller holds the database lock, or answers only
// reads on a connection of its own. A write beyond `bounds` is refused whole (400 54000).
class RestEngine {
public:
    RestEngine(const Schema& schema, const AccessPolicy& policy, SqliteDb& db, WriteBounds bounds = {})
        : schema_(schema), policy_(policy), db_(db), bounds_(bounds)
    {
    }

    // Called inside each write's transaction just before it commits (tests hold a write open).
    void setBeforeCommit(std::function<void()> hook) { beforeCommit_ = std::move(hook); }

    // Throws RestError for anything the dialect answers with an error body.
    HttpResponse handle(const HttpRequest& request, const QString& tableName, const QByteArray& rawQuery,
                        const AccessContext& who);

    // Inserts one row the way a POST would and answers it as JSON: an account function's
    // profile, past the row rules (the function decided who may) but through every check a
    // written row passes.
    QJsonObject insertRow(const QString& tableName, const QJsonObject& row);

private:
    struct Prefer {
        bool representation = false;
        bool countExact = false;
        bool mergeDuplicates = false;
        bool ignoreDuplicates = false;
        bool missingDefault = false;
    };
    static Prefer parsePrefer(const QByteArray& header);

    const Table& tableOrThrow(const QString& name) const;
    QByteArray readCondition(const Table& table, const QByteArray& alias, const AccessContext& who,
                             QVariantList& params) const;
    const Column& columnOrThrow(const Table& table, const QString& name) const;

    // How one value of a top-level row is written out.
    struct OutputColumn {
        enum class Kind { Text, Number, Boolean, Json };
        QByteArray prefix; // "{" or "," then the quoted key and ":"
        Kind kind = Kind::Text;
    };
    // State of building one SELECT: aliases, bound values in SQL order, embed options used,
    // and the layout of the top-level values.
    struct SelectBuild {
        const AccessContext* who = nullptr;
        QList<OutputColumn> layout;
        const QMap<QString, EmbedQuery>* embedded = nullptr;
        int aliasCounter = 0;
        QVariantList params;
        QSet<QString> usedPaths;
        int entries = 0; // output columns and embedded keys, stars expanded
    };
    QByteArray objectExpr(const Table& table, const QString& alias, const QList<SelectItem>& items, const QString& path,
                          SelectBuild& build) const;
    QByteArray columnExpr(const Column& column, const QString& alias) const;
    // A column as the caller reads it: null in the rows a column rule keeps it from.
    QByteArray shownColumn(const Table& table, const QByteArray& expr, const QString& column, const QString& alias,
                           SelectBuild& build) const;
    // Filters and orders by a column a column rule hides from some readers are the
    // administrator's (on the hosted project the column cannot be selected at all).
    void checkColumnsUsable(const Table& table, const FilterNode& where, const QList<OrderTerm>& order,
                            const AccessContext& who) const;
    QByteArray embedExpr(const Table& parent, const QString& parentAlias, const SelectItem& item, const QString& path,
                         SelectBuild& build) const;
    QByteArray selectExpr(const Table& table, const RestQuery& query, SelectBuild& build) const;
    QByteArray whereExpr(const Table& table, const QString& alias, const FilterNode& node, QVariantList& params) const;
    QByteArray conditionExpr(const Table& table, const QString& alias, const FilterNode& node,
                             QVariantList& params) const;
    QByteArray orderExpr(const Table& table, const QString& alias, const QList<OrderTerm>& order) const;

    // The rows as one JSON array, and how many there are.
    struct RowSet {
        QByteArray json;
        int count = 0;
    };
    RowSet collect(SqliteStatement& statement, const QList<OutputColumn>& layout) const;
    static void addOutput(SelectBuild& build, const QString& key, OutputColumn::Kind kind);
    static void countEntries(SelectBuild& build, qsizetype entries);
    // One request's table, query, preferences and caller.
    struct Call {
        const Table& table;
        const RestQuery& query;
        const Prefer& prefer;
        const AccessContext& who;
    };

    QByteArray filterClause(const Call& call, QVariantList& params) const;
    RowSet selectRows(const Call& call) const;
    RowSet rowsByRowid(const Call& call, const QList<qint64>& rowids) const;
    QList<qint64> matchingRowids(const Call& call, AccessOp op) const;
    qint64 count(const Call& call) const;
    // Whether a row among rowids is one that `op`'s condition does not allow, as stored or
    // with `changes` applied.
    bool anyBreaks(const Call& call, AccessOp op, const QList<qint64>& rowids,
                   const QList<QPair<QString, QVariant>>& changes = {}) const;
    bool allows(const Call& call, AccessOp op, const QHash<QString, QVariant>& row) const;
    // Written rows whose site links (Schema::siteLinks) name a row of another site, or none
    // (unless the link may): refused for everybody, the administrator too. An update is
    // checked when it changes the link or what decides the row's site (`changed`: its
    // columns; none for an insert).
    void checkSiteLinks(const Call& call, const QList<qint64>& rowids, const QStringList& changed = {}) const;
    // Written rows whose bounded jsonb columns (Schema::jsonLimits) are too large: refused;
    // of an update, only the columns it sets (`changed`).
    void checkJsonLimits(const Call& call, const QList<qint64>& rowids, const QStringList& changed = {}) const;
    // Written rows with a text or jsonb string longer than its column's bound
    // (Schema::textBound), in the columns `changed` (every column when empty): refused.
    void checkTextLimits(const Call& call, const QList<qint64>& rowids, const QStringList& changed = {}) const;
    // The one check every written row passes, whatever call wrote it; refused with the
    // hosted project's codes (23503, 23514).
    void checkWrittenRows(const Call& call, const QList<qint64>& rowids, const QStringList& changed = {}) const;
    void checkChangesAllowed(const Call& call, const QList<QPair<QString, QVariant>>& changes,
                             const QList<qint64>& rowids) const;
    QStringList columnsChanged(const Call& call, const QList<qint64>& rowids,
                               const QList<QPair<QString, QVariant>>& changes) const;

    HttpResponse read(const HttpRequest& request, const Call& call);
    HttpResponse insert(const HttpRequest& request, const Call& call);
    HttpResponse update(const HttpRequest& request, const Call& call);
    HttpResponse remove(const HttpRequest& request, const Call& call);
    // POST rpc/<name>: the database functions the hosted project's migrations declare.
    HttpResponse callFunction(const HttpRequest& request, const QString& name, const AccessContext& who);
    // The functions' bodies, run inside the caller's transaction; they answer JSON.
    QByteArray replaceRows(const QJsonObject& args, const AccessContext& who);
    QByteArray saveDocument(const QJsonObject& args, const AccessContext& who);
    QByteArray heatIndexDay(const QJsonObject& args, const AccessContext& who) const;
    QByteArray writeRowById(const QJsonObject& op, const AccessContext& who, bool insertWhenMissing);
    // The update of the rows `call` matches, without a transaction of its own.
    QList<qint64> updateRows(const Call& call, const QJsonObject& body);
    // The change of stored rows that every write path makes, with every guard of an update.
    void changeRows(const Call& call, const QList<qint64>& rowids, QList<QPair<QString, QVariant>> changes);
    QStringList insertedColumns(const Table& table, const QJsonArray& rows, const RestQuery& query) const;
    QByteArray insertSql(const Table& table, const RestQuery& query, const Prefer& prefer) const;
    QList<qint64> insertRows(const Call& call, const QJsonArray& rows, bool checked);
    std::optional<qint64> conflictingRowid(const Call& call, const QHash<QString, QVariant>& row) const;

    HttpResponse rowsResponse(const HttpRequest& request, int status, const RowSet& rows) const;
    HttpResponse writtenRows(const HttpRequest& request, const Call& call, int status,
                             const QList<qint64>& rowids) const;

    void commitWrite(SqliteTransaction& transaction) const;
    void checkRowsPerWrite(qsizetype rows, const QString& what) const;
    // save_document's writes and rows, replace_children's rows.
    void checkCallBounds(const QString& function, const QJsonObject& args) const;

    const Schema& schema_;
    const AccessPolicy& policy_;
    SqliteDb& db_;
    WriteBounds bounds_;
    std::function<void()> beforeCommit_;
};

// PostgREST's answer to a row its policies refuse (403 for a signed-in caller).
RestError rowSecurityError(const QString& tableName, bool usingExpression = false);

// Turns a SQLite constraint failure into the dialect's error (23505, 23503, 23502).
RestError restErrorFromSqlite(const SqliteError& error, const QString& tableName);

bool wantsSingleObject(const HttpRequest& request);
HttpResponse jsonResponse(int status, const QByteArray& body,
                          const QByteArray& contentType = "application/json; charset=utf-8");
HttpResponse restErrorResponse(const RestError& error);

} // namespace veltaro::embedded
