/*
 * Writes PostgREST conditions as text: a comparison holds a column, an operator and a value, and a
 * logic node holds child filters under and/or. The factories fill a Filter, and paramName(),
 * paramValue() and treeForm() later write it out without changing it. A comparison keeps its value
 * in two forms, because a value alone in a query parameter goes as it is, while one inside a list
 * or tree shares its text with commas, dots and parentheses and may need quotes. Trees are written
 * by recursion through childList() and treeForm().
 */
#include "platform/backend/postgrest_filter.h"

#include <QLocale>

namespace veltaro {

namespace {

bool needsQuotes(const QString& text)
{
    // Empty text, spaces at either end and a leading brace need quotes even without a reserved
    // character. The empty test must come first, since front() and back() need at least one
    // character.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace() || text.startsWith(QLatin1Char('{')))
        return true;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case ',':
        case '.':
        case ':':
        case '(':
        case ')':
        case '"':
        case '\\': return true;
        default: break;
        }
    }
    return false;
}

QString quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
    // before a quote would be doubled too and the quote would end the value early. So a"b becomes
    // "a\"b".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

FilterValue::FilterValue(double number) : text_(QString::number(number, 'g', QLocale::FloatingPointShortest)) {}

QString FilterValue::inList() const { return isText_ && needsQuotes(text_) ? quoted(text_) : text_; }

Filter Filter::compare(const QString& column, const QString& op, const FilterValue& value)
{
    Filter f;
    f.column_ = column;
    f.op_ = op;
    f.rawValue_ = value.raw();
    f.listValue_ = value.inList();
    return f;
}

Filter Filter::eq(const QString& column, const FilterValue& value) { return compare(column, "eq", value); }
Filter Filter::neq(const QString& column, const FilterValue& value) { return compare(column, "neq", value); }
Filter Filter::gt(const QString& column, const FilterValue& value) { return compare(column, "gt", value); }
Filter Filter::gte(const QString& column, const FilterValue& value) { return compare(column, "gte", value); }
Filter Filter::lt(const QString& column, const FilterValue& value) { return compare(column, "lt", value); }
Filter Filter::lte(const QString& column, const FilterValue& value) { return compare(column, "lte", value); }
Filter Filter::like(const QString& column, const FilterValue& pattern) { return compare(column, "like", pattern); }
Filter Filter::ilike(const QString& column, const FilterValue& pattern) { return compare(column, "ilike", pattern); }

Filter Filter::isNull(const QString& column)
{
    Filter f;
    f.column_ = column;
    f.op_ = QStringLiteral("is");
    f.rawValue_ = f.listValue_ = QStringLiteral("null");
    return f;
}

Filter Filter::notIsNull(const QString& column)
{
    Filter f = isNull(column);
    f.op_ = QStringLiteral("not.is");
    return f;
}

Filter Filter::in_(const QString& column, const QList<FilterValue>& values)
{
    QStringList items;
    for (const FilterValue& value : values) {
        // Duplicates are compared in list form, so the texts a, b, a give (a,b).
        const QString item = value.inList();
        if (!items.contains(item))
            items.append(item);
    }
    // One value is sent as eq: the same rows, and a condition every planner reads as one.
    if (items.size() == 1)
        return eq(column, values.first());
    Filter f;
    f.column_ = column;
    f.op_ = QStringLiteral("in");
    // The list is already in its quoted form, so it reads the same at the top level and in a tree.
    f.rawValue_ = f.listValue_ = QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
    return f;
}

Filter Filter::and_(const QList<Filter>& children)
{
    Filter f;
    f.kind_ = Kind::Logic;
    f.op_ = QStringLiteral("and");
    f.children_ = children;
    return f;
}

Filter Filter::or_(const QList<Filter>& children)
{
    Filter f = and_(children);
    f.op_ = QStringLiteral("or");
    return f;
}

QString Filter::childList() const
{
    QStringList parts;
    for (const Filter& child : children_)
        parts.append(child.treeForm());
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString Filter::paramName() const { return kind_ == Kind::Logic ? op_ : column_; }

QString Filter::paramValue() const { return kind_ == Kind::Logic ? childList() : op_ + QLatin1Char('.') + rawValue_; }

// Writes the node for use inside a parent: and_ of a = 1 and b = 2 gives and(a.eq.1,b.eq.2), while
// at the top level the name and, and the value (a.eq.1,b.eq.2), go out apart.
QString Filter::treeForm() const
{
    if (kind_ == Kind::Logic)
        return op_ + childList();
    return column_ + QLatin1Char('.') + op_ + QLatin1Char('.') + listValue_;
}

} // namespace veltaro
