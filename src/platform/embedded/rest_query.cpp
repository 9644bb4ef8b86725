/*
 * Turns a request's query string into a RestQuery: selected columns and embeds, filter trees,
 * order, paging and the column lists of a write. decodeQueryString yields the decoded name and
 * value pairs that parse takes, and parse picks a grammar for each by its name. Select lists,
 * logic trees and column filters are read by recursive descent over one Reader, and the first
 * mismatch throws a RestError that ends the parse. A single Budget goes by reference through all
 * of them, so the limits on conditions and select entries hold for the whole request. Names are
 * checked here for their characters, not against a schema.
 */
#include "platform/embedded/rest_query.h"

#include <QUrl>

namespace veltaro::embedded {

namespace {

// Matched exactly and case-sensitively by readOperation, so "EQ" is refused. "not" is missing
// because it is a prefix, consumed before the operator is read.
const QStringList kOperators = {"eq", "neq", "gt", "gte", "lt", "lte", "like", "ilike", "is", "in"};

using Budget = RestQueryParser::Budget;

// Letters and digits are QChar's, so non-ASCII letters pass, and so does a name that starts with a
// digit. The empty name is refused, which is what rejects a blank entry such as the middle one of
// "a,,b".
bool isIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == '_'))
            return false;
    }
    return true;
}

// Blanks around the name are dropped before the check, so "a, b" split at the comma gives "a" and
// "b"; the error quotes the name as it was sent.
QString checkedIdentifier(const QString& name, const QString& context)
{
    const QString trimmed = name.trimmed();
    if (!isIdentifier(trimmed))
        throw parseError("\"failed to parse " + context + " (" + name + ")\"", "unexpected \"" + name + "\"");
    return trimmed;
}

// Walks one parameter value from left to right; no character is read more than a few
// times, so the time is linear in the length whatever the value holds.
class Reader {
public:
    // Keeps a reference to the text, not a copy: the string must outlive the Reader, so a
    // temporary must not be passed.
    Reader(const QString& text, QString context) : text_(text), context_(std::move(context)) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    // Past the end this gives the null QChar, which equals none of the characters the grammar
    // compares with, so callers need no separate end check.
    QChar peek(qsizetype ahead = 0) const { return pos_ + ahead < text_.size() ? text_.at(pos_ + ahead) : QChar(); }
    bool lookingAt(QStringView word) const { return QStringView(text_).mid(pos_).startsWith(word); }
    // A mismatch leaves the position where it was, so callers can try one alternative after
    // another without restoring anything.
    bool accept(QChar c)
    {
        if (atEnd() || text_.at(pos_) != c)
            return false;
        ++pos_;
        return true;
    }
    bool accept(QStringView word)
    {
        if (!lookingAt(word))
            return false;
        pos_ += word.size();
        return true;
    }
    void expect(QChar c)
    {
        if (!accept(c))
            fail(QString("expecting \"%1\"").arg(c));
    }
    void skipSpaces()
    {
        while (!atEnd() && text_.at(pos_).isSpace())
            ++pos_;
    }
    // May return an empty string; callers that need at least one character check the result
    // themselves.
    QString takeWhile(bool (*keep)(QChar))
    {
        const qsizetype start = pos_;
        while (!atEnd() && keep(text_.at(pos_)))
            ++pos_;
        return text_.mid(start, pos_ - start);
    }
    // Up to the next "," or ")" (or the end).
    QString takeUnquoted()
    {
        const qsizetype start = pos_;
        while (!atEnd() && text_.at(pos_) != ',' && text_.at(pos_) != ')')
            ++pos_;
        return text_.mid(start, pos_ - start);
    }
    QString takeRest()
    {
        const QString rest = text_.mid(pos_);
        pos_ = text_.size();
        return rest;
    }
    // "a \"b\"" as one value, when the closing quote ends the element (a "," or ")" or
    // the end follows); otherwise nothing is read and the value is taken unquoted.
    std::optional<QString> takeQuoted()
    {
        if (peek() != '"')
            return std::nullopt;
        QString out;
        for (qsizetype i = pos_ + 1; i < text_.size(); ++i) {
            const QChar c = text_.at(i);
            if (c == '\\' && i + 1 < text_.size()) {
                out += text_.at(++i);
            } else if (c == '"') {
                // The end of the text counts as a comma. With "a"b the quote after a is followed
                // by b, so the attempt is dropped and the unquoted reading returns "a"b with its
                // quotes.
                const QChar next = i + 1 < text_.size() ? text_.at(i + 1) : QChar(',');
                if (next != ',' && next != ')')
                    return std::nullopt;
                pos_ = i + 1;
                return out;
            } else {
                out += c;
            }
        }
        return std::nullopt;
    }

