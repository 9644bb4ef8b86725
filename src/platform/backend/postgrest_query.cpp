/*
 * Turns a chain of builder calls into one HTTP request to a PostgREST table and decodes the
 * answer. The builder calls change a private State: method, URL parameters, Prefer entries, body
 * and repeat policy. The sending calls are const: they build a request from that State with
 * requestWith(), pass it through send(), which throws when the answer is not ok, and shape the
 * decoded body into rows, one row or a count. select() looks at the method set so far, so it must
 * follow insert, update, upsert or remove for the written rows to come back.
 */
#include "platform/backend/postgrest_query.h"

#include "platform/backend/backend_context.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/postgrest_filter.h"
#include "platform/http/http_types.h"
#include "platform/http/url_search_params.h"

#include <QJsonDocument>

namespace veltaro {

namespace {

const QByteArray kObjectMime = "application/vnd.pgrst.object+json";

// Whitespace is dropped except inside double-quoted names, as the dialect expects.
QString cleanColumns(const QString& columns)
{
    // A double quote flips the state, so id, "first name" becomes id,"first name" with the inner
    // space kept.
    QString out;
    bool quoted = false;
    for (const QChar c : columns) {
        if (c.isSpace() && !quoted)
            continue;
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        out.append(c);
    }
    return out;
}

QString scoped(const QString& referencedTable, const QString& key)
{
    return referencedTable.isEmpty() ? key : referencedTable + QLatin1Char('.') + key;
}

// Raised when the row count is found wrong on this side; code and status match PostgREST's own
// refusal, so callers handle one kind of error.
PostgrestError manyRows(qsizetype rows)
{
    return PostgrestError(
        QStringLiteral("JSON object requested, multiple (or no) rows returned"), QStringLiteral("PGRST116"),
        QStringLiteral("Results contain %1 rows, application/vnd.pgrst.object+json requires 1 row").arg(rows), {}, 406);
}

// Brings the answer to a list: an array stays, a single object becomes one row, and null, text or
// a number gives no rows.
QJsonArray asArray(const QJsonValue& value)
{
    if (value.isArray())
        return value.toArray();
    if (value.isObject())
        return QJsonArray{value};
    return {};
}

int totalFromContentRange(const HttpResponse& response)
{
    // "0-9/57", "*/0"; "*/*" when the server did not count.
    const QByteArray range = response.header("Content-Range");
    const qsizetype slash = range.lastIndexOf('/');
    bool ok = false;
    const int total = slash < 0 ? 0 : range.mid(slash + 1).trimmed().toInt(&ok);
    if (!ok)
        throw PostgrestError(QStringLiteral("서버가 행 개수를 알려주지 않았습니다"), {}, QString::fromLatin1(range), {},
                             response.status);
    return total;
}

} // namespace

struct PostgrestQuery::State {
    std::shared_ptr<BackendContext> context;
    QString table;
    QByteArray method = "GET";
    UrlSearchParams params;
    QStringList prefer;
    std::optional<QJsonValue> body;
    RepeatPolicy repeat = RepeatPolicy::UnsentOnly;
};

PostgrestQuery::PostgrestQuery(std::shared_ptr<BackendContext> context, const QString& table)
    : state_(std::make_unique<State>())
{
    state_->context = std::move(context);
    state_->table = table;
}

PostgrestQuery::PostgrestQuery(const PostgrestQuery& other) : state_(std::make_unique<State>(*other.state_)) {}
// State is complete only in this file, so the moves and the destructor are defined here, as
// unique_ptr needs. A moved-from query has a null state_ and must be assigned to before any other
// use.
PostgrestQuery::PostgrestQuery(PostgrestQuery&& other) noexcept = default;
PostgrestQuery::~PostgrestQuery() = default;
PostgrestQuery& PostgrestQuery::operator=(PostgrestQuery&& other) noexcept = default;

PostgrestQuery& PostgrestQuery::operator=(const PostgrestQuery& other)
{
    if (this != &other)
        state_ = std::make_unique<State>(*other.state_);
    return *this;
}

PostgrestQuery& PostgrestQuery::select(const QString& columns)
{
    state_->params.set(QStringLiteral("select"), cleanColumns(columns));
    if (state_->method != "GET" && state_->method != "HEAD")
        state_->prefer.append(QStringLiteral("return=representation"));
    return *this;
}

// Replaces method and body together, so the last write call decides them; parameters and Prefer
// entries already set stay.
PostgrestQuery& PostgrestQuery::write(const QByteArray& method, const QJsonValue& body)
{
    state_->method = method;
    state_->body = body;
    return *this;
}

// Names the union of the rows' keys, since rows of a bulk write may differ in them: a row with a
// and a row with b give columns="a","b". Rows without keys leave the parameter unset.
void PostgrestQuery::setColumnsOf(const QJsonArray& rows)
{
    QStringList columns;
    for (const QJsonValue& row : rows) {
        for (const QString& key : row.toObject().keys()) {
            if (!columns.contains(key))
                columns.append(key);
        }
    }
    if (columns.isEmpty())
        return;
    for (QString& column : columns)
        column = QLatin1Char('"') + column + QLatin1Char('"');
    state_->params.set(QStringLiteral("columns"), columns.join(QLatin1Char(',')));
}

PostgrestQuery& PostgrestQuery::insert(const QJsonObject& row) { return write("POST", row); }

PostgrestQuery& PostgrestQuery::insert(const QJsonArray& rows)
{
    setColumnsOf(rows);
    return write("POST", rows);
}

PostgrestQuery& PostgrestQuery::update(const QJsonObject& values) { return write("PATCH", values); }

namespace {
// An upsert whose every row names its unique columns lands on the same rows however often it
// is applied; a row without them is inserted each time.
RepeatPolicy upsertRepeat(const QJsonArray& rows, const QString& onConflict)
{
    if (onConflict.isEmpty())
        return RepeatPolicy::UnsentOnly;
    const QStringList columns = onConflict.split(QLatin1Char(','));
    for (const QJsonValue& row : rows)
        for (const QString& column : columns) {
            // A missing key reads as undefined. With doc_type,source_doc_id, a row holding only
            // doc_type makes the whole batch UnsentOnly.
            const QJsonValue value = row.toObject().value(column.trimmed());
            if (value.isNull() || value.isUndefined())
                return RepeatPolicy::UnsentOnly;
        }
    return RepeatPolicy::Idempotent;
}
} // namespace

PostgrestQuery& PostgrestQuery::upsert(const QJsonObject& row, const QString& onConflict)
{
    state_->prefer.append(QStringLiteral("resolution=merge-duplicates"));
    if (!onConflict.isEmpty())
        state_->params.set(QStringLiteral("on_conflict"), onConflict);
    state_->repeat = upsertRepeat({row}, onConflict);
    return write("POST", row);
}

PostgrestQuery& PostgrestQuery::upsert(const QJsonArray& rows, const QString& onConflict)
{
    state_->prefer.append(QStringLiteral("resolution=merge-duplicates"));
    if (!onConflict.isEmpty())
        state_->params.set(QStringLiteral("on_conflict"), onConflict);
    state_->repeat = upsertRepeat(rows, onConflict);
    setColumnsOf(rows);
    return write("POST", rows);
}

PostgrestQuery& PostgrestQuery::remove()
{
    state_->method = "DELETE";
    state_->body.reset();
    return *this;
}

PostgrestQuery& PostgrestQuery::filter(const Filter& filter)
{
    // Appended, not set, so conditions on one column add up: gte 1 and lt 5 on n give
    // n=gte.1&n=lt.5, and rows must meet both.
    state_->params.append(filter.paramName(), filter.paramValue());
    return *this;
}

PostgrestQuery& PostgrestQuery::eq(const QString& c, const FilterValue& v) { return filter(Filter::eq(c, v)); }
PostgrestQuery& PostgrestQuery::neq(const QString& c, const FilterValue& v) { return filter(Filter::neq(c, v)); }
PostgrestQuery& PostgrestQuery::gt(const QString& c, const FilterValue& v) { return filter(Filter::gt(c, v)); }
PostgrestQuery& PostgrestQuery::gte(const QString& c, const FilterValue& v) { return filter(Filter::gte(c, v)); }
PostgrestQuery& PostgrestQuery::lt(const QString& c, const FilterValue& v) { return filter(Filter::lt(c, v)); }
PostgrestQuery& PostgrestQuery::lte(const QString& c, const FilterValue& v) { return filter(Filter::lte(c, v)); }
PostgrestQuery& PostgrestQuery::like(const QString& c, const FilterValue& p) { return filter(Filter::like(c, p)); }
PostgrestQuery& PostgrestQuery::ilike(const QString& c, const FilterValue& p) { return filter(Filter::ilike(c, p)); }
PostgrestQuery& PostgrestQuery::isNull(const QString& column) { return filter(Filter::isNull(column)); }
PostgrestQuery& PostgrestQuery::notIsNull(const QString& column) { return filter(Filter::notIsNull(column)); }

PostgrestQuery& PostgrestQuery::in_(const QString& column, const QList<FilterValue>& values)
{
    return filter(Filter::in_(column, values));
}

PostgrestQuery& PostgrestQuery::or_(const QList<Filter>& filters, const QString& referencedTable)
{
    const Filter tree = Filter::or_(filters);
    // Only the value of the tree is used, as the name may need the table in front:
    // items.or=(a.eq.1,b.eq.2).
    state_->params.append(scoped(referencedTable, QStringLiteral("or")), tree.paramValue());
    return *this;
}

PostgrestQuery& PostgrestQuery::order(const QString& column, bool ascending, NullsOrder nulls,
                                      const QString& referencedTable)
{
    const QString key = scoped(referencedTable, QStringLiteral("order"));
    QString term = column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (nulls == NullsOrder::First)
        term += QStringLiteral(".nullsfirst");
    else if (nulls == NullsOrder::Last)
        term += QStringLiteral(".nullslast");
    // Sort terms add up in call order: order("a") then order("b", false) gives a.asc,b.desc, with
    // b deciding among equal a. NullsOrder::Default adds no nulls term and leaves the choice to
    // the server.
    const QString existing = state_->params.get(key).value_or(QString());
    state_->params.set(key, existing.isEmpty() ? term : existing + QLatin1Char(',') + term);
    return *this;
}

PostgrestQuery& PostgrestQuery::limit(int count, const QString& referencedTable)
{
    // Shares its parameter with range(), so the later of the two calls wins.
    state_->params.set(scoped(referencedTable, QStringLiteral("limit")), QString::number(count));
    return *this;
}

PostgrestQuery& PostgrestQuery::range(int from, int to, const QString& referencedTable)
{
    state_->params.set(scoped(referencedTable, QStringLiteral("offset")), QString::number(from));
    // Both ends count, hence the + 1: 10..19 gives offset 10 and limit 10. to must not be below
    // from - 1, or the limit turns negative.
    state_->params.set(scoped(referencedTable, QStringLiteral("limit")), QString::number(to - from + 1));
    return *this;
}

// Builds the request without changing State. extraPrefer and accept hold for this request alone,
// so a count() leaves no count=exact behind for a later execute().
HttpRequest PostgrestQuery::requestWith(const QByteArray& method, const QStringList& extraPrefer,
                                        const QByteArray& accept) const
{
    const BackendEndpoint& endpoint = state_->context->endpoint();
    const QUrl url = endpoint.url(QStringLiteral("rest/v1/") + BackendEndpoint::encodeSegment(state_->table),
                                  state_->params.toEncoded());
    HttpRequest request = endpoint.request(method, url);
    request.repeat = state_->repeat;
    // Judged by the method passed in, as count() may send HEAD while State says GET. The profile
    // header names the database schema: PostgREST looks at Accept-Profile for reads and
    // Content-Profile for writes.
    const bool reading = method == "GET" || method == "HEAD";
    request.setHeader(reading ? "Accept-Profile" : "Content-Profile", "public");
    if (!reading)
        request.setHeader("Content-Type", "application/json");
    const QStringList prefer = state_->prefer + extraPrefer;
    if (!prefer.isEmpty())
        request.setHeader("Prefer", prefer.join(QStringLiteral(", ")).toUtf8());
    if (!accept.isEmpty())
        request.setHeader("Accept", accept);
    if (const std::optional<QJsonValue>& body = state_->body) {
        request.body = body->isArray() ? QJsonDocument(body->toArray()).toJson(QJsonDocument::Compact)
                                       : QJsonDocument(body->toObject()).toJson(QJsonDocument::Compact);
    }
    return request;
}

HttpRequest PostgrestQuery::request() const { return requestWith(state_->method, {}, {}); }

HttpResponse PostgrestQuery::send(const HttpRequest& request) const
{
    HttpResponse response = state_->context->sendAuthorized(request);
    if (!response.ok())
        throw PostgrestError::fromResponse(response);
    return response;
}

QJsonArray PostgrestQuery::execute() const { return asArray(decodeRestBody(send(request()))); }

QJsonObject PostgrestQuery::single() const
{
    // The object media type makes the server itself refuse a result of no row or several; the
    // check below covers an answer that still comes as a list or without a row.
    const QJsonValue value = decodeRestBody(send(requestWith(state_->method, {}, kObjectMime)));
    if (value.isObject())
        return value.toObject();
    const QJsonArray rows = asArray(value);
    if (rows.size() != 1)
        throw manyRows(rows.size());
    return rows.first().toObject();
}

std::optional<QJsonObject> PostgrestQuery::maybeSingle() const
{
    // No limit is added here, so the full list is fetched before its size is checked: 0 rows give
    // nullopt, 1 gives the row, 2 throw.
    if (state_->method == "GET") {
        // Asked as a list and checked here, so that no row is an answer, not an error.
        const QJsonArray rows = asArray(decodeRestBody(send(requestWith(state_->method, {}, "application/json"))));
        if (rows.size() > 1)
            throw manyRows(rows.size());
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first().toObject();
    }
    try {
        const QJsonValue value = decodeRestBody(send(requestWith(state_->method, {}, kObjectMime)));
        if (value.isObject())
            return value.toObject();
        return std::nullopt;
    } catch (const PostgrestError& error) {
        if (error.details().contains(QStringLiteral("0 rows")))
            return std::nullopt;
        throw;
    }
}

int PostgrestQuery::count(bool headOnly) const
{
    // Only a GET can turn into HEAD. On a write the method stays, so count() performs the write.
    const QByteArray method = state_->method == "GET" && headOnly ? QByteArray("HEAD") : state_->method;
    return totalFromContentRange(send(requestWith(method, {QStringLiteral("count=exact")}, {})));
}

RowsWithCount PostgrestQuery::executeWithCount() const
{
    // Rows and total come from one answer. The total is for the whole match, not the page:
    // range(0, 9) over 57 rows gives 10 rows and count 57.
    const HttpResponse response = send(requestWith(state_->method, {QStringLiteral("count=exact")}, {}));
    return RowsWithCount{asArray(decodeRestBody(response)), totalFromContentRange(response)};
}

} // namespace veltaro
