#pragma once

#include "platform/backend/filter_value.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace veltaro {

class BackendContext;
class Filter;
struct HttpRequest;
struct HttpResponse;

enum class NullsOrder { Default, First, Last };

struct RowsWithCount {
    QJsonArray rows;
    int count = 0;
};

// One request to a table in the REST dialect, built in the order the calls are
// made: client.from("sites").select("id, name").eq("id", id).single().
// Failures throw PostgrestError (refused) or NetworkError (no answer). A copy is a query of
// its own: calls on it leave the original as it was.
class PostgrestQuery {
public:
    PostgrestQuery(std::shared_ptr<BackendContext> context, const QString& table);
    PostgrestQuery(const PostgrestQuery& other);
    PostgrestQuery(PostgrestQuery&& other) noexcept;
    PostgrestQuery& operator=(const PostgrestQuery& other);
    PostgrestQuery& operator=(PostgrestQuery&& other) noexcept;
    ~PostgrestQuery();

    // A read of these columns; after a write, the written rows are sent back with them.
    PostgrestQuery& select(const QString& columns = QStringLiteral("*"));
    PostgrestQuery& insert(const QJsonObject& row);
    PostgrestQuery& insert(const QJsonArray& rows);
    PostgrestQuery& update(const QJsonObject& values);
    // onConflict: the unique column(s), comma-separated ("doc_type,source_doc_id").
    PostgrestQuery& upsert(const QJsonObject& row, const QString& onConflict = {});
    PostgrestQuery& upsert(const QJsonArray& rows, const QString& onConflict = {});
    PostgrestQuery& remove();

    PostgrestQuery& eq(const QString& column, const FilterValue& value);
    PostgrestQuery& neq(const QString& column, const FilterValue& value);
    PostgrestQuery& gt(const QString& column, const FilterValue& value);
    PostgrestQuery& gte(const QString& column, const FilterValue& value);
    PostgrestQuery& lt(const QString& column, const FilterValue& value);
    PostgrestQuery& lte(const QString& column, const FilterValue& value);
    PostgrestQuery& like(const QString& column, const FilterValue& pattern);
    PostgrestQuery& ilike(const QString& column, const FilterValue& pattern);
    PostgrestQuery& isNull(const QString& column);
    PostgrestQuery& notIsNull(const QString& column);
    PostgrestQuery& in_(const QString& column, const QList<FilterValue>& values);
    // or=(a,b,...): any of the filters; nest Filter::and_ for groups (postgrest_filter.h).
    PostgrestQuery& or_(const QList<Filter>& filters, const QString& referencedTable = {});
    PostgrestQuery& filter(const Filter& filter);

    PostgrestQuery& order(const QString& column, bool ascending = true, NullsOrder nulls = NullsOrder::Default,
                          const QString& referencedTable = {});
    PostgrestQuery& limit(int count, const QString& referencedTable = {});
    // Rows from..to, both included, counted from 0.
    PostgrestQuery& range(int from, int to, const QString& referencedTable = {});

    // All rows (an empty array for a write without select()).
    QJsonArray execute() const;
    // Exactly one row; 0 or several rows fail with code PGRST116.
    QJsonObject single() const;
    // At most one row; several fail with code PGRST116.
    std::optional<QJsonObject> maybeSingle() const;
    // The number of matching rows. headOnly sends HEAD and fetches no rows.
    int count(bool headOnly = true) const;
    RowsWithCount executeWithCount() const;

    // The request as it would be sent, before the user's token is put in.
    HttpRequest request() const;

private:
    // The request being built; defined in the .cpp so that the builder's parts are read only there.
    struct State;
    std::unique_ptr<State> state_;

    PostgrestQuery& write(const QByteArray& method, const QJsonValue& body);
    void setColumnsOf(const QJsonArray& rows);
    HttpResponse send(const HttpRequest& request) const;
    HttpRequest requestWith(const QByteArray& method, const QStringList& extraPrefer, const QByteArray& accept) const;
};

} // namespace veltaro