    // "{a,b}" whole, commas included; nothing when no "}" closes it first.
    std::optional<QString> takeArrayLiteral()
    {
        if (peek() != '{')
            return std::nullopt;
        // A second "{" stops the scan as well as the end does: "{a,{b}}" is no literal here and is
        // then read unquoted as "{a". Stopping there also keeps a run of unclosed braces from
        // being scanned to the end once for each brace.
        for (qsizetype i = pos_ + 1; i < text_.size() && text_.at(i) != '{'; ++i) {
            if (text_.at(i) == '}') {
                const QString literal = text_.mid(pos_, i + 1 - pos_);
                pos_ = i + 1;
                return literal;
            }
        }
        return std::nullopt;
    }

    // Reports the place where the reader stands now, counted from 1, so what was already consumed
    // lies before it. For the filter "foo.1" the word foo has been taken, and the error names
    // column 4 and the "." found there.
    [[noreturn]] void fail(const QString& expecting) const
    {
        const QString found = atEnd() ? QString("end of input") : "\"" + QString(text_.at(pos_)) + "\"";
        throw parseError(QString("\"failed to parse %1 (%2)\" (line 1, column %3)").arg(context_, text_).arg(pos_ + 1),
                         "unexpected " + found + " " + expecting);
    }

private:
    const QString& text_;
    QString context_;
    qsizetype pos_ = 0;
};

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

// Letters alone, so the operator word ends at the "." before its value or at the "(" of a
// malformed "in(1)".
bool isOperatorChar(QChar c) { return c.isLetter(); }

// A column name: letters, digits and "_", or the same in double quotes.
QString readName(Reader& reader)
{
    QString name;
    if (reader.accept('"')) {
        name = reader.takeWhile([](QChar c) { return c != '"'; });
        reader.expect('"');
    } else {
        name = reader.takeWhile(isNameChar);
    }
    // Quotes do not widen what a name may hold: "a b" in quotes is refused like any other
    // non-identifier, and so is an empty name.
    if (!isIdentifier(name))
        reader.fail("expecting a column name");
    return name;
}

void spendCondition(Budget& budget)
{
    // Counts down before testing, so a budget of N lets exactly N conditions through and the next
    // one throws.
    if (--budget.conditions < 0)
        throw tooComplexError(
            QString("A request may hold at most %1 filter conditions").arg(RestQueryParser::kMaxConditions));
}

// "(a,\"b,c\",d)": the elements of an in list.
QStringList readList(Reader& reader)
{
    reader.expect('(');
    reader.skipSpaces();
    QStringList values;
    if (reader.accept(')'))
        return values; // in.() matches nothing
    // Runs at least once, so empty elements count: "(,)" gives two empty strings, while "()" has
    // already returned no values. Blanks after a comma belong to the value that follows.
    do {
        if (const auto quoted = reader.takeQuoted())
            values << *quoted;
        else
            values << reader.takeUnquoted();
    } while (reader.accept(','));
    reader.expect(')');
    reader.skipSpaces();
    return values;
}

// The value of a condition inside a logic tree: quoted, a {...} array literal, or up to "," or ")".
QString readTreeValue(Reader& reader)
{
    // The order matters: quoted values and array literals may contain "," and ")", so they must be
    // tried before the unquoted reading, which would cut them at the first one.
    if (const auto quoted = reader.takeQuoted())
        return *quoted;
    if (const auto literal = reader.takeArrayLiteral())
        return *literal;
    return reader.takeUnquoted();
}

// "[not.]op.value" after a column; inTree: inside and(...)/or(...), where "," and ")" end the value.
FilterNode readOperation(Reader& reader, const QString& column, bool inTree, Budget& budget)
{
    // Spent before anything is read, so the limit stops a long filter early, whichever parameter
    // or nested tree the condition sits in.
    spendCondition(budget);
    FilterNode node;
    node.kind = FilterNode::Kind::Condition;
    node.column = column;
    node.negate = reader.accept(QStringView(u"not."));
    node.op = reader.takeWhile(isOperatorChar);
    if (!kOperators.contains(node.op) || !reader.accept('.'))
        reader.fail("expecting operator (eq, neq, gt, gte, lt, lte, like, ilike, is, in)");
    // A list carries its own parentheses and reads the same everywhere. Other values depend on
    // inTree: as a parameter of its own, "eq.a,b" has the value "a,b" with commas and quotes kept,
    // while inside a tree the value ends at the comma.
    if (node.op == "in")
        node.values = readList(reader);
    else
        node.value = inTree ? readTreeValue(reader) : reader.takeRest();
    // The comparison ignores case, but node.value keeps the spelling that was sent.
    if (node.op == "is" && !QStringList{"null", "true", "false", "unknown"}.contains(node.value.toLower()))
        reader.fail("expecting null or trilean value");
    return node;
}

