/*
 * Pins down the HTTP requests that PostgrestQuery chains produce and how the answers turn into
 * rows, counts and errors. Tests script an answer on a fake transport, run a chain through a
 * client, then compare the recorded request or the result. A large table of chains fixes method,
 * encoded target, headers and body; a small list reader, written independently of the query
 * builder, checks that awkward values survive quoting. Further tests cover independent copies,
 * which requests may be repeated after a lost connection, and the process-wide Backend client,
 * which has to be set before use.
 */
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/postgrest_filter.h"
#include "platform/backend/storage_client.h"
#include "platform/http/network_error.h"
#include "support/fake_backend_client.h"
#include "support/fake_http_transport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QUrlQuery>

#include <functional>

using namespace veltaro;

namespace {

const QUrl kProjectUrl(QStringLiteral("https://proj.example"));
const QString kKey = QStringLiteral("anon-key");

// Keeps the percent escapes, so a comparison sees the exact encoding sent, for example "%2C" and
// not a comma.
QString pathAndQuery(const HttpRequest& request)
{
    return QString::fromLatin1(request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
}

// Bodies are compared as parsed values, so spacing and key order don't matter.
QJsonValue json(const QByteArray& text) { return parseJsonBody(text); }

// What supabase-js 2.x sends for the same call chain (method, path and query,
// the headers that vary, body). Written out by hand from the JS client's rules:
// URLSearchParams encoding, Prefer values joined by ", ", Accept-Profile on reads.
struct WireCase {
    const char* name;
    // The whole chain including its final call, since it is the final call, such as execute(),
    // single() or count(), that sends the request.
    std::function<void(BackendClient&)> run;
    QByteArray method;
    // Path and query exactly as encoded. The order of parameters counts, because the comparison is
    // on text.
    QString target;
    // An empty prefer or accept is an expectation too: the header must then read as empty.
    QByteArray prefer;
    QByteArray accept;
    QByteArray body; // JSON text, empty for none
};

const std::vector<WireCase>& wireCases()
{
    // Parameters follow the order of the calls, except that several order() calls share one
    // parameter. In range(20, 29) both ends count, so it is sent as offset=20 and
    // limit=29-20+1=10.
    static const std::vector<WireCase> cases = {
        {"select all", [](BackendClient& c) { c.from("sites").select().execute(); }, "GET", "/rest/v1/sites?select=*",
         "", "", ""},
        {"columns, embedded relation, alias, nesting and table(*)",
         [](BackendClient& c) {
             // The blanks after the commas are for the reader and are removed before sending.
             // Colons, commas and parentheses are percent-encoded, while "*" stays as it is.
             c.from("photo_sheets")
                 .select("id, siteName:site_name, site:sites(id, name, manager:profiles(display_name)), "
                         "photo_sheet_items(*)")
                 .execute();
         },
         "GET",
         "/rest/v1/photo_sheets?select=id%2CsiteName%3Asite_name%2Csite%3Asites%28id%2Cname%2Cmanager%3Aprofiles"
         "%28display_name%29%29%2Cphoto_sheet_items%28*%29",
         "", "", ""},
        {"filters and two orders",
         [](BackendClient& c) {
             // The two conditions on work_date stay separate parameters, and both apply. The two
             // order() calls merge into one comma-separated parameter, with the first call as the
             // leading sort key. The QDate is written in ISO form, 2024-02-01.
             c.from("safety_work_logs")
                 .select("*")
                 .eq("site_id", "s1")
                 .isNull("deleted_at")
                 .gte("work_date", "2024-01-01")
                 .lt("work_date", QDate(2024, 2, 1))
                 .order("work_date", false)
                 .order("created_at", false)
                 .execute();
         },
         "GET",
         "/rest/v1/safety_work_logs?select=*&site_id=eq.s1&deleted_at=is.null&work_date=gte.2024-01-01"
         "&work_date=lt.2024-02-01&order=work_date.desc%2Ccreated_at.desc",
         "", "", ""},
        {"neq, gt, lte, not is null, numbers and booleans",
         [](BackendClient& c) {
             c.from("profiles")
                 .select("id")
                 .neq("role", "admin")
                 .gt("age", 3)
                 .lte("score", 2.5)
                 .eq("is_active", true)
                 .notIsNull("site_id")
                 .execute();
         },
         "GET",
         "/rest/v1/profiles?select=id&role=neq.admin&age=gt.3&score=lte.2.5&is_active=eq.true"
         "&site_id=not.is.null",
         "", "", ""},
        {"in list, one value quoted for its comma",
         [](BackendClient& c) {
             // Inside a list a comma separates items, so "Hebdon,John" has to be quoted or the
             // server would read two names. The plain values stay unquoted.
             c.from("sites").select("id").in_("name", {"A", "Hebdon,John", "B"}).execute();
         },
         "GET", "/rest/v1/sites?select=id&name=in.%28A%2C%22Hebdon%2CJohn%22%2CB%29", "", "", ""},
        {"in list from a string list, duplicates dropped",
         [](BackendClient& c) {
             // The second "s1" is dropped and the first occurrence keeps its place, which gives
             // s1,s2.
             const QStringList ids = {"s1", "s2", "s1"};
             c.from("sites").select("id").in_("id", FilterValue::listOf(ids)).execute();
         },
         "GET", "/rest/v1/sites?select=id&id=in.%28s1%2Cs2%29", "", "", ""},
        {"in list of one value (twice) sent as eq",
         [](BackendClient& c) {
             // Two equal values shrink to one, and a list of one is sent as eq. Outside a list the
             // comma needs no quoting, so the value goes out as s,1 with just the percent
             // encoding.
             c.from("sites").select("id").in_("id", FilterValue::listOf(QStringList{"s,1", "s,1"})).execute();
         },
         "GET", "/rest/v1/sites?select=id&id=eq.s%2C1", "", "", ""},
        {"or with nested and",
         [](BackendClient& c) {
             // Conditions inside or and and are written as column.operator.value within
             // parentheses, whereas a top-level filter has the column as the parameter name.
             c.from("profiles")
                 .select()
                 .or_({Filter::eq("name", "Kim"), Filter::and_({Filter::gt("age", 3), Filter::isNull("nick")})})
                 .execute();
         },
         "GET", "/rest/v1/profiles?select=*&or=%28name.eq.Kim%2Cand%28age.gt.3%2Cnick.is.null%29%29", "", "", ""},
        {"nulls first and last, referenced-table order",
         [](BackendClient& c) {
             // Sorting by a referenced table gets a parameter of its own, prefixed with the table
             // name, and doesn't join the main order list. NullsOrder::Default adds no suffix,
             // which leaves the placing of nulls to the server.
             c.from("photo_sheets")
                 .select("*, photo_sheet_items(*)")
                 .order("sort_order", true, NullsOrder::Last)
                 .order("title", false, NullsOrder::First)
                 .order("sort_order", true, NullsOrder::Default, "photo_sheet_items")
                 .execute();
         },
         "GET",
         "/rest/v1/photo_sheets?select=*%2Cphoto_sheet_items%28*%29&order=sort_order.asc.nullslast%2Ctitle.desc"
         ".nullsfirst&photo_sheet_items.order=sort_order.asc",
         "", "", ""},
        {"range and limit",
         [](BackendClient& c) { c.from("error_logs").select().order("created_at", false).range(20, 29).execute(); },
         "GET", "/rest/v1/error_logs?select=*&order=created_at.desc&offset=20&limit=10", "", "", ""},
        {"text with space, Korean and ampersand stays one value",
         [](BackendClient& c) { c.from("sites").select().eq("name", "현장 A&b=c").limit(1).execute(); }, "GET",
         "/rest/v1/sites?select=*&name=eq.%ED%98%84%EC%9E%A5+A%26b%3Dc&limit=1", "", "", ""},
        {"single", [](BackendClient& c) { c.from("sites").select().eq("id", "x").single(); }, "GET",
         "/rest/v1/sites?select=*&id=eq.x", "", "application/vnd.pgrst.object+json", ""},
        {"maybe single reads a list", [](BackendClient& c) { c.from("profiles").select().eq("id", "u").maybeSingle(); },
         "GET", "/rest/v1/profiles?select=*&id=eq.u", "", "application/json", ""},
        {"head-only count",
         [](BackendClient& c) { c.from("safety_work_logs").select("id").eq("site_id", "s1").count(); }, "HEAD",
         "/rest/v1/safety_work_logs?select=id&site_id=eq.s1", "count=exact", "", ""},
        {"count with rows", [](BackendClient& c) { c.from("sites").select().executeWithCount(); }, "GET",
         "/rest/v1/sites?select=*", "count=exact", "", ""},
        {"insert one row returning it",
         [](BackendClient& c) {
             // Adding select() to a write is what asks for the row back, through
             // return=representation. A single object needs no columns parameter; arrays do get
             // one.
             c.from("sites").insert(QJsonObject{{"a", 1}, {"b", "x"}}).select().single();
         },
         "POST", "/rest/v1/sites?select=*", "return=representation", "application/vnd.pgrst.object+json",
         R"({"a":1,"b":"x"})"},
        {"insert many rows names their columns",
         [](BackendClient& c) {
             // The rows have different keys, so the columns parameter lists the union: {a, b} and
             // {a, c} give "a","b","c". Without a select() no Prefer header is sent.
             c.from("tbm_workers")
                 .insert(QJsonArray{QJsonObject{{"a", 1}, {"b", 2}}, QJsonObject{{"a", 3}, {"c", 4}}})
                 .execute();
         },
         "POST", "/rest/v1/tbm_workers?columns=%22a%22%2C%22b%22%2C%22c%22", "", "",
         R"([{"a":1,"b":2},{"a":3,"c":4}])"},
        {"update with returned columns",
         [](BackendClient& c) {
             // The filter was added before select(), so id=eq.1 precedes select in the query.
             c.from("sites").update(QJsonObject{{"name", "N"}}).eq("id", "1").select("id").execute();
         },
         "PATCH", "/rest/v1/sites?id=eq.1&select=id", "return=representation", "", R"({"name":"N"})"},
        {"upsert on a two-column conflict target",
         [](BackendClient& c) {
             // The conflict target comes first in the query, and both wishes share one Prefer
             // header, with the resolution ahead of the return value.
             c.from("document_archive")
                 .upsert(QJsonObject{{"doc_type", "사진대지"}, {"source_doc_id", "d1"}}, "doc_type,source_doc_id")
                 .select()
                 .execute();
         },
         "POST", "/rest/v1/document_archive?on_conflict=doc_type%2Csource_doc_id&select=*",
         "resolution=merge-duplicates, return=representation", "", R"({"doc_type":"사진대지","source_doc_id":"d1"})"},
        {"upsert many",
         [](BackendClient& c) {
             // An array upsert carries both parameters. on_conflict keeps the caller's order,
             // site_id then doc_type, while columns lists doc_type first.
             c.from("site_auto_log")
                 .upsert(QJsonArray{QJsonObject{{"doc_type", "a"}, {"site_id", "s"}}}, "site_id,doc_type")
                 .execute();
         },
         "POST", "/rest/v1/site_auto_log?on_conflict=site_id%2Cdoc_type&columns=%22doc_type%22%2C%22site_id%22",
         "resolution=merge-duplicates", "", R"([{"doc_type":"a","site_id":"s"}])"},
        {"delete", [](BackendClient& c) { c.from("photo_sheet_items").remove().eq("owner_id", "o1").execute(); },
         "DELETE", "/rest/v1/photo_sheet_items?owner_id=eq.o1", "", "", ""},
        {"maybe single after a write asks for an object",
         [](BackendClient& c) {
             // A read with maybeSingle() fetches a list, but after a write the object form is
             // requested, so here the server and not the client judges the number of rows.
             c.from("sites").insert(QJsonObject{{"a", 1}}).select("id").maybeSingle();
         },
         "POST", "/rest/v1/sites?select=id", "return=representation", "application/vnd.pgrst.object+json",
         R"({"a":1})"},
    };
    return cases;
}

} // namespace

TEST(PostgrestQuery, BuildsTheSameRequestsAsTheJavaScriptClient)
{
    for (const WireCase& wire : wireCases()) {
        SCOPED_TRACE(wire.name);
        // A new fake for each case keeps the request count at 1 and stops one case from seeing
        // another's traffic.
        test::FakeBackendClient f;
        // The answer has to suit the final call of the chain: single() needs an object, the others
        // a list, and the counting calls need a total in Content-Range.
        f.transport->onRequest([](const HttpRequest& r) {
            if (r.header("Accept") == "application/vnd.pgrst.object+json")
                return HttpResponse{200, {}, "{}"};
            return HttpResponse{200, {{"Content-Range", "0-0/1"}}, "[]"};
        });
        wire.run(f.client);
        ASSERT_EQ(f.transport->requests().size(), 1);
        const HttpRequest r = f.transport->last();
        EXPECT_EQ(r.method, wire.method);
        EXPECT_EQ(r.url.host(), "proj.example");
        EXPECT_EQ(pathAndQuery(r), wire.target);
        EXPECT_EQ(r.header("apikey"), "anon-key");
        EXPECT_EQ(r.header("Authorization"), "Bearer anon-key");
        EXPECT_EQ(r.header("Prefer"), wire.prefer);
        EXPECT_EQ(r.header("Accept"), wire.accept);
        const bool reading = wire.method == "GET" || wire.method == "HEAD";
        // The schema name travels in a different header by direction: Accept-Profile for GET and
        // HEAD, Content-Profile for writes.
        EXPECT_EQ(r.header("Accept-Profile"), reading ? "public" : "");
        EXPECT_EQ(r.header("Content-Profile"), reading ? "" : "public");
        // Writes declare JSON even when there is nothing to send, as in the delete case.
        EXPECT_EQ(r.header("Content-Type"), reading ? "" : "application/json");
        if (wire.body.isEmpty())
            EXPECT_TRUE(r.body.isEmpty());
        else
            EXPECT_EQ(json(r.body), json(wire.body)) << r.body.constData();
    }
}

TEST(PostgrestQuery, BaseUrlPathIsKept)
{
    auto transport = std::make_shared<test::FakeHttpTransport>();
    // The base has both a path and a trailing slash. The path must be kept, and the slash must not
    // be doubled when rest/v1 is appended.
    BackendClient client(QUrl("http://127.0.0.1:5400/project/"), kKey, transport, QString());
    client.from("sites").select().execute();
    EXPECT_EQ(transport->last().url.toEncoded(), "http://127.0.0.1:5400/project/rest/v1/sites?select=*");
}

namespace {

// Reads an in.(...) / or=(...) list back the way the REST server does: items split
// at top-level commas, double-quoted items unescaped (\" and \\). Nested groups
// such as and(...) are kept verbatim for a second read.
QStringList readList(const QString& list)
{
    QStringList items;
    QString current;
    bool quoted = false;
    // Number of unquoted parentheses currently open. Commas split items only at depth 0, so
    // and(a,b) remains one item.
    int depth = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        const bool nested = depth > 0;
        // A backslash inside quotes makes the next character literal, so "say \"hi\"" reads as say
        // "hi". Within a nested group the backslash is kept, because the group is read a second
        // time and must still be escaped then.
        if (quoted && c == '\\' && i + 1 < list.size()) {
            if (nested)
                current.append(c);
            // Stepping over the escaped character here keeps an escaped quote from reaching the
            // test below, where it would end the quoted part.
            current.append(list.at(++i));
            continue;
        }
        // At the top level the quotes are removed from the item, even when they start in its
        // middle. In a nested group they stay for the second read.
        if (c == '"') {
            quoted = !quoted;
            if (nested)
                current.append(c);
            continue;
        }
        if (!quoted && c == ',' && depth == 0) {
            items.append(current);
            current.clear();
            continue;
        }
        if (!quoted && c == '(')
            ++depth;
        if (!quoted && c == ')')
            --depth;
        current.append(c);
    }
    // The last item has no comma after it. An empty input therefore gives one empty item and not
    // an empty list.
    items.append(current);
    return items;
}

// Expects the parameter exactly once. A wrong count is recorded as a failure but doesn't stop the
// test, and a missing parameter then yields an empty string.
QString onlyParam(const HttpRequest& request, const QString& name)
{
    // The query decoded as the server decodes it: '+' is a space.
    QString query = QString::fromLatin1(request.url.query(QUrl::FullyEncoded).toLatin1());
    // Has to happen before percent decoding: a real plus sign arrives as %2B and would otherwise
    // be turned into a space as well.
    query.replace('+', QStringLiteral("%20"));
    const QUrlQuery parsed(query);
    const QStringList values = parsed.allQueryItemValues(name, QUrl::FullyDecoded);
    EXPECT_EQ(values.size(), 1) << name.toStdString();
    return values.value(0);
}

} // namespace

