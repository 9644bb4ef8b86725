/*
 * Feeds query strings and single parameters to RestQueryParser and compares what it builds, with
 * no database behind it. The encoded cases go through parsed(), which decodes the string, parses
 * it and lets the describe() overloads print the select list and filter trees as one line to
 * compare. The other tests call the parser's parts or the decoder directly and look at fields,
 * which shows what the printed line leaves out, such as ordering. Malformed input has to end in a
 * RestError with status 400 and code PGRST100. The tests share no state.
 */
#include "platform/embedded/rest_error.h"
#include "platform/embedded/rest_query.h"

#include <gtest/gtest.h>

using namespace veltaro::embedded;

namespace {

// One line per node: "or(name eq <x>, not kind in {a|b})".
QString describe(const FilterNode& node)
{
    // Groups can be negated as well as conditions, so the prefix is worked out before the two
    // part: "not name in {a}" or "not or(...)".
    const QString prefix = node.negate ? "not " : "";
    if (node.kind == FilterNode::Kind::Condition) {
        // Only "in" fills values; the other operators are read from value. The marks around them
        // make blanks and empty elements visible: in.(#1,,x.y) prints {#1||x.y}.
        const QString operand = node.op == "in" ? "{" + node.values.join('|') + "}" : "<" + node.value + ">";
        return prefix + node.column + " " + node.op + " " + operand;
    }
    QStringList children;
    for (const FilterNode& child : node.children)
        children << describe(child);
    // A node that is neither a condition nor an Or prints as "and(".
    return prefix + (node.kind == FilterNode::Kind::Or ? "or(" : "and(") + children.join(", ") + ")";
}

// Prints an item as the request spells it, alias:name!hint(children), so the expected text can be
// read against the query.
QString describe(const QList<SelectItem>& items)
{
    QStringList parts;
    for (const SelectItem& item : items) {
        QString text = item.kind == SelectItem::Kind::Star ? "*" : item.name;
        if (!item.alias.isEmpty())
            text = item.alias + ":" + text;
        if (!item.hint.isEmpty())
            text += "!" + item.hint;
        // Only an embed has a list of its own, printed by calling this overload again, to whatever
        // depth it nests.
        if (item.kind == SelectItem::Kind::Embed)
            text += "(" + describe(item.children) + ")";
        parts << text;
    }
    return parts.join(", ");
}

// Puts the select list first, then the filters, then those of embedded tables, whatever order the
// parameters came in. Parameters such as limit leave no trace in the text.
QString describe(const RestQuery& query)
{
    QStringList parts;
    if (!query.select.isEmpty())
        parts << "select " + describe(query.select);
    // The root group is not printed: its children stand side by side, as filters that all have to
    // hold.
    for (const FilterNode& node : query.where.children)
        parts << describe(node);
    // Filters on an embedded table are kept apart under its name: tbm_workers.or=(name.eq.x)
    // prints "tbm_workers: or(name eq <x>)".
    for (auto it = query.embedded.begin(); it != query.embedded.end(); ++it) {
        for (const FilterNode& node : it.value().where.children)
            parts << it.key() + ": " + describe(node);
    }
    return parts.join("; ");
}

QString parsed(const QByteArray& rawQuery)
{
    try {
        return describe(RestQueryParser::parse(decodeQueryString(rawQuery)));
    } catch (const RestError& error) {
        // A refusal comes back as text, so a case that should parse fails with the parser's own
        // code and message in the comparison.
        return error.code + " " + error.message;
    }
}

} // namespace

