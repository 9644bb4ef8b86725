#pragma once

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
    QString alias;  // empty: the name
    QString hint;   // embed!hint: a foreign key column or constraint name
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
    QString op;          // eq neq gt gte lt lte like ilike is in
    QString value;       // operand text (not for in)
    QStringList values;  // operands of in
};

struct OrderTerm {
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

// Filters, order and paging of one embedded relation ("sites.order=name", "sites.limit=5").
struct EmbedQuery {
    FilterNode where;  // an And node
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
};

// What the query string of a table request says.
struct RestQuery {
    QList<SelectItem> select;  // empty list: "*"
    FilterNode where;          // an And node
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QStringList onConflict;
    std::optional<QStringList> columns;
    QMap<QString, EmbedQuery> embedded;  // by embed path: "sites", "sites.profiles"
};

// Parses the query parameters of a PostgREST request (names and values already
// percent-decoded). Malformed text throws RestError 400 PGRST100; values are never
// interpreted here beyond splitting, so no value can change a filter's shape.
class RestQueryParser {
public:
    static RestQuery parse(const QList<QPair<QString, QString>>& params);

    static QList<SelectItem> parseSelect(const QString& text);
    static FilterNode parseLogicTree(const QString& operatorName, const QString& text);
    static FilterNode parseColumnFilter(const QString& column, const QString& text);
    static QList<OrderTerm> parseOrder(const QString& text);

private:
    template <typename Number>
    static void parseEmbeddedParameter(RestQuery& query, const QString& name, const QString& value, Number number);
};

// Splits a raw query string at "&" and "=", decoding %XX and "+" as a space.
QList<QPair<QString, QString>> decodeQueryString(const QByteArray& rawQuery);

} // namespace veltaro::embedded