TEST(PostgrestQuery, HostileValuesStayOneValueInListsAndTrees)
{
    // The values contain what the list syntax itself uses, such as commas, parentheses, quotes,
    // backslashes and dots, or text shaped like a filter or a second URL parameter. The padded and
    // the empty one check that nothing is trimmed or left out.
    const QStringList hostile = {
        "a,b",
        "x)",
        "(y",
        "say \"hi\"",
        "back\\slash",
        "1.5",
        "a:b",
        "or(id.eq.1)",
        "\\\"),id.neq.(",
        " padded ",
        "",
        "{1,2}",
        "a&select=secret",
        "값, 그리고 (괄호)",
    };
    for (const QString& value : hostile) {
        SCOPED_TRACE(value.toStdString());
        test::FakeBackendClient f;
        // Puts the same value in three places with different nesting: an in list, a condition
        // directly under or, and one inside a nested and.
        f.client.from("t")
            .select()
            .in_("name", {FilterValue(value), FilterValue("plain")})
            .or_({Filter::eq("title", value), Filter::and_({Filter::neq("memo", value), Filter::isNull("x")})})
            .execute();
        const HttpRequest r = f.transport->last();

        const QString in = onlyParam(r, "name");
        ASSERT_TRUE(in.startsWith("in.(") && in.endsWith(")"));
        // mid(4) removes "in.(" and chopped(1) the closing parenthesis. What is left must read
        // back as exactly two items, the awkward value and "plain".
        EXPECT_EQ(readList(in.mid(4).chopped(1)), QStringList({value, "plain"}));

        const QString tree = onlyParam(r, "or");
        ASSERT_TRUE(tree.startsWith("(") && tree.endsWith(")"));
        const QStringList top = readList(tree.mid(1).chopped(1));
        ASSERT_EQ(top.size(), 2);
        // The item reads back as the bare value after its operator; for "a,b" that is title.eq.a,b
        // in one piece.
        EXPECT_EQ(top[0], "title.eq." + value);
        ASSERT_TRUE(top[1].startsWith("and(") && top[1].endsWith(")"));
        // The second read of the nested group. The first one left its quotes and backslashes
        // alone, so the value is unescaped just once.
        EXPECT_EQ(readList(top[1].mid(4).chopped(1)), QStringList({"memo.neq." + value, "x.is.null"}));

        EXPECT_FALSE(QUrlQuery(r.url).hasQueryItem("select=secret"));
        // An unencoded "&" in a value would have started a second select parameter; one occurrence
        // shows that it stayed inside its own value.
        EXPECT_EQ(QUrlQuery(r.url).allQueryItemValues("select").size(), 1);
    }
}

