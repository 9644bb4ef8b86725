#pragma once

#include "platform/embedded/rest_error.h"
#include "platform/embedded/rest_query.h"
#include "platform/embedded/schema.h"
#include "platform/embedded/sqlite_db.h"
#include "platform/http/http_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QVariantList>

namespace veltaro::embedded {

// Answers /rest/v1/<table> requests from a schema and a SQLite database. Every value
// travels as a bound parameter; every identifier is checked against the schema first.
// The caller holds the database lock and has checked the caller's rights.
class RestEngine {
public:
    RestEngine(const Schema& schema, SqliteDb& db) : schema_(schema), db_(db) {}

    // Throws RestError for anything the dialect answers with an error body.
    HttpResponse handle(const HttpRequest& request, const QString& tableName, const QByteArray& rawQuery);

    // Inserts one row the way a POST would and answers it as JSON (used for profiles).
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
    const Column& columnOrThrow(const Table& table, const QString& name) const;

    // How one value of a top-level row is written out.
    struct OutputColumn {
        enum class Kind { Text, Number, Boolean, Json };
        QByteArray prefix;  // "{" or "," then the quoted key and ":"
        Kind kind = Kind::Text;
    };
    // State of building one SELECT: aliases, bound values in SQL order, embed options used,
    // and the layout of the top-level values.
    struct SelectBuild {
        QList<OutputColumn> layout;
        const QMap<QString, EmbedQuery>* embedded = nullptr;
        int aliasCounter = 0;
        QVariantList params;
        QSet<QString> usedPaths;
    };
    QByteArray objectExpr(const Table& table, const QString& alias, const QList<SelectItem>& items,
                          const QString& path, SelectBuild& build) const;
    QByteArray columnExpr(const Column& column, const QString& alias) const;
    QByteArray embedExpr(const Table& parent, const QString& parentAlias, const SelectItem& item, const QString& path,
                         SelectBuild& build) const;
    QByteArray selectExpr(const Table& table, const RestQuery& query, SelectBuild& build) const;
    QByteArray whereExpr(const Table& table, const QString& alias, const FilterNode& node, QVariantList& params) const;
    QByteArray filterClause(const Table& table, const RestQuery& query, QVariantList& params) const;
    QByteArray conditionExpr(const Table& table, const QString& alias, const FilterNode& node, QVariantList& params) const;
    QByteArray orderExpr(const Table& table, const QString& alias, const QList<OrderTerm>& order) const;

    // The rows as one JSON array, and how many there are.
    struct RowSet {
        QByteArray json;
        int count = 0;
    };
    RowSet collect(SqliteStatement& statement, const QList<OutputColumn>& layout) const;
    static void addOutput(SelectBuild& build, const QString& key, OutputColumn::Kind kind);
    RowSet selectRows(const Table& table, const RestQuery& query) const;
    RowSet rowsByRowid(const Table& table, const RestQuery& query, const QList<qint64>& rowids) const;
    QList<qint64> matchingRowids(const Table& table, const RestQuery& query) const;
    qint64 count(const Table& table, const RestQuery& query) const;

    HttpResponse read(const HttpRequest& request, const Table& table, const RestQuery& query, const Prefer& prefer);
    HttpResponse insert(const HttpRequest& request, const Table& table, const RestQuery& query, const Prefer& prefer);
    HttpResponse update(const HttpRequest& request, const Table& table, const RestQuery& query, const Prefer& prefer);
    HttpResponse remove(const HttpRequest& request, const Table& table, const RestQuery& query, const Prefer& prefer);
    QStringList insertedColumns(const Table& table, const QJsonArray& rows, const RestQuery& query) const;
    QByteArray insertSql(const Table& table, const QStringList& given, const RestQuery& query, const Prefer& prefer) const;
    QList<qint64> insertRows(const Table& table, const QJsonArray& rows, const RestQuery& query, const Prefer& prefer);

    HttpResponse rowsResponse(const HttpRequest& request, int status, const RowSet& rows) const;

    const Schema& schema_;
    SqliteDb& db_;
};

// Turns a SQLite constraint failure into the dialect's error (23505, 23503, 23502).
RestError restErrorFromSqlite(const SqliteError& error, const QString& tableName);

bool wantsSingleObject(const HttpRequest& request);
HttpResponse jsonResponse(int status, const QByteArray& body, const QByteArray& contentType = "application/json; charset=utf-8");
HttpResponse restErrorResponse(const RestError& error);

} // namespace veltaro::embedded
