#pragma once

#include "platform/embedded/rest_error.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro::embedded {

// One entry of select=: a column, "*", or an embedded relation with its own entries.
struct SelectItem {
    enum class Kind { Star, Column, Embed };
    Kind kind = Kind::Column;
    QString name;
    QString alias; // empty: the name
    QString hint;  // embed!hint: a foreign key column or constraint name
    QList<SelectItem> children;

    QString key() const { return alias.isEmpty() ? name : alias; }
};

// A filter tree: and/or nodes over column conditions.
struct FilterNode {
    enum class Kind { And, Or, Condition };
    Kind kind = Kind::And;
    bool negate = false;
    QList<FilterNode> children;
    // Condition:
    QString column;
    QString op;         // eq neq gt gte lt lte like ilike is in
    QString value;      // operand text (not for in)
    QStringList values; // operands of in
};

struct OrderTerm {
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

// Filters, order and paging of one embedded relation ("sites.order=name", "sites.limit=5").
struct EmbedQuery {
    FilterNode where; // an And node
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
};

// What the query string of a table request says.
struct RestQuery {
    QList<SelectItem> select; // empty list: "*"
    FilterNode where;         // an And node
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QStringList onConflict;
    std::optional<QStringList> columns;
    QMap<QString, EmbedQuery> embedded; // by embed path: "sites", "sites.profiles"
};

// Parses the query parameters of a PostgREST request (names and values already
// percent-decoded) in one pass over each value, as PostgREST reads them. Malformed text
// throws RestError 400 PGRST100; values are never interpreted here beyond splitting, so
// no value can change a filter's shape. Requests beyond the limits below, which the
// database could not run, throw RestError 400 54001 (54011 for too many select entries).
class RestQueryParser {
public:
    // SQLite's parser stack holds about 100 levels: a paged embedded relation takes ~16,
    // a negated logic tree ~4. These leave room for both at once.
    static constexpr int kMaxLogicDepth = 8;       // nested and(...)/or(...) in one filter
    static constexpr int kMaxEmbedDepth = 3;       // nested embedded relations in select
    static constexpr int kMaxConditions = 400;     // column conditions in one request
    static constexpr int kMaxSelectEntries = 1664; // PostgreSQL's own target-list limit

    static RestQuery parse(const QList<QPair<QString, QString>>& params);

    // What one request may still add; shared by all its parameters.
    struct Budget {
        int conditions = kMaxConditions;
        int selectEntries = kMaxSelectEntries;
    };

    // Without a budget, each call has the limits to itself.
    static QList<SelectItem> parseSelect(const QString& text, Budget* budget = nullptr);
    static FilterNode parseLogicTree(const QString& operatorName, const QString& text, Budget* budget = nullptr);
    static FilterNode parseColumnFilter(const QString& column, const QString& text, Budget* budget = nullptr);
    static QList<OrderTerm> parseOrder(const QString& text);

private:
    template <typename Number>
    static void parseEmbeddedParameter(RestQuery& query, const QString& name, const QString& value, Number number,
                                       Budget& budget);
};

// A request beyond what one statement may hold (54001 statement_too_complex).
RestError tooComplexError(const QString& details);
RestError tooManySelectEntriesError();

// Splits a raw query string at "&" and "=", decoding %XX and "+" as a space.
QList<QPair<QString, QString>> decodeQueryString(const QByteArray& rawQuery);

} // namespace veltaro::embedded