TEST(PostgrestQuery, ACopyIsAQueryOfItsOwn)
{
    // Services keep a base query and branch it per call; a branch must not leak into the base
    // or into another branch, whichever way the copy was made.
    test::FakeBackendClient f;
    PostgrestQuery base = f.client.from("t").select("id").eq("site_id", "s1");
    PostgrestQuery copied(base);
    // The filter methods change the query they are called on, so the returned reference can be
    // ignored. That is also why a copy must not share state with its source.
    copied.eq("kind", "a").order("id");
    // Starts out on another table, to show that assignment replaces the table along with the
    // filters.
    PostgrestQuery assigned = f.client.from("other");
    assigned = base;
    assigned.limit(5);
    // Chains on a temporary copy and then stores the result, which is how a service branches off a
    // base query in one expression.
    PostgrestQuery moved = PostgrestQuery(base).isNull("deleted_at");
    // The base is changed last, so any state still shared with a branch would show up in that
    // branch as kind=eq.b.
    base.eq("kind", "b");

    const struct {
        const char* name;
        // Held by reference, so the table checks the objects made above and not further copies of
        // them.
        const PostgrestQuery& query;
        QString target;
    } cases[] = {
        {"base", base, "/rest/v1/t?select=id&site_id=eq.s1&kind=eq.b"},
        {"copy-constructed", copied, "/rest/v1/t?select=id&site_id=eq.s1&kind=eq.a&order=id.asc"},
        {"copy-assigned", assigned, "/rest/v1/t?select=id&site_id=eq.s1&limit=5"},
        {"moved", moved, "/rest/v1/t?select=id&site_id=eq.s1&deleted_at=is.null"},
    };
    // request() gives the request without sending it, so no answer has to be scripted.
    for (const auto& c : cases)
        EXPECT_EQ(pathAndQuery(c.query.request()), c.target) << c.name;
}

