#include "platform/embedded/rest_query.h"

#include "platform/embedded/rest_error.h"

#include <QUrl>

namespace veltaro::embedded {

namespace {

const QStringList kOperators = {"eq", "neq", "gt", "gte", "lt", "lte", "like", "ilike", "is", "in"};

// Splits at commas that are outside double quotes and parentheses.
QStringList splitTopLevel(const QString& text, const QString& context)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            current += c;
            if (c == '\\' && i + 1 < text.size())
                current += text.at(++i);
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0)
                throw parseError("\"failed to parse " + context + " (" + text + ")\"", "unexpected \")\"");
        } else if (c == ',' && depth == 0) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted || depth != 0)
        throw parseError("\"failed to parse " + context + " (" + text + ")\"", "unexpected end of input");
    parts << current;
    return parts;
}

// "a\"b" -> a"b; text without surrounding quotes is returned as it is.
QString unquote(const QString& text)
{
    if (text.size() < 2 || !text.startsWith('"') || !text.endsWith('"'))
        return text;
    QString out;
    for (int i = 1; i < text.size() - 1; ++i) {
        if (text.at(i) == '\\' && i + 1 < text.size() - 1)
            ++i;
        out += text.at(i);
    }
    return out;
}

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

QString checkedIdentifier(const QString& name, const QString& context)
{
    const QString trimmed = name.trimmed();
    if (!isIdentifier(trimmed))
        throw parseError("\"failed to parse " + context + " (" + name + ")\"", "unexpected \"" + name + "\"");
    return trimmed;
}

// "op.value" or "not.op.value", as written after a column.
FilterNode parseOperation(const QString& column, const QString& text, bool quotedValues)
{
    FilterNode node;
    node.kind = FilterNode::Kind::Condition;
    node.column = column;
    QString rest = text;
    if (rest.startsWith("not.")) {
        node.negate = true;
        rest = rest.mid(4);
    }
    const int dot = rest.indexOf('.');
    node.op = dot < 0 ? rest : rest.left(dot);
    if (dot < 0 || !kOperators.contains(node.op))
        throw parseError("\"failed to parse filter (" + text + ")\" (line 1, column 1)",
                         "unexpected \"" + node.op + "\" expecting operator");
    const QString operand = rest.mid(dot + 1);
    if (node.op == "in") {
        if (!operand.startsWith('(') || !operand.endsWith(')'))
            throw parseError("\"failed to parse filter (" + text + ")\"", "expecting \"(\"");
        const QString inner = operand.mid(1, operand.size() - 2);
        if (!inner.isEmpty()) {
            for (const QString& item : splitTopLevel(inner, "filter"))
                node.values << unquote(item);
        }
    } else {
        node.value = quotedValues ? unquote(operand) : operand;
    }
    if (node.op == "is" && !QStringList{"null", "true", "false", "unknown"}.contains(node.value.toLower()))
        throw parseError("\"failed to parse filter (" + text + ")\"", "unexpected \"" + node.value + "\" expecting null or trilean value");
    return node;
}

FilterNode parseTreeItem(const QString& item)
{
    QString text = item;
    bool negate = false;
    if (text.startsWith("not.")) {
        negate = true;
        text = text.mid(4);
    }
    for (const QString& logic : {QString("and"), QString("or")}) {
        if (text.startsWith(logic + "(")) {
            FilterNode node = RestQueryParser::parseLogicTree(logic, text.mid(logic.size()));
            node.negate = negate;
            return node;
        }
    }
    const int dot = text.indexOf('.');
    if (dot <= 0)
        throw parseError("\"failed to parse logic tree (" + item + ")\"", "unexpected \"" + item + "\"");
    const QString column = checkedIdentifier(text.left(dot), "logic tree");
    return parseOperation(column, (negate ? "not." : "") + text.mid(dot + 1), true);
}

SelectItem parseSelectItem(const QString& raw)
{
    const QString text = raw.trimmed();
    SelectItem item;
    if (text == "*") {
        item.kind = SelectItem::Kind::Star;
        return item;
    }
    QString rest = text;
    const int paren = rest.indexOf('(');
    const int colon = rest.indexOf(':');
    if (colon >= 0 && (paren < 0 || colon < paren)) {
        if (rest.mid(colon, 2) == "::")
            throw parseError("\"failed to parse select parameter (" + text + ")\"", "casts are not supported");
        item.alias = checkedIdentifier(rest.left(colon), "select parameter");
        rest = rest.mid(colon + 1);
    }
    const int open = rest.indexOf('(');
    QString head = open < 0 ? rest : rest.left(open);
    if (open >= 0) {
        if (!rest.endsWith(')'))
            throw parseError("\"failed to parse select parameter (" + text + ")\"", "expecting \")\"");
        item.kind = SelectItem::Kind::Embed;
        item.children = RestQueryParser::parseSelect(rest.mid(open + 1, rest.size() - open - 2));
        const int bang = head.indexOf('!');
        if (bang >= 0) {
            item.hint = checkedIdentifier(head.mid(bang + 1), "select parameter");
            head = head.left(bang);
            if (item.hint == "inner" || item.hint == "left")
                throw parseError("\"failed to parse select parameter (" + text + ")\"", "join modifiers are not supported");
        }
    } else if (head.contains("->")) {
        throw parseError("\"failed to parse select parameter (" + text + ")\"", "JSON paths are not supported");
    }
    item.name = checkedIdentifier(head, "select parameter");
    return item;
}

} // namespace