FilterNode readLogicTree(Reader& reader, FilterNode::Kind kind, int depth, Budget& budget);

// One element of a logic tree: a nested and/or, or a condition on a column.
FilterNode readTreeItem(Reader& reader, int depth, Budget& budget)
{
    reader.skipSpaces();
    const bool negate = reader.accept(QStringView(u"not."));
    // The words are matched with their "(", so a column that happens to be called "and" or "or"
    // still reads as a column in "or.eq.1".
    for (const auto& [word, kind] :
         {std::pair{u"and(", FilterNode::Kind::And}, std::pair{u"or(", FilterNode::Kind::Or}}) {
        const QStringView logic(word);
        if (reader.lookingAt(logic)) {
            // Consumes the word without its "(", because readLogicTree expects to read the
            // parenthesis itself.
            reader.accept(logic.chopped(1));
            FilterNode node = readLogicTree(reader, kind, depth + 1, budget);
            node.negate = negate;
            return node;
        }
    }
    const QString column = readName(reader);
    reader.expect('.');
    FilterNode node = readOperation(reader, column, true, budget);
    if (negate) // "not.col.not.eq.x" negates twice
        node.negate = !node.negate;
    return node;
}

// The depth is tested before anything is read, which bounds the recursion. Callers start at 1, so
// exactly kMaxLogicDepth levels pass. A group needs at least one element: "()" fails when the
// first column name is read.
FilterNode readLogicTree(Reader& reader, FilterNode::Kind kind, int depth, Budget& budget)
{
    if (depth > RestQueryParser::kMaxLogicDepth)
        throw tooComplexError(QString("Logic trees may nest at most %1 levels").arg(RestQueryParser::kMaxLogicDepth));
    FilterNode node;
    node.kind = kind;
    reader.skipSpaces();
    reader.expect('(');
    do {
        node.children << readTreeItem(reader, depth, budget);
        reader.skipSpaces();
    } while (reader.accept(','));
    reader.expect(')');
    reader.skipSpaces();
    return node;
}

QList<SelectItem> readSelectList(Reader& reader, int depth, Budget& budget);

// *, [alias:]column, or [alias:]relation[!hint](entries).
SelectItem readSelectItem(Reader& reader, int depth, Budget& budget)
{
    // A star, a column and an embed cost one entry each, and an embed's children draw on the same
    // budget: "id,author(name)" costs three.
    if (--budget.selectEntries < 0)
        throw tooManySelectEntriesError();
    SelectItem item;
    if (reader.accept('*')) {
        item.kind = SelectItem::Kind::Star;
        return item;
    }
    item.name = readName(reader);
    // Must come before the test for a single ":", which would otherwise take the first colon of a
    // cast as the end of an alias.
    if (reader.lookingAt(u"::"))
        reader.fail("casts are not supported");
    if (reader.accept(':')) {
        // The first name turns out to be an alias only once a ":" follows it; the real column or
        // relation name comes next.
        item.alias = item.name;
        item.name = readName(reader);
    }
    if (reader.lookingAt(u"->"))
        reader.fail("JSON paths are not supported");
    const bool hinted = reader.accept('!');
    if (hinted) {
        item.hint = readName(reader);
        if (item.hint == "inner" || item.hint == "left")
            reader.fail("join modifiers are not supported");
    }
    if (reader.accept('(')) {
        // The top-level list has depth 0, so ">=" allows exactly kMaxEmbedDepth nested levels and
        // stops the recursion beyond them.
        if (depth >= RestQueryParser::kMaxEmbedDepth)
            throw tooComplexError(
                QString("Embedded relations may nest at most %1 levels").arg(RestQueryParser::kMaxEmbedDepth));
        item.kind = SelectItem::Kind::Embed;
        item.children = readSelectList(reader, depth + 1, budget);
        reader.expect(')');
    } else if (hinted) {
        // A hint chooses a relation, so "name!hint" without a list of entries is refused instead
        // of being read as a column.
        reader.fail("expecting \"(\"");
    }
    return item;
}