TEST(PostgrestQuery, TopLevelValuesAreSentVerbatim)
{
    // At the top level the server takes everything after "eq." as the value, so no quoting.
    test::FakeBackendClient f;
    f.client.from("t").select().eq("title", "a,b \"c\" (d)").execute();
    EXPECT_EQ(onlyParam(f.transport->last(), "title"), "eq.a,b \"c\" (d)");
}

TEST(PostgrestQuery, SingleAndMaybeSingleWithZeroOneAndManyRows)
{
    // Both refusals have the same code and message. Only the row count in the details tells "none"
    // from "too many".
    const QByteArray noRows = R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,)"
                              R"("message":"JSON object requested, multiple (or no) rows returned"})";
    const QByteArray twoRows = R"({"code":"PGRST116","details":"The result contains 2 rows","hint":null,)"
                               R"("message":"JSON object requested, multiple (or no) rows returned"})";
    test::FakeBackendClient f;

    f.transport->reply(200, R"({"id":"s1"})");
    EXPECT_EQ(f.client.from("sites").select().eq("id", "s1").single().value("id"), "s1");

    // For single(), no row and two rows are the same kind of failure; it has no empty result to
    // offer.
    for (const QByteArray& refusal : {noRows, twoRows}) {
        f.transport->reply(406, refusal);
        try {
            f.client.from("sites").select().single();
            ADD_FAILURE() << "single() must fail";
        } catch (const PostgrestError& e) {
            EXPECT_EQ(e.code(), "PGRST116");
            EXPECT_EQ(e.httpStatus(), 406);
        }
    }

    // For a read, maybeSingle() gets a list and counts it on the client: none gives an empty
    // optional, one gives that row.
    f.transport->reply(200, "[]");
    EXPECT_FALSE(f.client.from("profiles").select().maybeSingle().has_value());
    f.transport->reply(200, R"([{"id":"u1"}])");
    EXPECT_EQ(f.client.from("profiles").select().maybeSingle()->value("id"), "u1");
    f.transport->reply(200, R"([{"id":"u1"},{"id":"u2"}])");
    try {
        // The server answered 200 here, so the client raises this error itself. It carries the
        // same code and status 406 that the server would use, and callers can handle both alike.
        f.client.from("profiles").select().maybeSingle();
        ADD_FAILURE() << "two rows must fail";
    } catch (const PostgrestError& e) {
        EXPECT_EQ(e.code(), "PGRST116");
        EXPECT_EQ(e.httpStatus(), 406);
        EXPECT_TRUE(e.details().contains("2 rows"));
    }

    // After a write the server decides: its "0 rows" refusal means nothing came back.
    f.transport->reply(406, noRows);
    EXPECT_FALSE(f.client.from("sites").update(QJsonObject{{"a", 1}}).eq("id", "none").select().maybeSingle());
    // The same status and code as the accepted refusal before it, but the details speak of 2 rows,
    // so this one must still throw.
    f.transport->reply(406, twoRows);
    EXPECT_THROW(f.client.from("sites").update(QJsonObject{{"a", 1}}).select().maybeSingle(), PostgrestError);
}