// The query strings are what supabase-js itself sends (URLSearchParams encoding) for
// values holding PostgREST's reserved characters; each must reach the database as the
// caller wrote it, read the way PostgREST reads it.
TEST(RestQueryParser, ReadsSupabaseJsEncodingsOfReservedCharactersAsPostgrestDoes)
{
    // For example not.in.%28%22a%2Cb%22%2Cc%29 decodes to not.in.("a,b",c). "not" sets the
    // negation, the quotes keep the first comma inside its element, and the result prints as "not
    // name in {a,b|c}".
    const struct {
        const char* call;
        QByteArray query;
        QString expected;
    } cases[] = {
        {"in(name, [\"현장 A, (1) 'x'\", 'a\"b', 'c)d'])",
         "name=in.%28%22%ED%98%84%EC%9E%A5+A%2C+%281%29+%27x%27%22%2Ca%22b%2C%22c%29d%22%29",
         "name in {현장 A, (1) 'x'|a\"b|c)d}"},
        {"in(name, ['50%', 'a+b', 'a&b=c', 'back\\slash', '#1', '', 'x.y', 'null'])",
         "name=in.%2850%25%2Ca%2Bb%2Ca%26b%3Dc%2Cback%5Cslash%2C%231%2C%2Cx.y%2Cnull%29",
         "name in {50%|a+b|a&b=c|back\\slash|#1||x.y|null}"},
        {"notIn(name, ['a,b', 'c'])", "name=not.in.%28%22a%2Cb%22%2Cc%29", "not name in {a,b|c}"},
        {"eq(name, 'a,b (c) \"d\".e&f=g+h%')", "name=eq.a%2Cb+%28c%29+%22d%22.e%26f%3Dg%2Bh%25",
         "name eq <a,b (c) \"d\".e&f=g+h%>"},
        {"eq(name, '현장 (A) \"본관\", 1.5층')",
         "name=eq.%ED%98%84%EC%9E%A5+%28A%29+%22%EB%B3%B8%EA%B4%80%22%2C+1.5%EC%B8%B5",
         "name eq <현장 (A) \"본관\", 1.5층>"},
        {"ilike(name, '%현장_%')", "name=ilike.%25%ED%98%84%EC%9E%A5_%25", "name ilike <%현장_%>"},
        {"is(address, null).not(deleted_at, is, null)", "address=is.null&deleted_at=not.is.null",
         "address is <null>; not deleted_at is <null>"},
        {"or('name.eq.\"a,b\",name.in.(\"c)d\",e\"f),and(address.is.null,name.not.like.*x*)')",
         "or=%28name.eq.%22a%2Cb%22%2Cname.in.%28%22c%29d%22%2Ce%22f%29%2Cand%28address.is.null%2Cname.not.like.*x*%29%29",
         "or(name eq <a,b>, name in {c)d|e\"f}, and(address is <null>, not name like <*x*>))"},
        {"or('name.eq.a b , address.eq. c')", "or=%28name.eq.a+b+%2C+address.eq.+c%29",
         "or(name eq <a b >, address eq < c>)"},
        {"or('name.eq.x', {referencedTable: 'tbm_workers'})",
         "select=name%2Ctbm_workers%28name%29&tbm_workers.or=%28name.eq.x%29",
         "select name, tbm_workers(name); tbm_workers: or(name eq <x>)"},
        {"select(' name , label : address, tbm_workers!site_id ( name ) ')",
         "select=name%2Clabel%3Aaddress%2Ctbm_workers%21site_id%28name%29",
         "select name, label:address, tbm_workers!site_id(name)"},
        // Written by hand: a quote that does not close an element is part of the value,
        // and backslashes escape inside quotes.
        {"or('name.eq.\"1')", "or=%28name.eq.%221%29", "or(name eq <\"1>)"},
        {"in(name, ...) hand-quoted", "name=in.(%22say+%5C%22hi%5C%22%22,%22a%22b,{x,y})",
         "name in {say \"hi\"|\"a\"b|{x|y}}"},
        {"or('name.eq.{a,b},name.eq.{c')", "or=(name.eq.{a,b},name.eq.{c)", "or(name eq <{a,b}>, name eq <{c>)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsed(c.query), c.expected) << c.call;
    }
}

// Outside a list or logic tree nothing delimits the value, so commas, brackets and quotes after
// the operator's dot are kept as they are, quotes included.
TEST(RestQueryParser, ColumnFilterValueIsTakenWholeWhateverItHolds)
{
    const FilterNode node = RestQueryParser::parseColumnFilter("name", "eq.a,b (c) \"d\".e");
    EXPECT_EQ(node.op, "eq");
    EXPECT_EQ(node.value, "a,b (c) \"d\".e");
    EXPECT_FALSE(node.negate);

    // "not." is taken off before the operator is read, which leaves "is" with the value "null".
    const FilterNode negated = RestQueryParser::parseColumnFilter("deleted_at", "not.is.null");
    EXPECT_TRUE(negated.negate);
    EXPECT_EQ(negated.op, "is");
}

TEST(RestQueryParser, QuotedValuesInListsAndLogicTreesStayOneValue)
{
    // The quotes are removed and \" becomes a plain quote. The bracket in "c)d" must not end the
    // list, or two elements would be lost.
    const FilterNode in = RestQueryParser::parseColumnFilter("name", R"(in.("a,b","c)d","say \"hi\"",plain))");
    EXPECT_EQ(in.values, (QStringList{"a,b", "c)d", "say \"hi\"", "plain"}));

    // The group's name and its bracketed text are passed apart, as the key and value of a
    // parameter.
    const FilterNode tree = RestQueryParser::parseLogicTree(
        "or", R"((name.eq."x,(y).z",and(kind.is.null,not.count.gte.3),not.or(a.eq.1,b.eq.2)))");
    ASSERT_EQ(tree.kind, FilterNode::Kind::Or);
    ASSERT_EQ(tree.children.size(), 3);
    // Split without regard to quotes, this value would break at its comma and the group would have
    // more than three children.
    EXPECT_EQ(tree.children[0].value, "x,(y).z");
    EXPECT_EQ(tree.children[1].kind, FilterNode::Kind::And);
    EXPECT_TRUE(tree.children[1].children[1].negate);
    EXPECT_EQ(tree.children[1].children[1].op, "gte");
    // "not.or(...)" negates the whole group and leaves its conditions as they are.
    EXPECT_EQ(tree.children[2].kind, FilterNode::Kind::Or);
    EXPECT_TRUE(tree.children[2].negate);
}

