/*
 * Answers PostgREST-style requests from an SQLite database. handle() finds the table, parses the
 * query string and passes both on as a Call with the caller's identity. The read and write paths
 * then build SQL text beside one list of bound values, and the two must grow in the same order,
 * since placeholders are filled by position. Access rules are joined into that SQL as conditions.
 * Writes settle on rowids first, go through insertRows or changeRows, are checked as stored, and
 * are read back before the commit, so a late refusal still leaves the database as it was.
 */
#include "platform/embedded/rest_engine.h"

#include "platform/embedded/value_codec.h"
#include "platform/http/http_types.h"
#include "platform/json/json_text.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <optional>

#include <sqlite3.h>

namespace veltaro::embedded {

namespace {

// json_object takes at most 127 arguments; wider objects are glued from chunks.
constexpr int kPairsPerChunk = 60;
// An in() list up to this long is bound value by value; a longer one as one JSON array.
constexpr qsizetype kLongestParameterList = 100;

// Doubles single quotes, so O'Brien becomes 'O''Brien'. Meant for the JSON keys that stand in the
// statement text; filter values are bound as parameters instead.
QByteArray sqlString(const QString& text) { return "'" + text.toUtf8().replace("'", "''") + "'"; }

// The alias goes in unquoted, so it has to come from this code (t0, t1, v0) and not from a
// request. The name is quoted.
QByteArray column(const QString& alias, const QString& name) { return alias.toUtf8() + "." + quoteIdent(name); }

// Keeps the type of a value through JSON, so that json_each hands back an integer, a real, text or
// NULL to compare with the column. Booleans become 1 and 0, and a type not listed here goes in as
// its text.
QByteArray jsonArrayParam(const QVariantList& values)
{
    QJsonArray array;
    for (const QVariant& v : values) {
        if (!v.isValid())
            array.append(QJsonValue::Null);
        else if (v.typeId() == QMetaType::Bool)
            array.append(v.toBool() ? 1 : 0);
        else if (v.typeId() == QMetaType::LongLong)
            array.append(v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            array.append(v.toDouble());
        else
            array.append(v.toString());
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Appends text as a JSON string literal.
void appendJsonString(QByteArray& out, const char* text, qsizetype size)
{
    static const char* const hex = "0123456789abcdef";
    out += '"';
    // Marks the first byte not copied yet. Plain bytes are passed over and appended in one piece
    // once a character that needs an escape ends the run, or at the end. Bytes from 0x80 up count
    // as plain, so UTF-8 text stays as it is.
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != '"' && c != '\\' && c >= 0x20)
            continue;
        out.append(text + start, i - start);
        start = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(text + start, size - start);
    out += '"';
}

// Rowids travel as one JSON array, such as [3,7], bound to a single placeholder that json_each
// unpacks. The SQL text is the same for one row or thousands, and the number of rows can't run
// into SQLite's limit on parameters.
QByteArray rowidListParam(const QList<qint64>& rowids)
{
    QJsonArray array;
    for (qint64 id : rowids)
        array.append(id);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

RestError rowSecurityError(const QString& tableName, bool usingExpression)
{
    // %1 stands directly before "for", so the optional words bring their own trailing space;
    // without them the sentence still reads with single spaces.
    return RestError(403, "42501",
                     QString("new row violates row-level security policy %1for table \"%2\"")
                         .arg(usingExpression ? "(USING expression) " : "", tableName));
}

// Works from the extended result code, because the primary one says no more than that some
// constraint failed. SQLite reports the columns concerned nowhere but in the message, so their
// names are cut out of its text.
RestError restErrorFromSqlite(const SqliteError& error, const QString& tableName)
{
    const QString message = QString::fromStdString(error.what());
    switch (error.extendedCode()) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        // SQLite writes "UNIQUE constraint failed: sites.name, sites.year". The capture takes the
        // list after "failed: ", and the loop drops the part before the first dot of each entry.
        // That leaves name and year, so for table sites the constraint is reported as
        // sites_name_year_key and the key as (name, year).
        static const QRegularExpression columns("failed: (.*)$");
        QStringList names;
        for (const QString& part : columns.match(message).captured(1).split(", "))
            names << part.section('.', 1);
        return RestError(
            409, "23505",
            QString("duplicate key value violates unique constraint \"%1_%2_key\"").arg(tableName, names.join('_')),
            QString("Key (%1) already exists.").arg(names.join(", ")));
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        // From "NOT NULL constraint failed: sites.name" the piece after the last dot is the
        // column.
        const QString name = message.section('.', -1);
        return RestError(400, "23502",
                         QString("null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                             .arg(name, tableName));
    }
    case SQLITE_CONSTRAINT_TRIGGER: {
        // A trigger of the migrations refused the row, with the words the hosted function
        // raises: a deletion that would rewrite another site's row (foreign_key_violation),
        // else a second live site of one name (unique_violation).
        const QString words =
            message.contains(QStringLiteral(": ")) ? message.section(QStringLiteral(": "), 1) : message;
        // Both refusals arrive under the same trigger code, so the wording alone tells them apart.
        // A trigger message that no longer holds this phrase would be answered as a duplicate,
        // 23505.
        if (words.contains(QStringLiteral("violates foreign key constraint")))
            return RestError(409, "23503", words, "Key is still referenced from a row of another site.");
        return RestError(409, "23505", words);
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return RestError(409, "23503",
                         QString("insert or update on table \"%1\" violates foreign key constraint").arg(tableName),
                         "Key is not present in the referenced table, or is still referenced.");
    // A busy database and a full disk have errors of their own. Whatever is left answers 500 and
    // carries SQLite's message unchanged.
    default:
        if (error.isBusy())
            return databaseBusyError();
        if (error.isFull())
            return diskFullError();
        return RestError(500, "XX000", message);
    }
}

bool wantsSingleObject(const HttpRequest& request)
{
    // A substring test, so the media type is also found inside a longer Accept list or with
    // parameters after it. The match is case-sensitive.
    return request.header("Accept").contains("application/vnd.pgrst.object+json");
}

HttpResponse jsonResponse(int status, const QByteArray& body, const QByteArray& contentType)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    // An empty body carries no Content-Type. Head answers and writes without a returned
    // representation come through here that way.
    if (!body.isEmpty())
        response.headers.append({"Content-Type", contentType});
    return response;
}

HttpResponse restErrorResponse(const RestError& error)
{
    QJsonObject body{
        {"code", error.code}, {"message", error.message}, {"details", error.details}, {"hint", error.hint}};
    HttpResponse response = jsonResponse(error.status, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // Tells the client how long to wait before it tries again; other statuses get no such header.
    if (error.status == 503)
        response.headers.append({"Retry-After", QByteArray::number(kRetryAfterSeconds)});
    return response;
}

RestEngine::Prefer RestEngine::parsePrefer(const QByteArray& header)
{
    // Items are split at commas and compared exactly after trimming; an item not listed here is
    // passed over without an error. The planned and estimated counts are served as exact ones. If
    // both resolutions are asked for, insertRows merges a row it finds in conflict, and the
    // statement still ends in DO NOTHING.
    Prefer prefer;
    for (const QByteArray& raw : header.split(',')) {
        const QByteArray item = raw.trimmed();
        if (item == "return=representation")
            prefer.representation = true;
        else if (item == "count=exact" || item == "count=planned" || item == "count=estimated")
            prefer.countExact = true;
        else if (item == "resolution=merge-duplicates")
            prefer.mergeDuplicates = true;
        else if (item == "resolution=ignore-duplicates")
            prefer.ignoreDuplicates = true;
        else if (item == "missing=default")
            prefer.missingDefault = true;
    }
    return prefer;
}

const Table& RestEngine::tableOrThrow(const QString& name) const
{
    // The lookup returns views as well as tables, which is why the write paths test viewOf on the
    // result before they change anything.
    const Table* table = schema_.relation(name);
    if (!table)
        throw RestError(404, "PGRST205", QString("Could not find the table 'public.%1' in the schema cache").arg(name));
    return *table;
}

const Column& RestEngine::columnOrThrow(const Table& table, const QString& name) const
{
    // The gate between names in a request and names in the SQL. A name without a match ends here
    // as 400, and callers go on with the schema's own spelling, c.name, when they write the
    // statement.
    const Column* c = table.column(name);
    if (!c)
        throw RestError(400, "42703", QString("column %1.%2 does not exist").arg(table.name, name));
    return *c;
}

// The form a column needs inside json_object. SQLite has no boolean type, so a stored 1 would come
// out as the number 1, and jsonb text would be quoted as a string; json() marks both as JSON.
// Top-level columns don't pass through here, since collect() writes them by their kind.
QByteArray RestEngine::columnExpr(const Column& c, const QString& alias) const
{
    const QByteArray ref = column(alias, c.name);
    if (c.type == ColumnType::Boolean)
        return "CASE WHEN " + ref + " IS NULL THEN NULL WHEN " + ref + " THEN json('true') ELSE json('false') END";
    if (c.type == ColumnType::Jsonb)
        return "json(" + ref + ")";
    return ref;
}

QByteArray RestEngine::objectExpr(const Table& table, const QString& alias, const QList<SelectItem>& items,
                                  const QString& path, SelectBuild& build) const
{
    QByteArrayList pairs;
    // An embed with nothing listed between its parentheses shows all columns of its table.
    const QList<SelectItem> effective = items.isEmpty() ? QList<SelectItem>{SelectItem{SelectItem::Kind::Star}} : items;
    for (const SelectItem& item : effective) {
        if (item.kind == SelectItem::Kind::Star) {
            for (const Column& c : table.columns)
                pairs << sqlString(c.name) + ", " + shownColumn(table, columnExpr(c, alias), c.name, alias, build);
        } else if (item.kind == SelectItem::Kind::Column) {
            const Column& c = columnOrThrow(table, item.name);
            pairs << sqlString(item.key()) + ", " + shownColumn(table, columnExpr(c, alias), c.name, alias, build);
        } else {
            pairs << sqlString(item.key()) + ", " + embedExpr(table, alias, item, path, build);
        }
    }
    // Counted after the stars are expanded. An embed counts once here as a pair, and its own
    // entries were added to the same total while embedExpr built it.
    countEntries(build, pairs.size());
    if (pairs.size() <= kPairsPerChunk)
        return "json_object(" + pairs.join(", ") + ")";
    QByteArrayList chunks;
    for (int i = 0; i < pairs.size(); i += kPairsPerChunk) {
        const QByteArray chunk = "json_object(" + pairs.mid(i, kPairsPerChunk).join(", ") + ")";
        // Takes off the outer braces: {"a":1} has length 7, so 5 characters from position 2 leave
        // "a":1, ready to be joined to the next chunk with a comma.
        chunks << "substr(" + chunk + ", 2, length(" + chunk + ") - 2)";
    }
    return "json('{' || " + chunks.join(" || ',' || ") + " || '}')";
}

// Turns a relation into one SQL expression that depends on the parent's row: a single object when
// the parent holds the key, an array when the target does. Values are added as their placeholders
// appear in the text: those of the inner object, then the filter, the read rule and the paging. A
// step moved out of this order would bind values to the wrong placeholders.
QByteArray RestEngine::embedExpr(const Table& parent, const QString& parentAlias, const SelectItem& item,
                                 const QString& path, SelectBuild& build) const
{
    const Table* target = schema_.table(item.name);
    const auto noRelation = RestError(
        400, "PGRST200",
        QString("Could not find a relationship between '%1' and '%2' in the schema cache").arg(parent.name, item.name));
    if (!target)
        throw noRelation;
    // The hint may be the name of a foreign key or the one column it consists of. A key of two or
    // more columns can be picked by name only.
    auto matchesHint = [&](const ForeignKey& fk) {
        return item.hint.isEmpty() || fk.name == item.hint || fk.columns == QStringList{item.hint};
    };
    QList<QPair<ForeignKey, bool>> candidates; // bool: the parent holds the key (many-to-one)
    for (const ForeignKey& fk : parent.foreignKeys) {
        if (fk.refTable == target->name && matchesHint(fk))
            candidates.append({fk, true});
    }
    for (const ForeignKey& fk : target->foreignKeys) {
        if (fk.refTable == parent.name && matchesHint(fk))
            candidates.append({fk, false});
    }
    if (candidates.isEmpty())
        throw noRelation;
    // With two keys between the same tables, such as an author and an approver, a guess might
    // embed the wrong rows. The error shows how to choose, with the first candidate's name as the
    // sample.
    if (candidates.size() > 1)
        throw RestError(300, "PGRST201",
                        QString("Could not embed because more than one relationship was found for '%1' and '%2'")
                            .arg(parent.name, item.name),
                        QJsonValue::Null,
                        QString("Try changing '%1' to one of the foreign key names, e.g. '%1!%2'")
                            .arg(item.name, candidates.first().first.name));
    const auto& [fk, manyToOne] = candidates.first();
    // The counter belongs to the whole statement, not to a level, so nested and neighbouring
    // embeds get t1, t2, t3 and no inner alias can hide the parent's, which the join conditions
    // below refer to.
    const QString alias = "t" + QString::number(++build.aliasCounter);
    QByteArrayList conditions;
    // Key columns pair up by position: columns[i] refers to refColumns[i]. The direction decides
    // which of the two belongs to the new alias and which to the parent.
    for (int i = 0; i < fk.columns.size(); ++i) {
        if (manyToOne)
            conditions << column(alias, fk.refColumns[i]) + " = " + column(parentAlias, fk.columns[i]);
        else
            conditions << column(alias, fk.columns[i]) + " = " + column(parentAlias, fk.refColumns[i]);
    }
    // Paths are the output keys joined by dots: lines inside orders is found under orders.lines.
    // Filters, order and paging of an embed are looked up under this path.
    const QString embedPath = path.isEmpty() ? item.key() : path + "." + item.key();
    const QByteArray object = objectExpr(*target, alias, item.children, embedPath, build);
    const EmbedQuery* options = nullptr;
    if (build.embedded && build.embedded->contains(embedPath)) {
        options = &build.embedded->constFind(embedPath).value();
        // Comes before the filter is turned into SQL, so a column hidden from the caller is
        // refused in an embed as it is at the top level. Marking the path as used afterwards is
        // what keeps selectExpr from rejecting these options as unclaimed.
        checkColumnsUsable(*target, options->where, options->order, *build.who);
        build.usedPaths.insert(embedPath);
        conditions << "(" + whereExpr(*target, alias, options->where, build.params) + ")";
    }
    // An embed never shows a row its own table's rule hides.
    conditions << "(" + policy_.condition(target->name, AccessOp::Read, RowRef::of(alias), *build.who, build.params)
                      + ")";
    const QByteArray from =
        " FROM " + quoteIdent(target->name) + " " + alias.toUtf8() + " WHERE " + conditions.join(" AND ");
    // With no row, or none the caller may see, the inner SELECT is NULL and so the field is null.
    // json() around it keeps an enclosing json_object from quoting the result as a string.
    if (manyToOne)
        return "json((SELECT " + object + from + " LIMIT 1))";
    // Without order or paging the rows are gathered directly, and a parent without related rows
    // gets an empty array, not null.
    if (!options || (options->order.isEmpty() && !options->limit && !options->offset))
        return "json((SELECT json_group_array(" + object + ")" + from + "))";
    // Ordered or paged: the rows are chosen first, then gathered in that order.
    QByteArray inner = "SELECT " + object + " AS j" + from + orderExpr(*target, alias, options->order);
    // SQLite takes an OFFSET only after a LIMIT, and -1 there means no limit: an offset of 20
    // alone becomes LIMIT -1 OFFSET 20.
    if (options->limit || options->offset) {
        inner += " LIMIT ? OFFSET ?";
        build.params << options->limit.value_or(-1) << options->offset.value_or(0);
    }
    return "json((SELECT json_group_array(json(j)) FROM (" + inner + ")))";
}

QByteArray RestEngine::conditionExpr(const Table& table, const QString& alias, const FilterNode& node,
                                     QVariantList& params) const
{
    const Column& c = columnOrThrow(table, node.column);
    const QByteArray ref = column(alias, c.name);
    static const QMap<QString, QByteArray> comparisons = {{"eq", "="},   {"neq", "<>"}, {"gt", ">"},
                                                          {"gte", ">="}, {"lt", "<"},   {"lte", "<="}};
    // The operator comes from this fixed map, and the value is first converted to the column's
    // type, so that a number is compared as a number. As in any SQL comparison, a NULL column
    // satisfies none of them, neq included.
    if (comparisons.contains(node.op)) {
        params << ValueCodec::fromText(c, node.value);
        return ref + " " + comparisons.value(node.op) + " ?";
    }
    if (node.op == "like" || node.op == "ilike") {
        QString pattern = node.value;
        pattern.replace('*', '%');
        // Passing -1 reads the limit without changing it. SQLite would refuse a longer pattern in
        // the middle of the query; tested here, it gets an error of its own. The limit is in
        // bytes, so the UTF-8 size counts and a Korean syllable takes three.
        const int longest = sqlite3_limit(db_.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
        if (pattern.toUtf8().size() > longest)
            throw tooComplexError(QString("A like pattern may be at most %1 bytes").arg(longest));
        params << pattern;
        if (node.op == "like")
            return ref + " LIKE ? ESCAPE '\\'";
        return "lower(" + ref + ") LIKE lower(?) ESCAPE '\\'";
    }
    if (node.op == "is") {
        const QString v = node.value.toLower();
        // IS TRUE and IS FALSE answer yes or no even for NULL, so a NULL column matches neither;
        // it is found through null or unknown.
        if (v == "null" || v == "unknown")
            return ref + " IS NULL";
        return ref + (v == "true" ? " IS TRUE" : " IS FALSE");
    }
    // in: a short list as parameters, which the planner looks up in an index one by one (it
    // does not for a table-valued json_each); a long one as one JSON parameter.
    QVariantList values;
    for (const QString& v : node.values)
        values << ValueCodec::fromText(c, v);
    // Up to 100 values are bound one by one, and the 101st switches to the JSON form. An empty
    // list gives IN (), which SQLite accepts and which matches no row.
    if (values.size() <= kLongestParameterList) {
        params << values;
        QByteArray marks;
        for (qsizetype i = 0; i < values.size(); ++i)
            marks += i ? ", ?" : "?";
        return ref + " IN (" + marks + ")";
    }
    params << jsonArrayParam(values);
    return ref + " IN (SELECT value FROM json_each(?))";
}

// Walks the filter tree depth first and adds the values in the order in which their conditions are
// written. Children are put in parentheses, so a condition a beside an or-group of b and c becomes
// (a) AND ((b) OR (c)) and doesn't depend on operator precedence.
QByteArray RestEngine::whereExpr(const Table& table, const QString& alias, const FilterNode& node,
                                 QVariantList& params) const
{
    QByteArray expr;
    if (node.kind == FilterNode::Kind::Condition) {
        expr = conditionExpr(table, alias, node, params);
    } else {
        QByteArrayList parts;
        for (const FilterNode& child : node.children)
            parts << "(" + whereExpr(table, alias, child, params) + ")";
        // A group without conditions is true, which keeps the surrounding WHERE valid for a
        // request that has no filter.
        if (parts.isEmpty())
            expr = "1";
        else
            expr = parts.join(node.kind == FilterNode::Kind::Or ? " OR " : " AND ");
    }
    return node.negate ? "NOT (" + expr + ")" : expr;
}

QByteArray RestEngine::orderExpr(const Table& table, const QString& alias, const QList<OrderTerm>& order) const
{
    // Nothing to sort by gives empty text, so callers can append the result without a test.
    if (order.isEmpty())
        return {};
    QByteArrayList terms;
    for (const OrderTerm& term : order) {
        const Column& c = columnOrThrow(table, term.column);
        // PostgreSQL puts nulls last when ascending and first when descending; SQLite the
        // other way round. The place of nulls is written only where it changes the order, as
        // SQLite sorts by an index only in its own order.
        const bool nullsFirst = term.nullsFirst.value_or(term.descending);
        // SQLite's own order has nulls first when ascending and last when descending, that is,
        // nullsFirst differs from descending. Plain ascending has false and false, so NULLS LAST
        // is written; ascending with nulls first has true and false, so nothing is. A column that
        // can't be null needs no clause at all.
        const bool sqliteOrder = c.notNull || nullsFirst != term.descending;
        terms << column(alias, c.name) + (term.descending ? " DESC" : " ASC")
                     + (sqliteOrder  ? ""
                        : nullsFirst ? " NULLS FIRST"
                                     : " NULLS LAST");
    }
    return " ORDER BY " + terms.join(", ");
}

// Stars expand here, so the parser's count of select entries is checked again.
void RestEngine::countEntries(SelectBuild& build, qsizetype entries)
{
    // The total runs across all levels of one statement. A star over a table of 30 columns adds
    // 30, whether it stands at the top or inside an embed.
    build.entries += int(entries);
    if (build.entries > RestQueryParser::kMaxSelectEntries)
        throw tooManySelectEntriesError();
}

// Adds the description of one result column. collect() reads column i of the statement by entry i
// of the layout, so a call here has to go with one expression added to the select list, in the
// same order.
void RestEngine::addOutput(SelectBuild& build, const QString& key, OutputColumn::Kind kind)
{
    countEntries(build, 1);
    OutputColumn output;
    // The prefix is all the text that comes before a value: {"id": for the first column, ,"name":
    // for the next. The key is escaped here once, not again for every row.
    output.prefix = build.layout.isEmpty() ? "{" : ",";
    const QByteArray utf8 = key.toUtf8();
    appendJsonString(output.prefix, utf8.constData(), utf8.size());
    output.prefix += ':';
    output.kind = kind;
    build.layout.append(output);
}

// Writes the top-level rows in C++ straight from the column values: the same work a
// direct read does, plus the JSON punctuation (embedded relations arrive as JSON text).
namespace {

// Writes the answer straight into its buffer: a list of 10,000 rows is some 70,000 short
// pieces, and QByteArray::append checks sharing and capacity out of line for each.
class RowsWriter {
public:
    // While the writer lives, the array is larger than its content and at_ counts the bytes in
    // use. The destructor cuts it to that length, so the array must not be read before the writer
    // is gone.
    explicit RowsWriter(QByteArray& out) : out_(out) { out_.resize(64 * 1024); }
    ~RowsWriter() { out_.resize(at_); }

    void put(char c)
    {
        room(1);
        out_.data()[at_++] = c;
    }
    void put(const char* text, qsizetype size)
    {
        room(size);
        std::memcpy(out_.data() + at_, text, size_t(size));
        at_ += size;
    }
    void put(const QByteArray& bytes) { put(bytes.constData(), bytes.size()); }
    template <qsizetype N>
    void put(const char (&text)[N])
    {
        // A string literal's array includes its terminating zero, which is left out: "null" has N
        // = 5 and writes 4 bytes.
        put(text, N - 1);
    }

    // As a JSON string literal.
    void putString(const char* text, qsizetype size)
    {
        static const char* const hex = "0123456789abcdef";
        // Enough for text without escapes and its two quotes, so plain characters are stored below
        // without a further test. An escape makes room again for itself and for what is left.
        room(size + 2);
        char* to = out_.data() + at_;
        *to++ = '"';
        for (qsizetype i = 0; i < size; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c != '"' && c != '\\' && c >= 0x20) {
                *to++ = char(c);
                continue;
            }
            // room() may move the buffer to another address. The position is therefore saved
            // before the call and the pointer is taken anew after it; the old pointer could refer
            // to freed memory.
            at_ = to - out_.data();
            room(6 + (size - i) + 1); // the escape, the rest and the closing quote
            to = out_.data() + at_;
            *to++ = '\\';
            switch (c) {
            case '"': *to++ = '"'; break;
            case '\\': *to++ = '\\'; break;
            case '\n': *to++ = 'n'; break;
            case '\r': *to++ = 'r'; break;
            case '\t': *to++ = 't'; break;
            default:
                *to++ = 'u', *to++ = '0', *to++ = '0';
                *to++ = hex[c >> 4];
                *to++ = hex[c & 0xf];
            }
        }
        *to++ = '"';
        at_ = to - out_.data();
    }

private:
    void room(qsizetype more)
    {
        // Doubling keeps the number of copies small as a long answer grows, from 64 KiB to 128 KiB
        // and so on. A single piece larger than that gets exactly the space it needs.
        if (at_ + more > out_.size())
            out_.resize(std::max(out_.size() * 2, at_ + more));
    }

    // Borrowed, not owned: the array must outlive the writer, which resizes it one last time in
    // its destructor.
    QByteArray& out_;
    qsizetype at_ = 0;
};

} // namespace

// Runs a bound statement to its end and returns its rows as the text of one JSON array, together
// with their number. No rows give [] and a count of 0.
RestEngine::RowSet RestEngine::collect(SqliteStatement& statement, const QList<OutputColumn>& layout) const
{
    RowSet rows;
    {
        // The block around the writer ends before the return, because the destructor is what sets
        // the final size of rows.json.
        RowsWriter out(rows.json);
        out.put('[');
        while (statement.step()) {
            if (rows.count++ > 0)
                out.put(',');
            for (int i = 0; i < layout.size(); ++i) {
                const OutputColumn& column = layout[i];
                out.put(column.prefix);
                qsizetype size = 0;
                const char* text = statement.rawText(i, size);
                // A null pointer is not proof of NULL, since an empty blob gives one too; hence
                // the second question to the statement.
                if (!text && statement.isNull(i)) {
                    out.put("null");
                    continue;
                }
                if (!text)
                    text = ""; // an empty blob
                switch (column.kind) {
                case OutputColumn::Kind::Boolean:
                    if (statement.int64(i))
                        out.put("true");
                    else
                        out.put("false");
                    break;
                // Goes out unquoted and unparsed, so the text has to be valid JSON already. Embeds
                // are, as SQLite built them with its JSON functions.
                case OutputColumn::Kind::Json: out.put(text, size); break;
                case OutputColumn::Kind::Number:
                    // SQLite types belong to the value, not the column, so a numeric column may
                    // hold text. Written bare, such text would break the JSON; it falls through
                    // and is quoted as a string.
                    if (statement.isNumber(i)) {
                        out.put(text, size);
                        break;
                    }
                    [[fallthrough]];
                case OutputColumn::Kind::Text: out.putString(text, size); break;
                }
            }
            // The opening brace is part of the first column's prefix. Without columns nothing has
            // opened an object, so both braces are written here.
            if (layout.isEmpty())
                out.put("{}");
            else
                out.put('}');
        }
        out.put(']');
    }
    return rows;
}

// Builds the select list of the outermost query and, beside it, the layout by which collect()
// writes the rows. Columns are selected as stored; booleans and jsonb need no SQL around them
// here. The list may add bound values of its own, so it has to be built before the rest of the
// statement adds theirs.
QByteArray RestEngine::selectExpr(const Table& table, const RestQuery& query, SelectBuild& build) const
{
    // A pointer into the caller's query, so the query must live as long as the build is in use.
    build.embedded = &query.embedded;
    auto kindOf = [](const Column& c) {
        switch (c.type) {
        case ColumnType::Boolean: return OutputColumn::Kind::Boolean;
        case ColumnType::Jsonb: return OutputColumn::Kind::Json;
        case ColumnType::Integer:
        case ColumnType::BigInt:
        case ColumnType::Numeric: return OutputColumn::Kind::Number;
        default: return OutputColumn::Kind::Text;
        }
    };
    QByteArrayList exprs;
    const QList<SelectItem> items =
        query.select.isEmpty() ? QList<SelectItem>{SelectItem{SelectItem::Kind::Star}} : query.select;
    for (const SelectItem& item : items) {
        if (item.kind == SelectItem::Kind::Star) {
            for (const Column& c : table.columns) {
                exprs << shownColumn(table, column("t0", c.name), c.name, "t0", build);
                addOutput(build, c.name, kindOf(c));
            }
        } else if (item.kind == SelectItem::Kind::Column) {
            const Column& c = columnOrThrow(table, item.name);
            exprs << shownColumn(table, column("t0", c.name), c.name, "t0", build);
            addOutput(build, item.key(), kindOf(c));
        } else {
            exprs << embedExpr(table, "t0", item, {}, build);
            addOutput(build, item.key(), OutputColumn::Kind::Json);
        }
    }
    // Options for an embed that isn't in the select list would otherwise have no effect and no
    // sign of it. The check can run only here, after all embeds, nested ones included, have marked
    // the paths they used.
    for (auto it = query.embedded.keyBegin(); it != query.embedded.keyEnd(); ++it) {
        if (!build.usedPaths.contains(*it))
            throw RestError(400, "PGRST108", QString("'%1' is not an embedded resource in this request").arg(*it));
    }
    // A SELECT needs at least one expression; this one has no layout entry and appears nowhere in
    // the answer.
    return exprs.isEmpty() ? QByteArray("NULL") : exprs.join(", ");
}

// The one WHERE of every read of matching rows (list, head count, update and delete
// targets), so that whatever narrows a list narrows its count the same way; it holds the
// caller's read rule too.
QByteArray RestEngine::filterClause(const Call& call, QVariantList& params) const
{
    checkColumnsUsable(call.table, call.query.where, call.query.order, call.who);
    // The request's filter stands in its own parentheses. Without them, a OR b followed by AND and
    // the rule would be read as a OR (b AND rule), and rows matching a would come back whatever
    // the rule says.
    QByteArray sql = " WHERE (" + whereExpr(call.table, "t0", call.query.where, params) + ") AND (";
    sql += readCondition(call.table, "t0", call.who, params) + ")";
    return sql;
}

// A view shows the rows of its table that the caller may read there, as a view that runs
// with its invoker's rights does on the hosted project.
QByteArray RestEngine::readCondition(const Table& table, const QByteArray& alias, const AccessContext& who,
                                     QVariantList& params) const
{
    if (table.viewOf.isEmpty())
        return policy_.condition(table.name, AccessOp::Read, RowRef::of(QString::fromUtf8(alias)), who, params);
    // A view row carries the rowid of the table row it shows. The condition follows it back to
    // that row, under the alias v0, and asks the table's read rule there, so views need no rules
    // of their own.
    QByteArray sql = "EXISTS (SELECT 1 FROM " + quoteIdent(table.viewOf) + " v0 WHERE v0.rowid = " + alias + "."
                     + quoteIdent(kViewRowid) + " AND ("
                     + policy_.condition(table.viewOf, AccessOp::Read, RowRef::of(QStringLiteral("v0")), who, params)
                     + ")";
    // A view that shows a column a column rule hides shows only the rows whose column the
    // caller reads, as such a view on the hosted project does.
    for (const QString& base : table.viewReads) {
        if (policy_.hidesColumn(table.viewOf, base))
            sql += " AND (" + policy_.columnCondition(table.viewOf, base, RowRef::of(QStringLiteral("v0")), who, params)
                   + ")";
    }
    return sql + ")";
}

// Wraps a column that is hidden from some callers. The CASE has no ELSE, so where the condition
// fails the row stays and its value is null. The condition's values are added here while its text
// stands before expr; expr must therefore bring no placeholders, or the order of the values would
// no longer fit.
QByteArray RestEngine::shownColumn(const Table& table, const QByteArray& expr, const QString& column,
                                   const QString& alias, SelectBuild& build) const
{
    if (build.who->admin || !policy_.hidesColumn(table.name, column))
        return expr;
    return "CASE WHEN (" + policy_.columnCondition(table.name, column, RowRef::of(alias), *build.who, build.params)
           + ") THEN " + expr + " END";
}

void RestEngine::checkColumnsUsable(const Table& table, const FilterNode& where, const QList<OrderTerm>& order,
                                    const AccessContext& who) const
{
    // Admins may filter and sort by any column. For others a hidden column is refused outright,
    // even where they could read it in some rows: which rows match a filter such as gt.100, or how
    // they sort, would tell the value without showing it.
    if (who.admin)
        return;
    QStringList used;
    for (const OrderTerm& term : order)
        used << term.column;
    // Visits the whole filter tree with a list of nodes still to do in place of recursion. The
    // order of the visit doesn't matter, as it just gathers column names.
    QList<const FilterNode*> pending{&where};
    while (!pending.isEmpty()) {
        const FilterNode* node = pending.takeLast();
        if (node->kind == FilterNode::Kind::Condition)
            used << node->column;
        for (const FilterNode& child : node->children)
            pending << &child;
    }
    for (const QString& column : used) {
        if (policy_.hidesColumn(table.name, column))
            throw RestError(403, "42501", QString("permission denied for table %1").arg(table.name));
    }
}

RestEngine::RowSet RestEngine::selectRows(const Call& call) const
{
    SelectBuild build;
    build.who = &call.who;
    QByteArray sql =
        "SELECT " + selectExpr(call.table, call.query, build) + " FROM " + quoteIdent(call.table.name) + " t0";
    // The same list goes on from the select list's values. The filter, the read rule and last the
    // two page numbers follow, as their placeholders do in the text.
    QVariantList& params = build.params;
    sql += filterClause(call, params);
    sql += orderExpr(call.table, "t0", call.query.order);
    if (call.query.limit || call.query.offset) {
        sql += " LIMIT ? OFFSET ?";
        params << call.query.limit.value_or(-1) << call.query.offset.value_or(0);
    }
    auto statement = db_.prepare(sql);
    statement->bindAll(params);
    return collect(*statement, build.layout);
}

// Reads written rows back with the request's select list; its filter, order and paging play no
// part. A row the caller may not read drops out without an error, so callers compare the count
// with the number of rowids they gave.
RestEngine::RowSet RestEngine::rowsByRowid(const Call& call, const QList<qint64>& rowids) const
{
    SelectBuild build;
    build.who = &call.who;
    QByteArray sql = "SELECT " + selectExpr(call.table, call.query, build) + " FROM json_each(?) ids JOIN "
                     + quoteIdent(call.table.name) + " t0 ON t0.rowid = ids.value WHERE ";
    // Added after the select list's values and before those of the read rule, since json_each
    // stands in the FROM between them.
    build.params << rowidListParam(rowids);
    sql += policy_.condition(call.table.name, AccessOp::Read, RowRef::of("t0"), call.who, build.params);
    // The key of json_each is the position in the array, so rows come back as they were given:
    // [9,4] returns row 9, then row 4.
    auto statement = db_.prepare(sql + " ORDER BY ids.key");
    statement->bindAll(build.params);
    return collect(*statement, build.layout);
}

// Picks the rows a write will touch before it touches them, so that later steps work on a fixed
// set even if the change makes a row stop matching the filter. Both the read rule and the rule for
// op must hold. A row that fails either is left out, not reported. Order and paging of the query
// are not applied.
QList<qint64> RestEngine::matchingRowids(const Call& call, AccessOp op) const
{
    QVariantList params;
    QByteArray sql =
        "SELECT t0.rowid FROM " + quoteIdent(call.table.name) + " t0" + filterClause(call, params) + " AND (";
    sql += policy_.condition(call.table.name, op, RowRef::of("t0"), call.who, params) + ")";
    auto statement = db_.prepare(sql);
    statement->bindAll(params);
    QList<qint64> rowids;
    while (statement->step())
        rowids << statement->int64(0);
    return rowids;
}

// Counts the rows before paging. An aggregate without grouping yields exactly one row, so the step
// needs no test.
qint64 RestEngine::count(const Call& call) const
{
    QVariantList params;
    const QByteArray sql = "SELECT count(*) FROM " + quoteIdent(call.table.name) + " t0" + filterClause(call, params);
    auto statement = db_.prepare(sql);
    statement->bindAll(params);
    statement->step();
    return statement->int64(0);
}

// Tells whether the rule for op fails in at least one of these rows. Given changes, it judges the
// rows as they would be afterwards: a new site_id takes the place of the stored one in the rule,
// and columns not named keep their stored values. Without changes it judges what is stored now. No
// rows means nothing is broken.
bool RestEngine::anyBreaks(const Call& call, AccessOp op, const QList<qint64>& rowids,
                           const QList<QPair<QString, QVariant>>& changes) const
{
    if (rowids.isEmpty())
        return false;
    RowRef row = RowRef::of("t0");
    for (const auto& [column, value] : changes)
        row.values.insert(column, value);
    QVariantList params{rowidListParam(rowids)};
    QByteArray sql =
        "SELECT 1 FROM " + quoteIdent(call.table.name) + " t0 WHERE t0.rowid IN (SELECT value FROM json_each(?)) AND (";
    // IS NOT 1 also catches a rule that comes out as NULL. A plain NOT would turn NULL into NULL
    // again, and such a row would pass unnoticed.
    sql += policy_.condition(call.table.name, op, row, call.who, params) + ") IS NOT 1 LIMIT 1";
    auto statement = db_.prepare(sql);
    statement->bindAll(params);
    return statement->step();
}

// The row isn't stored yet, so the rule is asked of the proposed values alone, without a table. A
// result of NULL counts as a refusal.
bool RestEngine::allows(const Call& call, AccessOp op, const QHash<QString, QVariant>& row) const
{
    QVariantList params;
    const QByteArray condition = policy_.condition(call.table.name, op, RowRef::fromValues(row), call.who, params);
    auto statement = db_.prepare("SELECT coalesce((" + condition + "), 0)");
    statement->bindAll(params);
    return statement->step() && statement->int64(0) == 1;
}

void RestEngine::checkSiteLinks(const Call& call, const QList<qint64>& rowids, const QStringList& changed) const
{
    for (const SiteLink& link : schema_.siteLinks()) {
        if (link.table != call.table.name || rowids.isEmpty())
            continue;
        // An update is checked when it sets the link or what decides the row's site.
        const QList<SiteStep> path = schema_.sitePath(link.table).value_or(QList<SiteStep>());
        // Without a path the row names its site itself, in site_id. Otherwise the site is reached
        // through other rows, and the first step's column decides which, so a change to that
        // column can move the row to another site.
        const QString siteColumn = path.isEmpty() ? QStringLiteral("site_id") : path.first().column;
        if (!changed.isEmpty() && !changed.contains(link.column) && !changed.contains(siteColumn))
            continue;
        const Table* target = schema_.table(link.target);
        const QByteArray column = "t0." + quoteIdent(link.column);
        // Left unfinished on purpose: it ends with the target row's site, and the comparison with
        // this row's site is added below, in one of two forms.
        const QByteArray named = "SELECT 1 FROM " + quoteIdent(target->name) + " x WHERE x."
                                 + quoteIdent(target->primaryKey.first()) + " = " + column + " AND "
                                 + siteOfRowSql(schema_, target->name, "x");
        const QByteArray site = siteOfRowSql(schema_, link.table, "t0");
        // A link that may name a gone row is refused only for a row of another site.
        const QByteArray wrong = link.missingOk ? "EXISTS (" + named + " IS NOT " + site + ")"
                                                : "NOT EXISTS (" + named + " IS " + site + ")";
        // Say a row of site 1 links to row 5. If row 5 belongs to site 2, both forms refuse the
        // write. If row 5 doesn't exist, the strict form refuses it and the missingOk form lets it
        // pass. A link that is null is not examined. IS and IS NOT treat two missing sites as
        // equal where = would give NULL.
        auto statement = db_.prepare("SELECT " + column + " FROM " + quoteIdent(call.table.name)
                                     + " t0 WHERE t0.rowid IN (SELECT value FROM json_each(?)) AND " + column
                                     + " IS NOT NULL AND " + wrong + " LIMIT 1");
        statement->bind(1, rowidListParam(rowids));
        if (statement->step())
            throw RestError(409, "23503",
                            QString("insert or update on table \"%1\" violates foreign key constraint \"%1_%2_site\"")
                                .arg(call.table.name, link.column),
                            QString("Key (%1)=(%2) is not present in table \"%3\" of the same site.")
                                .arg(link.column, statement->text(0), link.target));
    }
}

// As the text bound: only a column the write sets (`changed`; all when empty) is measured.
void RestEngine::checkJsonLimits(const Call& call, const QList<qint64>& rowids, const QStringList& changed) const
{
    for (const JsonLimit& limit : schema_.jsonLimits()) {
        if (limit.table != call.table.name || rowids.isEmpty()
            || (!changed.isEmpty() && !changed.contains(limit.column)))
            continue;
        const QByteArray column = "t0." + quoteIdent(limit.column);
        // length() counts characters for text and bytes for a blob, so the cast makes it measure
        // bytes. json_valid comes first because json_type raises an error on malformed text. The
        // list limit applies only where the key holds an array.
        auto statement = db_.prepare("SELECT 1 FROM " + quoteIdent(call.table.name)
                                     + " t0 WHERE t0.rowid IN (SELECT value FROM json_each(?)) AND (length(CAST("
                                     + column + " AS BLOB)) > ? OR (json_valid(" + column + ") AND json_type(" + column
                                     + ", ?) = 'array' AND json_array_length(" + column + ", ?) > ?)) LIMIT 1");
        // The key becomes a JSON path, $.items for items, and is bound twice: once to look at the
        // type and once to count the entries.
        const QString path = "$." + limit.listKey;
        statement->bindAll({rowidListParam(rowids), limit.maxBytes, path, path, limit.maxItems});
        if (statement->step())
            throw RestError(400, "23514",
                            QString("new row for relation \"%1\" violates check constraint \"%1_%2_size\"")
                                .arg(call.table.name, limit.column),
                            QString("%1 is at most %2 bytes with at most %3 entries in %4.")
                                .arg(limit.column)
                                .arg(limit.maxBytes)
                                .arg(limit.maxItems)
                                .arg(limit.listKey));
    }
}

// Text is bounded in characters, also each string inside a jsonb column, as the hosted
// project's trigger access.bound_text does: only the columns a write sets (`changed`; all
// when empty), so a row stored before the bound can still be marked deleted. One statement
// measures every bounded column and names the first one past its bound.
void RestEngine::checkTextLimits(const Call& call, const QList<qint64>& rowids, const QStringList& changed) const
{
    if (rowids.isEmpty())
        return;
    // tooLong and measured grow together. The number of a test is thus also the index of the
    // column and bound it belongs to, which is how the name is found again at the end.
    QByteArrayList tooLong;
    QList<QPair<QString, qint64>> measured;
    for (const Column& c : call.table.columns) {
        if ((c.type != ColumnType::Text && c.type != ColumnType::Jsonb)
            || (!changed.isEmpty() && !changed.contains(c.name)))
            continue;
        const std::optional<qint64> bound = schema_.textBound(call.table.name, c.name);
        if (!bound)
            continue;
        const QByteArray column = "t0." + quoteIdent(c.name);
        const QByteArray most = QByteArray::number(*bound);
        // json_tree visits the values of a jsonb column at any depth, so a long string deep inside
        // a document is found as well. It compares j.atom, the value, so object keys aren't
        // measured.
        tooLong << (c.type == ColumnType::Text
                        ? "length(" + column + ") > " + most
                        : "(json_valid(" + column + ") AND EXISTS (SELECT 1 FROM json_tree(" + column
                              + ") j WHERE j.type = 'text' AND length(j.atom) > " + most + "))");
        measured.append({c.name, *bound});
    }
    if (measured.isEmpty())
        return;
    // Builds CASE WHEN first test THEN 0 WHEN second test THEN 1 and so on. A row past several
    // bounds answers with the lowest number, that is, with the column that comes first in the
    // table.
    QByteArray which = "CASE";
    for (qsizetype i = 0; i < tooLong.size(); ++i)
        which += " WHEN " + tooLong[i] + " THEN " + QByteArray::number(i);
    auto statement = db_.prepare("SELECT " + which + " END FROM " + quoteIdent(call.table.name)
                                 + " t0 WHERE t0.rowid IN (SELECT value FROM json_each(?)) AND (" + tooLong.join(" OR ")
                                 + ") LIMIT 1");
    statement->bind(1, rowidListParam(rowids));
    if (!statement->step())
        return;
    const auto& [name, most] = measured.value(statement->int64(0));
    throw RestError(
        400, "23514",
        QString("new row for relation \"%1\" violates check constraint \"%1_%2_text\"").arg(call.table.name, name),
        QString("%1 is at most %2 characters.").arg(name).arg(most));
}

// Every check a written row must pass, whichever call wrote it (an insert, an update, an
// upsert, a child replace, a document save): a new call cannot forget one. `changed` names
// an update's columns; empty for an insert.
void RestEngine::checkWrittenRows(const Call& call, const QList<qint64>& rowids, const QStringList& changed) const
{
    // Reads the rows as stored, so it belongs after the write and before the commit. The first
    // check that fails throws, so a row with several faults reports the site link first, then the
    // JSON size, then the text length.
    checkSiteLinks(call, rowids, changed);
    checkJsonLimits(call, rowids, changed);
    checkTextLimits(call, rowids, changed);
}

// Columns the caller may not change in these rows (AccessPolicy::forbiddenChange): an own
// profile's role, site, activation and flags, a site an owner's row is pinned to, a column
// only its "set" holder gives a value. Refused as the hosted triggers refuse them.
void RestEngine::checkChangesAllowed(const Call& call, const QList<QPair<QString, QVariant>>& changes,
                                     const QList<qint64>& rowids) const
{
    if (rowids.isEmpty())
        return;
    QVariantList params{rowidListParam(rowids)};
    QByteArray sql =
        "SELECT 1 FROM " + quoteIdent(call.table.name) + " t0 WHERE t0.rowid IN (SELECT value FROM json_each(?)) AND (";
    // The policy gives a condition that is true where one of the changes is forbidden. One such
    // row is enough to refuse the whole write, the permitted rows too.
    sql += policy_.forbiddenChange(call.table.name, "t0", changes, call.who, params) + ") LIMIT 1";
    auto statement = db_.prepare(sql);
    statement->bindAll(params);
    if (statement->step())
        throw rowSecurityError(call.table.name);
}

HttpResponse RestEngine::rowsResponse(const HttpRequest& request, int status, const RowSet& rows) const
{
    if (wantsSingleObject(request)) {
        // A client that asks for one object gets an error for none and for several, not an empty
        // answer or an arbitrary first row.
        if (rows.count != 1)
            throw RestError(406, "PGRST116", "Cannot coerce the result to a single JSON object",
                            QString("The result contains %1 rows").arg(rows.count));
        // Exactly one row, so cutting the first and last character turns [{"id":1}] into {"id":1}
        // without parsing it.
        return jsonResponse(status, rows.json.mid(1, rows.json.size() - 2),
                            "application/vnd.pgrst.object+json; charset=utf-8");
    }
    return jsonResponse(status, rows.json);
}

HttpResponse RestEngine::writtenRows(const HttpRequest& request, const Call& call, int status,
                                     const QList<qint64>& rowids) const
{
    // Without a representation an insert answers 201, and an update or delete turns its 200 into
    // 204, as there is no body. The rows are then not read back, so their readability isn't tested
    // either.
    if (!call.prefer.representation)
        return jsonResponse(status == 201 ? 201 : 204, {});
    const RowSet rows = rowsByRowid(call, rowids);
    // Rows handed back must be readable, as the hosted project checks them on RETURNING.
    if (rows.count < rowids.size())
        throw rowSecurityError(call.table.name);
    return rowsResponse(request, status, rows);
}

HttpResponse RestEngine::read(const HttpRequest& request, const Call& givenCall)
{
    RestQuery query = givenCall.query;
    const QByteArray range = request.header("Range");
    // The header counts only when the query string has neither limit nor offset. Both ends are
    // inclusive: 10-19 gives offset 10 and limit 19 - 10 + 1 = 10, and 50- gives offset 50 without
    // a limit.
    if (!query.limit && !query.offset && !range.isEmpty()) {
        const QList<QByteArray> bounds = range.split('-');
        const qint64 from = bounds.value(0).toLongLong();
        query.offset = from;
        if (!bounds.value(1).isEmpty())
            query.limit = bounds.value(1).toLongLong() - from + 1;
    }
    const Call call{givenCall.table, query, givenCall.prefer, givenCall.who};
    // Rows and their count from one state of the database, whatever commits between the two.
    std::optional<SqliteTransaction> transaction;
    // Needed only where rows and total come from two statements. A head answer takes both numbers
    // from one count.
    if (request.method != "HEAD" && call.prefer.countExact)
        transaction.emplace(db_, SqliteTransaction::Kind::read);
    const qint64 first = query.offset.value_or(0);
    qint64 shown = 0;
    std::optional<qint64> total;
    HttpResponse response;
    if (request.method == "HEAD") {
        // A head answer has no body: one count(*) gives both the span and the total. The
        // select and order are still checked, so a bad column fails as it does for a list.
        SelectBuild unused;
        unused.who = &call.who;
        selectExpr(call.table, query, unused);
        orderExpr(call.table, "t0", query.order);
        total = count(call);
        // With 42 matches, offset 40 and limit 10, 2 rows remain past the offset and the limit
        // doesn't cut them, so 2 are shown. An offset past the end gives 0, not a negative number.
        shown = std::max<qint64>(0, *total - first);
        if (query.limit)
            shown = std::min(shown, std::max<qint64>(0, *query.limit));
        response = jsonResponse(200, {});
    } else {
        const RowSet rows = selectRows(call);
        shown = rows.count;
        response = rowsResponse(request, 200, rows);
    }
    if (call.prefer.countExact && !total)
        total = count(call);
    // Those 2 rows from offset 40 give 40-41, and with an exact count the header reads 40-41/42.
    // Nothing shown is written as *, and so is a total nobody asked for.
    const QString span = shown == 0 ? QString("*") : QString("%1-%2").arg(first).arg(first + shown - 1);
    const QString totalText = call.prefer.countExact ? QString::number(*total) : QString("*");
    response.headers.append({"Content-Range", (span + "/" + totalText).toUtf8()});
    if (transaction)
        transaction->commit();
    return response;
}

// The columns the request sets: those of its columns parameter, or else the keys of all rows
// together. With the parameter, keys outside it are ignored later on and don't fail here. An entry
// that isn't an object adds no keys; insertRows refuses it.
QStringList RestEngine::insertedColumns(const Table& table, const QJsonArray& rows, const RestQuery& query) const
{
    QStringList given;
    if (query.columns) {
        given = *query.columns;
    } else {
        for (const QJsonValue& row : rows) {
            for (const QString& key : row.toObject().keys()) {
                if (!given.contains(key))
                    given << key;
            }
        }
    }
    for (const QString& name : given) {
        if (!table.column(name))
            throw RestError(
                400, "PGRST204",
                QString("Could not find the '%1' column of '%2' in the schema cache").arg(name, table.name));
    }
    return given;
}

QByteArray RestEngine::insertSql(const Table& table, const RestQuery& query, const Prefer& prefer) const
{
    QByteArrayList names, marks;
    // Names all columns of the table, whichever the request gives, so one prepared statement
    // serves all rows. insertRows binds in this same order.
    for (const Column& c : table.columns) {
        names << quoteIdent(c.name);
        marks << "?";
    }
    QByteArray sql =
        "INSERT INTO " + quoteIdent(table.name) + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")";
    if (prefer.mergeDuplicates || prefer.ignoreDuplicates) {
        const QStringList conflict = query.onConflict.isEmpty() ? table.primaryKey : query.onConflict;
        // SQLite would reject a conflict target without a unique key behind it, but for a merge
        // the statement names no target at all, so the question has to be asked here for both
        // resolutions.
        if (!table.hasConflictTarget(conflict))
            throw RestError(400, "42P10",
                            "there is no unique or exclusion constraint matching the ON CONFLICT columns");
        // A merged row is changed before this statement runs (insertRows): the statement only
        // ever inserts, so no conflict can bypass the update's guards.
        if (prefer.ignoreDuplicates) {
            QByteArrayList target;
            for (const QString& c : conflict)
                target << quoteIdent(c);
            sql += " ON CONFLICT (" + target.join(", ") + ") DO NOTHING";
        }
    }
    // A row skipped by DO NOTHING returns no rowid and is therefore missing from the answer.
    return sql + " RETURNING rowid";
}

// Looks up the stored row with the same key and asks no access rule: a row hidden from the caller
// conflicts just the same, and insertRows then decides whether it may be updated. insertSql has
// already made sure the columns form a unique key, so the first match is the one.
std::optional<qint64> RestEngine::conflictingRowid(const Call& call, const QHash<QString, QVariant>& row) const
{
    const QStringList conflict = call.query.onConflict.isEmpty() ? call.table.primaryKey : call.query.onConflict;
    QByteArrayList conditions;
    QVariantList params;
    for (const QString& c : conflict) {
        if (!row.value(c).isValid())
            return std::nullopt; // NULLs never conflict
        conditions << quoteIdent(c) + " = ?";
        params << row.value(c);
    }
    auto statement =
        db_.prepare("SELECT rowid FROM " + quoteIdent(call.table.name) + " WHERE " + conditions.join(" AND "));
    statement->bindAll(params);
    if (!statement->step())
        return std::nullopt;
    return statement->int64(0);
}

// Every proposed row must pass the insert rule (also when an upsert ends as an update, as
// on the hosted project); a row an upsert overwrites must be one the caller may update, and
// its change runs as a PATCH of the same values does (changeRows). `checked`: the caller's
// row rules apply; without, only the checks of every written row (an account function's
// profile, which the function has already allowed).
QList<qint64> RestEngine::insertRows(const Call& call, const QJsonArray& rows, bool checked)
{
    const Table& table = call.table;
    // Unknown columns are refused here, before the first row is written, and the names that remain
    // can be looked up in the table without a null test.
    QStringList given = insertedColumns(table, rows, call.query);
    // Columns the server stamps are taken out of what the caller gave. In the loop below they then
    // count as not given and receive their default, whatever the request holds.
    if (checked && !call.who.admin)
        given.removeIf([&](const QString& name) { return table.column(name)->stampedByServer; });
    auto statement = db_.prepare(insertSql(table, call.query, call.prefer));
    const QStringList conflict = call.query.onConflict.isEmpty() ? table.primaryKey : call.query.onConflict;
    // All rows touched, in the order of the request, for the answer. The second list holds just
    // the new ones: merged rows have been through the checks in changeRows, so the last step
    // leaves them out.
    QList<qint64> rowids;
    QList<qint64> inserted;
    for (const QJsonValue& value : rows) {
        if (!value.isObject())
            throw RestError(400, "PGRST102", "All object keys must match");
        const QJsonObject row = value.toObject();
        QHash<QString, QVariant> values;
        // Take the rows {"a":1} and {"b":2}. Both a and b are given, so b is null in the first row
        // and a in the second; with missing=default they get their defaults. A column c that
        // neither row names gets its default in both.
        for (const Column& c : table.columns) {
            // A listed key missing from this row is null unless defaults were asked for.
            if (row.contains(c.name) && given.contains(c.name))
                values.insert(c.name, ValueCodec::fromJson(c, row.value(c.name)));
            else if (given.contains(c.name) && !call.prefer.missingDefault)
                values.insert(c.name, QVariant());
            else
                values.insert(c.name, ValueCodec::defaultFor(c, call.who.userId));
        }
        if (checked && !allows(call, AccessOp::Insert, values))
            throw rowSecurityError(table.name);
        if (call.prefer.mergeDuplicates) {
            if (const auto existing = conflictingRowid(call, values)) {
                // Asks the update rule of the stored row as it is, with the USING wording in the
                // error. changeRows then asks it of the row with its new values, so both states
                // must be allowed.
                if (checked && anyBreaks(call, AccessOp::Update, {*existing}))
                    throw rowSecurityError(table.name, true);
                QList<QPair<QString, QVariant>> changes;
                // The conflict columns are equal already, which is how the row was found. Columns
                // the request doesn't give are left out too, so a merge leaves them as stored and
                // doesn't reset them to defaults.
                for (const QString& column : given) {
                    if (!conflict.contains(column))
                        changes.append({column, values.value(column)});
                }
                if (changes.isEmpty())
                    continue; // nothing to merge: the stored row stays, as DO NOTHING leaves it
                changeRows(call, {*existing}, changes);
                rowids << *existing;
                continue;
            }
        }
        // SQLite numbers its parameters from 1.
        int index = 1;
        for (const Column& c : table.columns)
            statement->bind(index++, values.value(c.name));
        // Steps until the statement is done, which also completes the insert. The reset afterwards
        // makes it ready for the next row's values.
        while (statement->step()) {
            rowids << statement->int64(0);
            inserted << rowids.last();
        }
        statement->reset();
    }
    checkWrittenRows(call, inserted);
    return rowids;
}

HttpResponse RestEngine::insert(const HttpRequest& request, const Call& call)
{
    QJsonParseError parseStatus;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseStatus);
    if (parseStatus.error != QJsonParseError::NoError || (!doc.isArray() && !doc.isObject()))
        throw RestError(400, "PGRST102", "Empty or invalid json");
    // A single object is treated as a list of one row.
    const QJsonArray rows = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    // Counted before the transaction begins, so a request that is too large is turned away before
    // any database work.
    checkRowsPerWrite(rows.size(), QString("An insert into \"%1\"").arg(call.table.name));
    SqliteTransaction transaction(db_);
    const QList<qint64> rowids = insertRows(call, rows, true);
    // The answer is made before the commit, because reading the rows back can still refuse the
    // request, and the write must then not stay.
    HttpResponse response = writtenRows(request, call, 201, rowids);
    commitWrite(transaction);
    return response;
}

HttpResponse RestEngine::update(const HttpRequest& request, const Call& call)
{
    QJsonParseError parseStatus;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseStatus);
    if (parseStatus.error != QJsonParseError::NoError || !doc.isObject())
        throw RestError(400, "PGRST102", "Empty or invalid json");
    SqliteTransaction transaction(db_);
    const QList<qint64> rowids = updateRows(call, doc.object());
    // Reads the rows in their new state, still inside the transaction. A change that takes a row
    // out of the caller's sight is refused here when the rows are to be returned.
    HttpResponse response = writtenRows(request, call, 200, rowids);
    commitWrite(transaction);
    return response;
}

QList<qint64> RestEngine::updateRows(const Call& call, const QJsonObject& body)
{
    // Gathers the changes by column. A name the table doesn't have fails the request even when no
    // row matches.
    QList<QPair<QString, QVariant>> changes;
    for (auto it = body.begin(); it != body.end(); ++it) {
        const Column* c = call.table.column(it.key());
        if (!c)
            throw RestError(
                400, "PGRST204",
                QString("Could not find the '%1' column of '%2' in the schema cache").arg(it.key(), call.table.name));
        if (c->stampedByServer && !call.who.admin)
            continue; // the stored value stays
        changes.append({c->name, ValueCodec::fromJson(*c, it.value())});
    }
    // One request never rewrites a whole table (the hosted project's safe-update rule).
    if (call.query.where.children.isEmpty())
        throw RestError(400, "21000", "UPDATE requires a WHERE clause");
    // Rows the caller sees but may not update are not among these, so such a request succeeds with
    // fewer rows, or none, and raises no error. The row limit can be tested only now, since the
    // filter decides how many there are.
    const QList<qint64> rowids = matchingRowids(call, AccessOp::Update);
    checkRowsPerWrite(rowids.size(), QString("An update of \"%1\"").arg(call.table.name));
    changeRows(call, rowids, changes);
    return rowids;
}

// Every path that changes stored rows comes here (a PATCH, the conflict path of an upsert, a
// document save's row write), so each change passes the same guards: the column guards and
// pinned columns, the update rule before and after, and the checks of every written row.
void RestEngine::changeRows(const Call& call, const QList<qint64>& rowids, QList<QPair<QString, QVariant>> changes)
{
    // The columns the caller named. A change the policy adds on its own gives way to a named one,
    // so the caller's value isn't silently replaced; it stands and has to pass the guards below.
    QStringList given;
    for (const auto& change : changes)
        given << change.first;
    for (const auto& implied : policy_.impliedChanges(call.table.name, changes, call.who)) {
        if (!given.contains(implied.first))
            changes.append(implied);
    }
    checkChangesAllowed(call, changes, rowids);
    // Checked before the write too: a row that would leave what the caller may update
    // answers as the hosted project does, never with a unique-key clash that tells of a
    // row the caller cannot see.
    if (anyBreaks(call, AccessOp::Update, rowids, changes))
        throw rowSecurityError(call.table.name);
    // Must run before the UPDATE: it compares the new values with the stored ones, and afterwards
    // there would be no difference left to find.
    const QStringList changed = columnsChanged(call, rowids, changes);
    QByteArrayList sets;
    QVariantList params;
    for (const auto& [column, value] : changes) {
        sets << quoteIdent(column) + " = ?";
        params << value;
    }
    // Without columns or rows there is no statement to run, as SET can't be empty. The rowids are
    // bound last, after the values of SET, as their placeholder comes last.
    if (!sets.isEmpty() && !rowids.isEmpty()) {
        auto statement = db_.prepare("UPDATE " + quoteIdent(call.table.name) + " SET " + sets.join(", ")
                                     + " WHERE rowid IN (SELECT value FROM json_each(?))");
        params << rowidListParam(rowids);
        statement->bindAll(params);
        statement->step();
    }
    // Asks the rule once more, now of the rows as the database holds them and not as the changes
    // foretold them.
    if (anyBreaks(call, AccessOp::Update, rowids))
        throw rowSecurityError(call.table.name);
    // An empty list means an insert to the checks, and they would measure all columns. When
    // nothing changed they get a list with one empty name instead, which matches no column, so
    // nothing is measured.
    checkWrittenRows(call, rowids, changed.isEmpty() ? QStringList{QString()} : changed);
}

// The columns whose value `changes` makes different in one of the rows at least. As the
// hosted triggers, the checks of written rows measure only these: a value sent back as it
// was (a document saved whole) is not measured again, so an older row keeps what it holds.
QStringList RestEngine::columnsChanged(const Call& call, const QList<qint64>& rowids,
                                       const QList<QPair<QString, QVariant>>& changes) const
{
    QStringList out;
    if (changes.isEmpty() || rowids.isEmpty())
        return out;
    QByteArrayList differs;
    QVariantList params;
    for (const auto& [column, value] : changes) {
        // IS NOT gives 1 where a row differs and treats two NULLs as equal; max() gathers that
        // over the rows. With titles A and B stored and A sent, the rows give 0 and 1, the maximum
        // is 1, and title counts as changed.
        differs << "max(" + quoteIdent(column) + " IS NOT ?)";
        params << value;
    }
    params << rowidListParam(rowids);
    auto statement = db_.prepare("SELECT " + differs.join(", ") + " FROM " + quoteIdent(call.table.name)
                                 + " WHERE rowid IN (SELECT value FROM json_each(?))");
    statement->bindAll(params);
    if (statement->step()) {
        // Result column i belongs to changes[i], as both lists were built in the same order.
        for (qsizetype i = 0; i < changes.size(); ++i) {
            if (statement->int64(int(i)) == 1)
                out << changes[i].first;
        }
    }
    return out;
}

HttpResponse RestEngine::remove(const HttpRequest& request, const Call& call)
{
    if (call.query.where.children.isEmpty())
        throw RestError(400, "21000", "DELETE requires a WHERE clause");
    SqliteTransaction transaction(db_);
    const QList<qint64> rowids = matchingRowids(call, AccessOp::Delete);
    // The answer has to be made before the DELETE, as the rows can't be read afterwards. If they
    // are to be returned and one can't be, this throws and nothing is deleted.
    HttpResponse response = writtenRows(request, call, 200, rowids);
    auto statement =
        db_.prepare("DELETE FROM " + quoteIdent(call.table.name) + " WHERE rowid IN (SELECT value FROM json_each(?))");
    statement->bind(1, rowidListParam(rowids));
    statement->step();
    commitWrite(transaction);
    return response;
}

// The hosted project's replace_children: the new rows in and every other row of the parent
// out, under the caller's rules; the caller holds the transaction, so on any failure
// nothing changes.
QByteArray RestEngine::replaceRows(const QJsonObject& args, const AccessContext& who)
{
    const QJsonValue target = args.value("child_table");
    const QJsonObject parent = args.value("parent_key").toObject();
    const QJsonValue rows = args.value("new_rows");
    // toObject() gives an empty object for anything that isn't one, so one test covers a wrong
    // type and an empty key. An empty key must not get through: without a condition, all the
    // table's rows would count as children to be replaced.
    if (!target.isString() || parent.isEmpty() || !rows.isArray())
        throw RestError(400, "22023",
                        "replace_children needs child_table, parent_key (an object) and new_rows (an array)");
    const Table& table = tableOrThrow(target.toString());
    if (!table.viewOf.isEmpty() || !table.column("id"))
        throw RestError(400, "22023", QString("'%1' has no child rows to replace").arg(table.name));
    RestQuery ofParent;
    for (auto it = parent.begin(); it != parent.end(); ++it) {
        FilterNode condition;
        condition.kind = FilterNode::Kind::Condition;
        condition.column = columnOrThrow(table, it.key()).name;
        condition.op = "eq";
        // The value becomes text, as it would arrive in a query string, and conditionExpr converts
        // it to the column's type.
        condition.value = json::valueText(it.value());
        ofParent.where.children.append(condition);
    }
    QJsonArray fresh;
    for (const QJsonValue& value : rows.toArray()) {
        if (!value.isObject())
            throw RestError(400, "PGRST102", "All object keys must match");
        QJsonObject row = value.toObject();
        // Ids sent along are dropped, so new rows get theirs by default. The parent's key is
        // written over whatever the row says, so a row can't end up under another parent.
        row.remove("id");
        for (auto it = parent.begin(); it != parent.end(); ++it)
            row.insert(it.key(), it.value());
        fresh.append(row);
    }
    Prefer prefer;
    prefer.representation = true;
    // An empty query: no conflict target for the insert and, when the rows are read back, all
    // columns. The second call differs by its filter on the parent.
    const RestQuery plain;
    const Call insertCall{table, plain, prefer, who};
    const Call parentCall{table, ofParent, prefer, who};
    const QList<qint64> kept = fresh.isEmpty() ? QList<qint64>() : insertRows(insertCall, fresh, true);
    const QSet<qint64> keptSet(kept.begin(), kept.end());
    QList<qint64> doomed;
    // The new rows are in the table by now and match the parent as well, so they must be taken
    // out. With old rows 4 and 5 and new row 9, the match gives 4, 5 and 9, and 4 and 5 are
    // deleted.
    for (qint64 rowid : matchingRowids(parentCall, AccessOp::Delete)) {
        if (!keptSet.contains(rowid))
            doomed << rowid;
    }
    auto statement =
        db_.prepare("DELETE FROM " + quoteIdent(table.name) + " WHERE rowid IN (SELECT value FROM json_each(?))");
    statement->bind(1, rowidListParam(doomed));
    statement->step();
    // A row the caller sees but may not delete would stay beside the new ones.
    for (qint64 rowid : matchingRowids(parentCall, AccessOp::Read)) {
        if (!keptSet.contains(rowid))
            throw rowSecurityError(table.name);
    }
    // Returned in the order of new_rows, as the rowids were collected that way. With no new rows
    // the result is [].
    const RowSet stored = rowsByRowid(insertCall, kept);
    if (stored.count < kept.size())
        throw rowSecurityError(table.name);
    return stored.json;
}

// One row by id: updated with "values" when the caller reaches it; else, for "put", inserted
// as "row" (or "values") with that id: a document's first save, or one retried after a lost
// answer or a failed first try.
QByteArray RestEngine::writeRowById(const QJsonObject& op, const AccessContext& who, bool insertWhenMissing)
{
    const Table& table = tableOrThrow(op.value("table").toString());
    if (!table.viewOf.isEmpty() || !table.column("id"))
        throw RestError(400, "22023", QString("'%1' has no rows by id").arg(table.name));
    const QString id = op.value("id").toString();
    if (id.isEmpty() || !op.value("values").isObject())
        throw RestError(400, "22023", "save_document: a row write needs its id and values (an object)");
    QJsonObject values = op.value("values").toObject();
    // The row is found by the operation's own id. An id among the values is dropped, so an update
    // can't change it.
    values.remove("id");
    RestQuery byId;
    FilterNode condition;
    condition.kind = FilterNode::Kind::Condition;
    condition.column = "id";
    condition.op = "eq";
    condition.value = id;
    byId.where.children.append(condition);
    Prefer prefer;
    prefer.representation = true;
    const Call call{table, byId, prefer, who};
    // The update comes first, and what it finds decides what follows. A save repeated after a lost
    // answer thus meets its own row and updates it, where a second insert would clash.
    QList<qint64> rowids = updateRows(call, values);
    if (rowids.isEmpty() && insertWhenMissing) {
        // The row to insert may hold more than the values to update. Without one, the values serve
        // for both. The id is put in last and wins over one inside the row.
        QJsonObject row = op.value("row").isObject() ? op.value("row").toObject() : values;
        row.insert("id", id);
        rowids = insertRows(call, QJsonArray{row}, true);
    }
    if (rowids.isEmpty())
        throw RestError(404, "P0002", QStringLiteral("해당 자료를 찾을 수 없습니다"),
                        QString("No row of \"%1\" with id %2 to update").arg(table.name, id));
    const RowSet rows = rowsByRowid(call, rowids);
    if (rows.count < rowids.size())
        throw rowSecurityError(table.name);
    // The query asks for one id, so the array's brackets are cut off and the object is returned by
    // itself.
    return rows.json.mid(1, rows.json.size() - 2);
}

// The hosted project's save_document: a document's writes in order (its row, each child
// list, other rows it moves) in one transaction under the caller's rules, answering each
// write's stored rows; on any failure nothing changes.
QByteArray RestEngine::saveDocument(const QJsonObject& args, const AccessContext& who)
{
    const QJsonValue ops = args.value("ops");
    if (!ops.isArray())
        throw RestError(400, "22023", "save_document needs ops (an array)");
    QByteArrayList answers;
    // An operation sees what those before it wrote, so their order counts: a new document's row
    // has to come before its child lists. No operations give an empty array.
    for (const QJsonValue& value : ops.toArray()) {
        // An entry that isn't an object becomes an empty one, has no op, and ends below as an
        // unknown op.
        const QJsonObject op = value.toObject();
        const QString kind = op.value("op").toString();
        if (kind == "put" || kind == "update")
            answers << writeRowById(op, who, kind == "put");
        else if (kind == "replace")
            answers << replaceRows({{"child_table", op.value("table")},
                                    {"parent_key", op.value("parent")},
                                    {"new_rows", op.value("rows")}},
                                   who);
        else
            throw RestError(400, "22023", QString("save_document: unknown op '%1'").arg(kind));
    }
    // The answers are JSON text already and are joined without parsing them again; answer i
    // belongs to operation i.
    return "[" + answers.join(",") + "]";
}

namespace {

// PostgREST finds a function by the names of its arguments: a body naming others (or
// missing one) finds none.
void checkArgumentNames(const QString& function, const QJsonObject& args, QStringList expected)
{
    // Both lists are sorted so that just the set of names matters, not the order in which they are
    // written. The values aren't looked at here.
    QStringList given = args.keys();
    given.sort();
    expected.sort();
    if (given == expected)
        return;
    throw RestError(
        404, "PGRST202",
        QString("Could not find the function public.%1(%2) in the schema cache").arg(function, given.join(", ")),
        QString("Searched for the function public.%1 with parameters %2 or with a single unnamed "
                "json/jsonb parameter, but no matches were found in the schema cache.")
            .arg(function, given.join(", ")),
        QString("Perhaps you meant to call the function public.%1(%2)").arg(function, expected.join(", ")));
}

// Builds the same node a filter such as column=eq.value stands for. Whether the column exists is
// checked later, when conditionExpr writes the SQL.
FilterNode equalsCondition(const QString& column, const QString& value)
{
    FilterNode condition;
    condition.kind = FilterNode::Kind::Condition;
    condition.column = column;
    condition.op = "eq";
    condition.value = value;
    return condition;
}

} // namespace

// The hosted project's heat_index_day: the site's log of the day as a read of it with its
// rounds embedded answers it, with its photo items under "photos", or null. Both reads go
// through the caller's read rules, as the hosted function runs with the caller's rights.
QByteArray RestEngine::heatIndexDay(const QJsonObject& args, const AccessContext& who) const
{
    checkArgumentNames("heat_index_day", args, {"p_site_id", "p_log_date"});
    const Table& logs = tableOrThrow("heat_index_logs");
    // Converts the argument by the column's rules, so a null is recognised here and the filter
    // below gets the value in the column's form.
    const QVariant siteId = ValueCodec::fromJson(columnOrThrow(logs, "site_id"), args.value("p_site_id"));
    const QVariant logDate = ValueCodec::fromJson(columnOrThrow(logs, "log_date"), args.value("p_log_date"));
    if (!siteId.isValid() || !logDate.isValid())
        return "null"; // nothing equals null
    const Prefer prefer;
    RestQuery dayQuery;
    dayQuery.select = RestQueryParser::parseSelect("*,heat_index_measurements(*)");
    dayQuery.where.children << equalsCondition("site_id", siteId.toString())
                            << equalsCondition("log_date", logDate.toString());
    // The key is the embed's path, here its name at the top level. embedExpr looks the order up
    // under it, so it has to match the select text above.
    dayQuery.embedded["heat_index_measurements"].order = RestQueryParser::parseOrder("sort_order.asc.nullslast");
    dayQuery.limit = 1;
    const RowSet day = selectRows({logs, dayQuery, prefer, who});
    if (day.count == 0)
        return "null";
    const QByteArray log = day.json.mid(1, day.json.size() - 2);
    // Parsed for the id alone. The answer is built from the original text, so its numbers and key
    // order stay as selectRows wrote them.
    const QString logId = QJsonDocument::fromJson(log).object().value("id").toString();
    RestQuery photoQuery;
    photoQuery.where.children << equalsCondition("owner_type", "heat_index") << equalsCondition("owner_id", logId);
    photoQuery.order = RestQueryParser::parseOrder("sort_order.asc");
    const RowSet photos = selectRows({tableOrThrow("photo_sheet_items"), photoQuery, prefer, who});
    // The closing brace is cut off and written again after the new key: {"id":"7"} becomes
    // {"id":"7","photos":[]} when there are no photos.
    return log.chopped(1) + ",\"photos\":" + photos.json + "}";
}

HttpResponse RestEngine::callFunction(const HttpRequest& request, const QString& name, const AccessContext& who)
{
    // The name is tested before the method, so an unknown function answers 404 to any method and a
    // known one answers 405 to anything but POST.
    if (name != "replace_children" && name != "save_document" && name != "heat_index_day")
        throw RestError(404, "PGRST202",
                        QString("Could not find the function public.%1 in the schema cache").arg(name));
    if (request.method.toUpper() != "POST")
        throw RestError(405, "PGRST101", "Only POST calls change data");
    QJsonParseError parseStatus;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseStatus);
    if (parseStatus.error != QJsonParseError::NoError || !doc.isObject())
        throw RestError(400, "PGRST102", "Empty or invalid json");
    if (name == "heat_index_day") {
        // One state of the database for the log, its rounds and its photos.
        SqliteTransaction transaction(db_, SqliteTransaction::Kind::read);
        const QByteArray answer = heatIndexDay(doc.object(), who);
        transaction.commit();
        return jsonResponse(200, answer);
    }
    checkCallBounds(name, doc.object());
    SqliteTransaction transaction(db_);
    // Both functions throw on a refusal, which skips the commit; the writes made up to then are
    // not kept.
    const QByteArray answer =
        name == "save_document" ? saveDocument(doc.object(), who) : replaceRows(doc.object(), who);
    commitWrite(transaction);
    return jsonResponse(200, answer);
}

HttpResponse RestEngine::handle(const HttpRequest& request, const QString& tableName, const QByteArray& rawQuery,
                                const AccessContext& who)
{
    if (tableName.startsWith("rpc/")) {
        // SQLite failures are translated here with the function's name in the table's place, as a
        // call may touch several tables.
        try {
            return callFunction(request, tableName.mid(4), who);
        } catch (const SqliteError& error) {
            throw restErrorFromSqlite(error, tableName.mid(4));
        }
    }
    const Table& table = tableOrThrow(tableName);
    // Done outside the try block below, which catches SQLite failures alone. A RestError, from the
    // parser or from any path further down, goes on to the caller unchanged.
    const RestQuery query = RestQueryParser::parse(decodeQueryString(rawQuery));
    const Prefer prefer = parsePrefer(request.header("Prefer"));
    const Call call{table, query, prefer, who};
    try {
        const QByteArray method = request.method.toUpper();
        if (method == "GET" || method == "HEAD")
            return read(request, call);
        // Reads have returned by now, so a view that gets this far is being written to.
        if (!table.viewOf.isEmpty())
            throw RestError(405, "PGRST117", QString("Cannot change the read-only view '%1'").arg(table.name));
        if (method == "POST")
            return insert(request, call);
        if (method == "PATCH")
            return update(request, call);
        if (method == "DELETE")
            return remove(request, call);
    } catch (const SqliteError& error) {
        throw restErrorFromSqlite(error, table.name);
    }
    throw RestError(405, "PGRST117", "Unsupported HTTP method: " + QString::fromUtf8(request.method));
}

void RestEngine::commitWrite(SqliteTransaction& transaction) const
{
    // Runs while the transaction is still open, so if it throws, the commit isn't reached. The
    // write paths of requests end here; reads commit directly and don't call it.
    if (beforeCommit_)
        beforeCommit_();
    transaction.commit();
}

// Counted before the transaction begins: a refused call costs no more than its reading and
// never takes the write lock.
void RestEngine::checkCallBounds(const QString& function, const QJsonObject& args) const
{
    if (function == "replace_children") {
        checkRowsPerWrite(args.value("new_rows").toArray().size(),
                          QString("A replace of \"%1\"").arg(args.value("child_table").toString()));
        return;
    }
    const QJsonArray ops = args.value("ops").toArray();
    // The number of operations has a bound of its own, because a replace with an empty list counts
    // as no rows below and yet still costs its statements.
    if (ops.size() > bounds_.opsPerSave)
        throw writeTooLargeError(
            QString("save_document takes at most %1 writes; this one has %2.").arg(bounds_.opsPerSave).arg(ops.size()));
    qsizetype rows = 0;
    for (const QJsonValue& value : ops) {
        const QJsonObject op = value.toObject();
        // A put or an update counts as one row, a replace as the number of its new rows: one put
        // with replaces of 10 and 5 rows makes 16. Rows that a replace deletes aren't counted.
        rows += op.value("op").toString() == "replace" ? op.value("rows").toArray().size() : 1;
    }
    checkRowsPerWrite(rows, QStringLiteral("A save_document"));
}

void RestEngine::checkRowsPerWrite(qsizetype rows, const QString& what) const
{
    // The bound itself is still allowed; the first row past it is refused.
    if (rows > bounds_.rowsPerWrite)
        throw writeTooLargeError(
            QString("%1 writes at most %2 rows; this one has %3.").arg(what).arg(bounds_.rowsPerWrite).arg(rows));
}

// An insert made by the server itself, not by a request. It runs as admin and without the caller's
// row rules, though the checks of written rows still apply. It opens no transaction and doesn't
// call the hook that runs before a commit.
QJsonObject RestEngine::insertRow(const QString& tableName, const QJsonObject& row)
{
    const Table& table = tableOrThrow(tableName);
    Prefer prefer;
    prefer.missingDefault = true;
    const RestQuery query;
    AccessContext owner;
    owner.admin = true;
    const Call call{table, query, prefer, owner};
    try {
        const QList<qint64> rowids = insertRows(call, QJsonArray{row}, false);
        // Reads the row back from the table, so the result also holds the defaults that were
        // filled in.
        return QJsonDocument::fromJson(rowsByRowid(call, rowids).json).array().at(0).toObject();
    } catch (const SqliteError& error) {
        throw restErrorFromSqlite(error, table.name);
    }
}

} // namespace veltaro::embedded