TEST(PostgrestQuery, CountComesFromContentRange)
{
    struct Case {
        QByteArray contentRange;
        int expected;
    };
    for (const Case& c : {Case{"0-9/57", 57}, Case{"*/0", 0}, Case{"0-0/1", 1}}) {
        test::FakeBackendClient f;
        // The header name is in lower case here and capitalised elsewhere in these tests; the
        // lookup must accept both.
        f.transport->reply(200, "", {{"content-range", c.contentRange}});
        EXPECT_EQ(f.client.from("t").select().count(), c.expected) << c.contentRange.constData();
    }

    test::FakeBackendClient f;
    // Status 206 announces a partial result and counts as success.
    f.transport->reply(206, R"([{"id":1},{"id":2}])", {{"Content-Range", "0-1/40"}});
    // range(0, 1) includes both ends and so covers two rows, while the count tells how many match
    // in all: 2 rows out of 40.
    const RowsWithCount page = f.client.from("t").select().range(0, 1).executeWithCount();
    EXPECT_EQ(page.rows.size(), 2);
    EXPECT_EQ(page.count, 40);

    // A star after the slash means that the total is unknown. That has to be an error, because
    // returning 0 would look like an empty table.
    f.transport->reply(200, "", {{"Content-Range", "*/*"}});
    EXPECT_THROW(f.client.from("t").select().count(), PostgrestError);
}