QList<SelectItem> readSelectList(Reader& reader, int depth, Budget& budget)
{
    QList<SelectItem> items;
    // An empty list is valid for "select=" and for "relation()", but not after a comma: in "a,"
    // the next entry fails for lack of a name.
    if (reader.atEnd() || reader.peek() == ')')
        return items; // all columns
    do {
        items << readSelectItem(reader, depth, budget);
    } while (reader.accept(','));
    if (!reader.atEnd() && reader.peek() != ')')
        reader.fail("expecting \",\" or \")\"");
    return items;
}

} // namespace

// Shared by the limits on conditions, logic depth, embed depth and order terms; the details say
// which one was exceeded.
RestError tooComplexError(const QString& details)
{
    return RestError(400, "54001", "statement is too complex", details);
}

RestError tooManySelectEntriesError()
{
    return RestError(400, "54011",
                     QString("target lists can have at most %1 entries").arg(RestQueryParser::kMaxSelectEntries));
}

QList<SelectItem> RestQueryParser::parseSelect(const QString& text, Budget* budget)
{
    QString compact;
    bool quoted = false;
    for (const QChar c : text) { // blanks outside quotes carry no meaning
        if (c == '"')
            quoted = !quoted;
        if (quoted || !c.isSpace())
            compact += c;
    }
    // Used when the caller passes no budget, which gives this text a full allowance of its own.
    Budget own;
    Reader reader(compact, "select parameter");
    const QList<SelectItem> items = readSelectList(reader, 0, budget ? *budget : own);
    // readSelectList also stops at a ")", which ends an embed but is left over at the top level,
    // as in "a)". Text and column in errors are those of the compacted string.
    if (!reader.atEnd())
        reader.fail("expecting \",\"");
    return items;
}

// Any name but "or" means and. Negation is not handled here: parse sets it on the returned node
// for "not.or" and "not.and".
FilterNode RestQueryParser::parseLogicTree(const QString& operatorName, const QString& text, Budget* budget)
{
    Budget own;
    Reader reader(text, "logic tree");
    const auto kind = operatorName == "or" ? FilterNode::Kind::Or : FilterNode::Kind::And;
    FilterNode node = readLogicTree(reader, kind, 1, budget ? *budget : own);
    if (!reader.atEnd())
        reader.fail("expecting end of input");
    return node;
}

// The column is stored as given, so callers check it with isIdentifier first.
FilterNode RestQueryParser::parseColumnFilter(const QString& column, const QString& text, Budget* budget)
{
    Budget own;
    Reader reader(text, "filter");
    FilterNode node = readOperation(reader, column, false, budget ? *budget : own);
    // Matters for "in", whose list can be followed by more text, as in "in.(1,2)x"; the other
    // operators have already taken the rest.
    if (!reader.atEnd())
        reader.fail("expecting end of input");
    return node;
}

// Each term is a column followed by optional words in any order, as in "name.desc.nullslast". Of
// two contradicting words the later wins, and empty text is refused because its single term has no
// column.
QList<OrderTerm> RestQueryParser::parseOrder(const QString& text)
{
    QList<OrderTerm> terms;
    for (const QString& part : text.split(',')) {
        const QStringList pieces = part.trimmed().split('.');
        OrderTerm term;
        term.column = checkedIdentifier(pieces.value(0), "order");
        for (int i = 1; i < pieces.size(); ++i) {
            const QString& word = pieces[i];
            if (word == "asc" || word == "desc")
                term.descending = word == "desc";
            else if (word == "nullsfirst" || word == "nullslast")
                term.nullsFirst = word == "nullsfirst";
            else
                throw parseError("\"failed to parse order (" + text + ")\" (line 1, column 1)",
                                 "unexpected \"" + word
                                     + "\" expecting \"asc\", \"desc\", \"nullsfirst\" or \"nullslast\"");
        }
        terms << term;
    }
    if (terms.size() > kMaxSelectEntries)
        throw tooComplexError(QString("An order may have at most %1 terms").arg(kMaxSelectEntries));
    return terms;
}