TEST(RestQueryParser, SelectReadsAliasesEmbedsHintsAndBlanks)
{
    const auto items =
        RestQueryParser::parseSelect("id, label:name , site:sites!site_id(name, owner:profiles(*)),photos(*)");
    // The comma inside the brackets of sites belongs to that embed, so it doesn't add a fifth item
    // here.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[1].alias, "label");
    EXPECT_EQ(items[1].name, "name");
    EXPECT_EQ(items[2].kind, SelectItem::Kind::Embed);
    // key() is the alias where one is given, "site" and not "sites"; photos below has none and
    // goes by its name.
    EXPECT_EQ(items[2].key(), "site");
    EXPECT_EQ(items[2].hint, "site_id");
    ASSERT_EQ(items[2].children.size(), 2);
    EXPECT_EQ(items[2].children[1].children[0].kind, SelectItem::Kind::Star);
    EXPECT_EQ(items[3].key(), "photos");
}

TEST(RestQueryParser, OrderKnowsDirectionsAndNullPlacement)
{
    const auto order = RestQueryParser::parseOrder("created_at.desc.nullslast,name,sort.asc.nullsfirst");
    ASSERT_EQ(order.size(), 3);
    EXPECT_TRUE(order[0].descending);
    // Three states: first, last, or unset where the request doesn't say. A plain "name" must stay
    // unset and not turn into false, which means nulls last.
    EXPECT_EQ(order[0].nullsFirst, std::optional<bool>(false));
    EXPECT_FALSE(order[1].descending);
    EXPECT_FALSE(order[1].nullsFirst.has_value());
    EXPECT_EQ(order[2].nullsFirst, std::optional<bool>(true));
}

TEST(RestQueryParser, MalformedInputIsRefusedWithParseErrors)
{
    // Each case is a parameter list of one pair, already decoded and given straight to parse().
    // Keys with a table prefix, as sites.limit, are held to the same rules as plain ones.
    const QList<QPair<QString, QString>> cases[] = {
        {{"name", "equals.x"}},
        {{"name", "eq"}},
        {{"or", "name.eq.1"}},
        {{"or", "(name.eq.1"}},
        {{"or", "(nonsense)"}},
        {{"order", "name.sideways"}},
        {{"limit", "ten"}},
        {{"offset", "-1"}},
        {{"select", "name::text"}},
        {{"select", "specs->name"}},
        {{"select", "sites!inner(name)"}},
        {{"select", "a;drop"}},
        {{"name", "in.a,b"}},
        {{"name", "in.(a,b)c"}},
        {{"or", "(name.eq.1)x"}},
        {{"or", "(name.eq.1,)"}},
        {{"or", "(and(name.eq.1)"}},
        {{"or", "(name->>x.eq.1)"}},
        {{"select", "a,,b"}},
        {{"select", "sites!site_id"}},
        {{"select", "sites(name"}},
        {{"is_active", "is.maybe"}},
        {{"sites..name", "eq.x"}},
        {{"sites.limit", "many"}},
    };
    for (const auto& params : cases) {
        try {
            RestQueryParser::parse(params);
            // Reached only if parse() returned. It records the failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "accepted " << params[0].first.toStdString() << "=" << params[0].second.toStdString();
        } catch (const RestError& error) {
            EXPECT_EQ(error.status, 400);
            EXPECT_EQ(error.code, "PGRST100") << params[0].second.toStdString();
        }
    }
}

TEST(RestQueryParser, QueryStringDecodingKeepsEncodedDelimitersInsideValues)
{
    // The string is split at & and = before the escapes are decoded. Decoded first, it would read
    // name=eq.a&b=c, d&select=* and fall into three parameters instead of two. The plus sign
    // becomes a blank.
    const auto params = decodeQueryString("name=eq.a%26b%3Dc%2C+d&select=*");
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params[0].first, "name");
    EXPECT_EQ(params[0].second, "eq.a&b=c, d");
}