TEST(PostgrestQuery, ErrorAnswersBecomePostgrestErrors)
{
    struct Case {
        int status;
        QByteArray body;
        QString message, code, details, hint;
    };
    // A JSON null in details or hint becomes an empty string. A body that isn't JSON is used as
    // the message, with the other fields empty, and an empty body gives a built-in message naming
    // the status.
    const std::vector<Case> cases = {
        {409,
         R"({"code":"23505","details":"Key (id)=(1) already exists.","hint":null,)"
         R"("message":"duplicate key value violates unique constraint \"sites_pkey\""})",
         "duplicate key value violates unique constraint \"sites_pkey\"", "23505", "Key (id)=(1) already exists.", ""},
        {400,
         R"({"code":"42703","details":null,"hint":"Perhaps you meant to reference the column \"sites.name\".",)"
         R"("message":"column sites.nam does not exist"})",
         "column sites.nam does not exist", "42703", "", "Perhaps you meant to reference the column \"sites.name\"."},
        {502, "Bad Gateway", "Bad Gateway", "", "", ""},
        {500, "", "데이터 요청이 거부되었습니다 (HTTP 500)", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        test::FakeBackendClient f;
        f.transport->reply(c.status, c.body);
        try {
            f.client.from("sites").insert(QJsonObject{{"id", 1}}).execute();
            ADD_FAILURE() << "must throw";
        } catch (const PostgrestError& e) {
            // what() must hold the same text as message() in UTF-8, which matters for the Korean
            // built-in message.
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.details(), c.details);
            EXPECT_EQ(e.hint(), c.hint);
            EXPECT_EQ(e.httpStatus(), c.status);
        }
    }
}

