#include "platform/embedded/rest_error.h"
#include "platform/embedded/rest_query.h"

#include <gtest/gtest.h>

using namespace veltaro::embedded;

TEST(RestQueryParser, ColumnFilterValueIsTakenWholeWhateverItHolds)
{
    const FilterNode node = RestQueryParser::parseColumnFilter("name", "eq.a,b (c) \"d\".e");
    EXPECT_EQ(node.op, "eq");
    EXPECT_EQ(node.value, "a,b (c) \"d\".e");
    EXPECT_FALSE(node.negate);

    const FilterNode negated = RestQueryParser::parseColumnFilter("deleted_at", "not.is.null");
    EXPECT_TRUE(negated.negate);
    EXPECT_EQ(negated.op, "is");
}

TEST(RestQueryParser, QuotedValuesInListsAndLogicTreesStayOneValue)
{
    const FilterNode in = RestQueryParser::parseColumnFilter("name", R"(in.("a,b","c)d","say \"hi\"",plain))");
    EXPECT_EQ(in.values, (QStringList{"a,b", "c)d", "say \"hi\"", "plain"}));

    const FilterNode tree = RestQueryParser::parseLogicTree(
        "or", R"((name.eq."x,(y).z",and(kind.is.null,not.count.gte.3),not.or(a.eq.1,b.eq.2)))");
    ASSERT_EQ(tree.kind, FilterNode::Kind::Or);
    ASSERT_EQ(tree.children.size(), 3);
    EXPECT_EQ(tree.children[0].value, "x,(y).z");
    EXPECT_EQ(tree.children[1].kind, FilterNode::Kind::And);
    EXPECT_TRUE(tree.children[1].children[1].negate);
    EXPECT_EQ(tree.children[1].children[1].op, "gte");
    EXPECT_EQ(tree.children[2].kind, FilterNode::Kind::Or);
    EXPECT_TRUE(tree.children[2].negate);
}

TEST(RestQueryParser, SelectReadsAliasesEmbedsHintsAndBlanks)
{
    const auto items = RestQueryParser::parseSelect("id, label:name , site:sites!site_id(name, owner:profiles(*)),photos(*)");
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[1].alias, "label");
    EXPECT_EQ(items[1].name, "name");
    EXPECT_EQ(items[2].kind, SelectItem::Kind::Embed);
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
    EXPECT_EQ(order[0].nullsFirst, std::optional<bool>(false));
    EXPECT_FALSE(order[1].descending);
    EXPECT_FALSE(order[1].nullsFirst.has_value());
    EXPECT_EQ(order[2].nullsFirst, std::optional<bool>(true));
}

TEST(RestQueryParser, MalformedInputIsRefusedWithParseErrors)
{
    const QList<QPair<QString, QString>> cases[] = {
        {{"name", "equals.x"}},
        {{"name", "eq"}},
        {{"or", "name.eq.1"}},
        {{"or", "(name.eq.1"}},
        {{"or", "(name.eq.\"1)"}},
        {{"or", "(nonsense)"}},
        {{"order", "name.sideways"}},
        {{"limit", "ten"}},
        {{"offset", "-1"}},
        {{"select", "name::text"}},
        {{"select", "specs->name"}},
        {{"select", "sites!inner(name)"}},
        {{"select", "a;drop"}},
        {{"name", "in.a,b"}},
        {{"is_active", "is.maybe"}},
        {{"sites..name", "eq.x"}},
        {{"sites.limit", "many"}},
    };
    for (const auto& params : cases) {
        try {
            RestQueryParser::parse(params);
            ADD_FAILURE() << "accepted " << params[0].first.toStdString() << "=" << params[0].second.toStdString();
        } catch (const RestError& error) {
            EXPECT_EQ(error.status, 400);
            EXPECT_EQ(error.code, "PGRST100") << params[0].second.toStdString();
        }
    }
}

TEST(RestQueryParser, QueryStringDecodingKeepsEncodedDelimitersInsideValues)
{
    const auto params = decodeQueryString("name=eq.a%26b%3Dc%2C+d&select=*");
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params[0].first, "name");
    EXPECT_EQ(params[0].second, "eq.a&b=c, d");
}