QList<SelectItem> RestQueryParser::parseSelect(const QString& text)
{
    QString compact;
    bool quoted = false;
    for (const QChar c : text) {  // blanks outside quotes carry no meaning
        if (c == '"')
            quoted = !quoted;
        if (quoted || !c.isSpace())
            compact += c;
    }
    QList<SelectItem> items;
    if (compact.isEmpty())
        return items;
    for (const QString& part : splitTopLevel(compact, "select parameter"))
        items << parseSelectItem(unquote(part));
    return items;
}

FilterNode RestQueryParser::parseLogicTree(const QString& operatorName, const QString& text)
{
    if (!text.startsWith('(') || !text.endsWith(')'))
        throw parseError("\"failed to parse logic tree (" + text + ")\" (line 1, column 1)", "expecting \"(\"");
    FilterNode node;
    node.kind = operatorName == "or" ? FilterNode::Kind::Or : FilterNode::Kind::And;
    for (const QString& item : splitTopLevel(text.mid(1, text.size() - 2), "logic tree"))
        node.children << parseTreeItem(item);
    return node;
}

FilterNode RestQueryParser::parseColumnFilter(const QString& column, const QString& text)
{
    return parseOperation(column, text, false);
}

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
                                 "unexpected \"" + word + "\" expecting \"asc\", \"desc\", \"nullsfirst\" or \"nullslast\"");
        }
        terms << term;
    }
    return terms;
}

template <typename Number>
void RestQueryParser::parseEmbeddedParameter(RestQuery& query, const QString& name, const QString& value, Number number)
{
    const int dot = name.lastIndexOf('.');
    const QString path = name.left(dot);
    const QString last = name.mid(dot + 1);
    for (const QString& segment : path.split('.')) {
        if (!isIdentifier(segment))
            throw parseError("\"failed to parse filter (" + name + ")\"", "unexpected \"" + name + "\"");
    }
    if (!isIdentifier(last))
        throw parseError("\"failed to parse filter (" + name + ")\"", "unexpected \"" + name + "\"");
    EmbedQuery& embed = query.embedded[path];
    embed.where.kind = FilterNode::Kind::And;
    if (last == "order")
        embed.order = parseOrder(value);
    else if (last == "limit")
        embed.limit = number(last, value);
    else if (last == "offset")
        embed.offset = number(last, value);
    else if (last == "or" || last == "and")
        embed.where.children << parseLogicTree(last, value);
    else
        embed.where.children << parseColumnFilter(last, value);
}

RestQuery RestQueryParser::parse(const QList<QPair<QString, QString>>& params)
{
    RestQuery query;
    query.where.kind = FilterNode::Kind::And;
    auto number = [](const QString& name, const QString& value) {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok || n < 0)
            throw parseError("\"failed to parse " + name + " parameter (" + value + ")\"", "expecting a number");
        return n;
    };
    for (const auto& [name, value] : params) {
        if (name == "select") {
            query.select = parseSelect(value);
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
            for (const QString& c : value.split(','))
                columns << checkedIdentifier(unquote(c.trimmed()), "columns");
            query.columns = columns;
        } else if (name == "or" || name == "and" || name == "not.or" || name == "not.and") {
            FilterNode node = parseLogicTree(name.endsWith("or") ? "or" : "and", value);
            node.negate = name.startsWith("not.");
            query.where.children << node;
        } else if (isIdentifier(name)) {
            query.where.children << parseColumnFilter(name, value);
        } else {
            parseEmbeddedParameter(query, name, value, number);
        }
    }
    return query;
}

QList<QPair<QString, QString>> decodeQueryString(const QByteArray& rawQuery)
{
    QList<QPair<QString, QString>> out;
    auto decode = [](QByteArray part) {
        part.replace('+', ' ');
        return QUrl::fromPercentEncoding(part);
    };
    for (const QByteArray& pair : rawQuery.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        if (eq < 0)
            out.append({decode(pair), QString()});
        else
            out.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
    }
    return out;
}

} // namespace veltaro::embedded