TEST(PostgrestQuery, WritesWithoutSelectAnswerNoRowsAndNetworkErrorsPassThrough)
{
    test::FakeBackendClient f;
    // A write without select() gets no body back. That must read as no rows and not as malformed
    // JSON.
    f.transport->reply(201, "");
    EXPECT_TRUE(f.client.from("sites").insert(QJsonObject{{"a", 1}}).execute().isEmpty());

    f.transport->onRequest([](const HttpRequest&) -> HttpResponse { throw NetworkError("offline"); });
    // A lost connection keeps its own type instead of being wrapped in a PostgrestError, so
    // callers can tell it from a refusal by the server.
    EXPECT_THROW(f.client.from("sites").select().execute(), NetworkError);
}

// The network sends a write again after a dropped connection only where a second application
// lands on the same rows: an upsert whose every row names its unique columns, a function the
// caller marks, a file stored over its key.
TEST(PostgrestQuery, OnlyWritesLandingOnTheSameRowsAreMarkedSafeToSendAgain)
{
    using R = RepeatPolicy;
    // Names both unique columns; the upsert cases differ in what they add to it or pass with it.
    const QJsonObject entry{{"doc_type", "사진대지"}, {"source_doc_id", "d1"}};
    const struct {
        const char* name;
        std::function<void(BackendClient&)> run;
        RepeatPolicy repeat;
    } cases[] = {
        {"insert",
         [](BackendClient& c) {
             // Sending this again after the server had already applied it could add a second row,
             // so it may be repeated only if it never went out.
             c.from("sites").insert(QJsonObject{{"name", "a"}}).execute();
         },
         R::UnsentOnly},
        {"update by id",
         [](BackendClient& c) {
             c.from("sites").update(QJsonObject{{"name", "a"}}).eq("id", "s1").execute();
         },
         R::UnsentOnly},
        {"upsert naming its unique columns",
         [&](BackendClient& c) { c.from("document_archive").upsert(entry, "doc_type,source_doc_id").execute(); },
         R::Idempotent},
        {"upsert of rows that all name them",
         [&](BackendClient& c) {
             // The blank after the comma in the conflict target must not become part of the column
             // name, or source_doc_id would seem to be missing from the rows.
             c.from("document_archive").upsert(QJsonArray{entry, entry}, "doc_type, source_doc_id").execute();
         },
         R::Idempotent},
        {"upsert of a row without one of them",
         [&](BackendClient& c) {
             // One incomplete row decides for the whole request, since all rows travel in a single
             // body: the first names both columns, the second only doc_type.
             c.from("document_archive")
                 .upsert(QJsonArray{entry, QJsonObject{{"doc_type", "x"}}}, "doc_type,source_doc_id")
                 .execute();
         },
         R::UnsentOnly},
        {"upsert of a row whose unique column is null",
         [](BackendClient& c) {
             // A null counts as not naming the column. The key is present, so checking for the key
             // alone would give the wrong policy.
             c.from("sites").upsert(QJsonObject{{"id", QJsonValue::Null}, {"name", "a"}}, "id").execute();
         },
         R::UnsentOnly},
        {"upsert naming no unique column",
         [&](BackendClient& c) { c.from("document_archive").upsert(entry).execute(); }, R::UnsentOnly},
        {"a database function", [](BackendClient& c) { c.rpc("heat_index_day", {}); }, R::UnsentOnly},
        {"a function marked by its caller", [](BackendClient& c) { c.rpc("save_document", {}, R::Idempotent); },
         R::Idempotent},
        {"a file stored over its key",
         [](BackendClient& c) {
             // The last argument permits overwriting, so a second upload leaves the same file
             // under the same key. The next case differs only in passing false.
             c.storage().from("documents").upload("a/b.pdf", "%PDF", "application/pdf", "0", true);
         },
         R::Idempotent},
        {"a file created",
         [](BackendClient& c) {
             c.storage().from("documents").upload("a/b.pdf", "%PDF", "application/pdf", "0", false);
         },
         R::UnsentOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeBackendClient f;
        // A plain empty list is answer enough for all of these calls, table writes, functions and
        // uploads alike, because only the recorded policy is checked.
        f.transport->reply(200, "[]");
        c.run(f.client);
        ASSERT_EQ(f.transport->requests().size(), 1);
        EXPECT_EQ(f.transport->last().repeat, c.repeat);
    }
}

TEST(Backend, ClientBeforeInitializeFailsClearly)
{
    // The client is process-wide, so anything set earlier is cleared first; otherwise the "not
    // initialized" checks would depend on the order of the tests.
    Backend::initialize(nullptr);
    EXPECT_FALSE(Backend::isInitialized());
    EXPECT_THROW(Backend::client(), BackendNotInitializedError);
    auto client =
        std::make_shared<BackendClient>(kProjectUrl, kKey, std::make_shared<test::FakeHttpTransport>(), QString());
    Backend::initialize(client);
    // Compares addresses: client() has to hand out the very object that was installed, not a copy.
    EXPECT_EQ(&Backend::client(), client.get());
    // Clears the global again, so that later tests don't find this client and its fake transport.
    Backend::initialize(nullptr);
}