template <typename Number>
void RestQueryParser::parseEmbeddedParameter(RestQuery& query, const QString& name, const QString& value, Number number,
                                             Budget& budget)
{
    // Splits at the last dot: "a.b.order" gives the path "a.b" and the word "order". A name
    // without a dot arrives here from parse only when it is no identifier; left(-1) then returns
    // it whole, and the segment check refuses it.
    const int dot = name.lastIndexOf('.');
    const QString path = name.left(dot);
    const QString last = name.mid(dot + 1);
    for (const QString& segment : path.split('.')) {
        if (!isIdentifier(segment))
            throw parseError("\"failed to parse filter (" + name + ")\"", "unexpected \"" + name + "\"");
    }
    if (!isIdentifier(last))
        throw parseError("\"failed to parse filter (" + name + ")\"", "unexpected \"" + name + "\"");
    // Creates the entry on first use, so several parameters with the same path build up one
    // EmbedQuery, with their filters joined by and.
    EmbedQuery& embed = query.embedded[path];
    embed.where.kind = FilterNode::Kind::And;
    // These words are taken before column names, so an embedded column called "order" or "limit"
    // cannot be filtered by a parameter of this form.
    if (last == "order")
        embed.order = parseOrder(value);
    else if (last == "limit")
        embed.limit = number(last, value);
    else if (last == "offset")
        embed.offset = number(last, value);
    else if (last == "or" || last == "and")
        embed.where.children << parseLogicTree(last, value, &budget);
    else
        embed.where.children << parseColumnFilter(last, value, &budget);
}

// Filters from separate parameters add up under one and node, and on_conflict adds to its list. A
// repeated select, order, limit, offset or columns replaces the earlier one. The fixed names are
// tested first, so a column with such a name cannot be filtered at the top level.
RestQuery RestQueryParser::parse(const QList<QPair<QString, QString>>& params)
{
    RestQuery query;
    query.where.kind = FilterNode::Kind::And;
    Budget budget;
    auto number = [](const QString& name, const QString& value) {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // Also refuses a number too large for 64 bits, since toLongLong then reports failure.
        if (!ok || n < 0)
            throw parseError("\"failed to parse " + name + " parameter (" + value + ")\"", "expecting a number");
        return n;
    };
    for (const auto& [name, value] : params) {
        if (name == "select") {
            query.select = parseSelect(value, &budget);
        } else if (name == "order") {
            query.order = parseOrder(value);
        } else if (name == "limit") {
            query.limit = number(name, value);
        } else if (name == "offset") {
            query.offset = number(name, value);
        } else if (name == "on_conflict") {
            for (const QString& c : value.split(','))
                query.onConflict << checkedIdentifier(c, "on_conflict");
        } else if (name == "columns") {
            QStringList columns;
            for (QString c : value.split(',')) {
                c = c.trimmed();
                // The size test keeps a lone quote from counting as both the opening and the
                // closing one. The characters between the quotes are still checked as an
                // identifier.
                if (c.size() >= 2 && c.startsWith('"') && c.endsWith('"'))
                    c = c.mid(1, c.size() - 2);
                columns << checkedIdentifier(c, "columns");
            }
            // Assigned only after every name has passed.
            query.columns = columns;
        } else if (name == "or" || name == "and" || name == "not.or" || name == "not.and") {
            // "not.or" and "not.and" must be caught before the last branch, which would take "not"
            // for the path of an embedded relation.
            FilterNode node = parseLogicTree(name.endsWith("or") ? "or" : "and", value, &budget);
            node.negate = name.startsWith("not.");
            query.where.children << node;
        } else if (isIdentifier(name)) {
            query.where.children << parseColumnFilter(name, value, &budget);
        } else {
            parseEmbeddedParameter(query, name, value, number, budget);
        }
    }
    return query;
}

// Keeps the order of the pairs and any repeated names, which parse relies on to combine several
// filters on one column.
QList<QPair<QString, QString>> decodeQueryString(const QByteArray& rawQuery)
{
    QList<QPair<QString, QString>> out;
    auto decode = [](QByteArray part) {
        // Plus signs become blanks before percent decoding, so an encoded "%2B" still arrives as
        // "+".
        part.replace('+', ' ');
        return QUrl::fromPercentEncoding(part);
    };
    // Splitting comes before decoding, so an encoded "%26" or "%3D" stays part of its name or
    // value.
    for (const QByteArray& pair : rawQuery.split('&')) {
        if (pair.isEmpty())
            continue;
        // The first "=" separates, so "a=eq.b=c" gives the name "a" and the value "eq.b=c"; a part
        // without one becomes a name with an empty value.
        const int eq = pair.indexOf('=');
        if (eq < 0)
            out.append({decode(pair), QString()});
        else
            out.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
    }
    return out;
}

} // namespace veltaro::embedded
