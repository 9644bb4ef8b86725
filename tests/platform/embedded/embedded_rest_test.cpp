/*
 * Runs the embedded REST interface end to end: requests go in as paths, headers and JSON, and the
 * tests compare status, headers and body with the PostgREST dialect. The fixture seeds three sites
 * that differ in which columns are null, and most expectations follow from those rows. The tests
 * go from reading, embedding, filtering and paging to writes, upserts and error codes, then to
 * reopening, migrations, size limits and locks held by another connection. Tests that reopen the
 * project must release the old one first, and those that go on as the administrator sign in again
 * for a new token.
 */
#include "embedded_fixture.h"

#include "platform/embedded/rest_query.h"
#include "platform/http/http_types.h"

#include <QFile>
#include <QUrl>

#include <sqlite3.h>

#include <future>
#include <mutex>

using namespace veltaro;
using namespace veltaro::test;

namespace {

// Encodes everything except letters, digits and the characters - . _ ~, so a comma, bracket, quote
// or ampersand inside a value cannot be taken for part of the URL's own query syntax.
QByteArray enc(const QString& value) { return QUrl::toPercentEncoding(value); }

// Base for the tests below. Counts and name lists in them assume exactly these three sites, so
// adding or changing a seed row shifts many expected results.
class EmbeddedRest : public EmbeddedFixture {
protected:
    void SetUp() override
    {
        // The shared set-up must run before the first insert, which already needs a project to
        // write to.
        EmbeddedFixture::SetUp();
        // The gaps are deliberate test data: 베타 has no address and is the inactive one, 감마 has no
        // working hours, and only 알파 has a construction start.
        const QJsonArray sites =
            insert("sites", QJsonArray{
                                QJsonObject{{"name", "알파"},
                                            {"daily_work_hours", 8},
                                            {"address", "서울"},
                                            {"construction_start", "2026-03-01"}},
                                QJsonObject{{"name", "베타"}, {"daily_work_hours", 7.5}, {"is_active", false}},
                                QJsonObject{{"name", "감마"}, {"address", "부산"}},
                            });
        // The ids are taken in the order the insert returned its rows, so siteIds[0] is 알파 only as
        // long as a batch answers in the order it was sent.
        for (const QJsonValue& site : sites)
            siteIds << site.toObject().value("id").toString();
    }

    QStringList siteIds; // 알파, 베타, 감마
};

} // namespace

TEST_F(EmbeddedRest, RowsKeepTheirJsonTypes)
{
    // Nested JSON goes in here and must come back as an object further down, not as a string
    // holding JSON text.
    insert("site_equipments", QJsonArray{QJsonObject{{"site_id", siteIds[0]},
                                                     {"equip_type", "excavator"},
                                                     {"specs", QJsonObject{{"name", "1호기"},
                                                                           {"fields", QJsonArray{"톤수"}},
                                                                           {"values", QJsonObject{{"톤수", "3"}}}}}}});
    const HttpResponse sites =
        get("/rest/v1/sites?select=name,daily_work_hours,is_active,construction_start,address&order=name");
    ASSERT_EQ(sites.status, 200) << sites.body.constData();
    const QJsonArray rows = json(sites).toArray();
    ASSERT_EQ(rows.size(), 3);
    // Ordering by name follows the Hangul code points, which gives 감마, 베타, 알파. The indexes here
    // and the expected lists in later tests rely on that order.
    const QJsonObject gamma = rows[0].toObject(), beta = rows[1].toObject(), alpha = rows[2].toObject();
    EXPECT_TRUE(alpha.value("is_active").isBool());
    EXPECT_TRUE(alpha.value("is_active").toBool());
    EXPECT_FALSE(beta.value("is_active").toBool());
    // This looks at the raw bytes because a parsed JSON number would not tell 8 from 8.0. The
    // comma in the pattern works because daily_work_hours is not the last selected column.
    EXPECT_EQ(sites.body.count("\"daily_work_hours\":8,"), 1)
        << "integral numbers stay integral: " << sites.body.constData();
    EXPECT_DOUBLE_EQ(beta.value("daily_work_hours").toDouble(), 7.5);
    // isNull() is false for a key that is absent, so this also proves that a null column is still
    // written into the row.
    EXPECT_TRUE(gamma.value("daily_work_hours").isNull());
    EXPECT_EQ(alpha.value("construction_start").toString(), "2026-03-01");

    // Newline, tab, quote, backslash and the control character 1 may not stand raw in a JSON
    // string, so the name reads back unchanged only if each one is escaped.
    const QString awkward = QString("줄\n바꿈\t\"따옴표\" \\ ") + QChar(1) + "끝";
    insert("sites", QJsonArray{QJsonObject{{"name", awkward}}});
    // The leading star is the pattern's wildcard. No seeded site name ends in 끝, so exactly the
    // new row matches.
    const HttpResponse awkwardRead = get("/rest/v1/sites?select=name&name=like.*" + enc("끝"));
    EXPECT_EQ(names(awkwardRead), QStringList{awkward}) << awkwardRead.body.constData();

    const HttpResponse equipment = get("/rest/v1/site_equipments?select=specs");
    const QJsonObject specs = json(equipment).toArray()[0].toObject().value("specs").toObject();
    EXPECT_EQ(specs.value("name").toString(), "1호기");
    EXPECT_EQ(specs.value("values").toObject().value("톤수").toString(), "3");
}

// An answer is written straight into its buffer, which grows as it goes: texts that need
// escaping across the growth, empty texts and nulls read back as stored. (A signature is the
// long text a row may hold.)
TEST_F(EmbeddedRest, LongEscapedTextsEmptyTextsAndNullsReadBackAsStored)
{
    // Eight characters, seven of which need a JSON escape. Repeated 12,000 times they make a text
    // of 96,000 characters that grows considerably when written out.
    const QString escapes = QString("\"\\\n") + QChar(1) + QChar(0x1f) + "\t\r가";
    // The second text is a null QString, which Qt turns into an empty JSON string and not into
    // null. The third puts its escapes after 70,000 plain characters, so they come late in a long
    // run.
    const QStringList texts{escapes.repeated(12000), QString(), QString("a").repeated(70000) + escapes};
    for (qsizetype i = 0; i < texts.size(); ++i)
        insert("tbm_workers",
               QJsonArray{QJsonObject{
                   {"site_id", siteIds[0]}, {"name", QStringLiteral("긴 서명 %1").arg(i)}, {"signature", texts[i]}}});
    // The one real null. It has to stay distinct from the empty text stored above.
    insert("tbm_workers",
           QJsonArray{QJsonObject{{"site_id", siteIds[0]}, {"name", "긴 서명 없음"}, {"signature", QJsonValue::Null}}});
    const HttpResponse read = get("/rest/v1/tbm_workers?select=signature&name=like." + enc("긴 서명*"));
    ASSERT_EQ(read.status, 200);
    const QJsonArray rows = json(read).toArray();
    // Three texts and the null row. The message is cut to 200 bytes because the whole body is very
    // long.
    ASSERT_EQ(rows.size(), 4) << read.body.left(200).constData();
    QStringList got;
    bool sawNull = false;
    for (const QJsonValue& row : rows) {
        const QJsonValue signature = row.toObject().value("signature");
        sawNull = sawNull || signature.isNull();
        if (!signature.isNull())
            got << signature.toString();
    }
    EXPECT_TRUE(sawNull);
    // The request names no order, so both lists are sorted before they are compared. The null
    // QString among the expected texts equals the empty string read back.
    got.sort();
    QStringList expected = texts;
    expected.sort();
    EXPECT_EQ(got, expected);
}

TEST_F(EmbeddedRest, EmbedsRelationsInBothDirectionsWithAliases)
{
    // Both workers belong to 알파, which leaves the other two sites with no children to embed.
    insert("tbm_workers", QJsonArray{QJsonObject{{"site_id", siteIds[0]}, {"name", "홍길동"}},
                                     QJsonObject{{"site_id", siteIds[0]}, {"name", "김철수"}}});
    // A worker has one site, so the embedded value is an object, stored under the alias "site" and
    // not under the table's name.
    const HttpResponse toOne = get("/rest/v1/tbm_workers?select=name,site:sites(name,address)&order=name");
    ASSERT_EQ(toOne.status, 200) << toOne.body.constData();
    const QJsonObject first = json(toOne).toArray()[0].toObject();
    EXPECT_EQ(first.value("site").toObject().value("name").toString(), "알파");
    // QJsonObject returns its keys sorted, so address comes first here although the request
    // selected name first.
    EXPECT_EQ(first.value("site").toObject().keys(), (QStringList{"address", "name"}));

    // In the other direction the embedded value is an array. Descending names put 알파 first with
    // two workers, then 베타, whose array is empty and the row still present.
    const HttpResponse toMany = get("/rest/v1/sites?select=name,tbm_workers(name),profiles(*)&order=name.desc");
    const QJsonArray sites = json(toMany).toArray();
    EXPECT_EQ(sites[0].toObject().value("name").toString(), "알파");
    EXPECT_EQ(sites[0].toObject().value("tbm_workers").toArray().size(), 2);
    EXPECT_EQ(sites[1].toObject().value("tbm_workers").toArray().size(), 0);

    const HttpResponse star = get("/rest/v1/tbm_workers?select=*,sites(*)&limit=1");
    EXPECT_TRUE(json(star).toArray()[0].toObject().value("sites").toObject().contains("daily_work_hours"));

    // The part after the exclamation mark names the foreign key column to follow. The profile read
    // here has no site, so the embedded value is null and the profile itself stays in the answer.
    const HttpResponse hinted = get("/rest/v1/profiles?select=id,sites!site_id(name)");
    EXPECT_EQ(hinted.status, 200) << hinted.body.constData();
    EXPECT_TRUE(json(hinted).toArray()[0].toObject().value("sites").isNull());

    // Options for embedded rows use the alias as their prefix. Descending order gives 홍길동, 김철수;
    // skipping one and taking one leaves 김철수.
    const HttpResponse pagedChildren = get("/rest/v1/sites?select=name,workers:tbm_workers(name)&name=eq." + enc("알파")
                                           + "&workers.order=name.desc&workers.limit=1&workers.offset=1");
    EXPECT_EQ(json(pagedChildren).toArray()[0].toObject().value("workers").toArray(),
              (QJsonArray{QJsonObject{{"name", "김철수"}}}))
        << pagedChildren.body.constData();
    // A filter with the relation's prefix thins out the children and leaves the choice of parents
    // to the unprefixed filters.
    const HttpResponse filteredChildren = get("/rest/v1/sites?select=name,tbm_workers(name)&name=eq." + enc("알파")
                                              + "&tbm_workers.name=eq." + enc("홍길동"));
    EXPECT_EQ(json(filteredChildren).toArray()[0].toObject().value("tbm_workers").toArray().size(), 1);
    // The same holds towards a parent: no site is called "none", so the worker is still listed,
    // with null in place of its site.
    const HttpResponse filteredParent = get("/rest/v1/tbm_workers?select=name,sites(name)&sites.name=eq.none");
    EXPECT_TRUE(json(filteredParent).toArray()[0].toObject().value("sites").isNull());
    // An option for a relation that the select list does not embed is refused instead of being
    // ignored.
    const HttpResponse notEmbedded = get("/rest/v1/sites?select=name&profiles.limit=1");
    EXPECT_EQ(notEmbedded.status, 400);
    EXPECT_EQ(json(notEmbedded).toObject().value("code").toString(), "PGRST108");

    // Sites and error_logs have no relation to follow, which is a different error from the one
    // above.
    const HttpResponse unrelated = get("/rest/v1/sites?select=name,error_logs(*)");
    EXPECT_EQ(unrelated.status, 400);
    EXPECT_EQ(json(unrelated).toObject().value("code").toString(), "PGRST200");
}

TEST_F(EmbeddedRest, FiltersSelectTheRightRows)
{
    // Each expected list is in name order because the request adds order=name. 감마 has null hours
    // and so matches none of the comparisons: lte.8 finds 베타 with 7.5 and 알파 with 8. In the case
    // that nests "and" inside "or", 베타 matches by name and 감마 by its address together with its
    // missing hours.
    const struct {
        QByteArray query;
        QStringList expected;
    } cases[] = {
        {"name=eq." + enc("베타"), {"베타"}},
        {"name=neq." + enc("베타"), {"감마", "알파"}},
        {"daily_work_hours=gt.7.5", {"알파"}},
        {"daily_work_hours=gte.7.5", {"베타", "알파"}},
        {"daily_work_hours=lt.8", {"베타"}},
        {"daily_work_hours=lte.8", {"베타", "알파"}},
        {"address=is.null", {"베타"}},
        {"address=not.is.null", {"감마", "알파"}},
        {"is_active=is.false", {"베타"}},
        {"is_active=eq.true", {"감마", "알파"}},
        {"name=in.(" + enc("알파,감마") + ")", {"감마", "알파"}},
        {"name=not.in.(" + enc("알파") + ")", {"감마", "베타"}},
        {"address=like.*" + enc("울"), {"알파"}},
        {"construction_start=gte.2026-01-01", {"알파"}},
        {"or=(" + enc("name.eq.베타,and(address.eq.부산,daily_work_hours.is.null)") + ")", {"감마", "베타"}},
        {"or=(" + enc("name.eq.알파,name.eq.베타") + ")&is_active=is.true", {"알파"}},
        {"not.or=(" + enc("name.eq.알파,name.eq.베타") + ")", {"감마"}},
        {"id=eq." + siteIds[1].toUtf8(), {"베타"}},
    };
    for (const auto& c : cases) {
        const HttpResponse response = get("/rest/v1/sites?select=name&order=name&" + c.query);
        // Stops at the first failing status, since an error body holds no rows whose names could
        // be compared.
        ASSERT_EQ(response.status, 200) << c.query.constData() << " " << response.body.constData();
        EXPECT_EQ(names(response), c.expected) << c.query.constData();
    }
}

TEST_F(EmbeddedRest, FilterValueWithDelimitersStaysOneValue)
{
    // The value contains the characters that separate conditions, lists and operators. The second
    // row, "a", is what a filter would find if it cut the value at its first comma.
    const QString tricky = "a,b (c) \"d\".e's";
    insert("sites", QJsonArray{QJsonObject{{"name", tricky}}, QJsonObject{{"name", "a"}}});
    // As a parameter of its own the value needs no quotes: all that follows "eq." belongs to it.
    const HttpResponse plain = get("/rest/v1/sites?select=name&name=eq." + enc(tricky));
    EXPECT_EQ(names(plain), QStringList{tricky});
    // Inside a condition tree or an in-list, commas and brackets do separate, so the value stands
    // in double quotes and its own quotes get a backslash.
    const QString quoted = "\"a,b (c) \\\"d\\\".e's\"";
    const HttpResponse inTree =
        get("/rest/v1/sites?select=name&or=(" + enc("name.eq." + quoted + ",name.eq.none") + ")");
    EXPECT_EQ(names(inTree), QStringList{tricky}) << inTree.body.constData();
    const HttpResponse inList = get("/rest/v1/sites?select=name&name=in.(" + enc(quoted + ",x") + ")");
    EXPECT_EQ(names(inList), QStringList{tricky});
    // SQL text in a value is compared as plain text, and no site has that name. The read after it
    // shows that the table and its rows are still there.
    const HttpResponse injection = get("/rest/v1/sites?select=name&name=eq." + enc("x' OR 1=1; DROP TABLE sites; --"));
    EXPECT_EQ(names(injection), QStringList{});
    EXPECT_EQ(names(get("/rest/v1/sites?select=name&name=eq.a")), QStringList{"a"});
}

TEST_F(EmbeddedRest, OrdersWithNullPlacementAndPages)
{
    // The addresses are 부산 for 감마, 서울 for 알파 and null for 베타, so the place of 베타 in each list
    // shows where nulls go.
    const auto ordered = [&](const QByteArray& order) {
        return names(get("/rest/v1/sites?select=name&order=" + order));
    };
    EXPECT_EQ(ordered("address.asc,name"), (QStringList{"감마", "알파", "베타"}));  // nulls last when ascending
    EXPECT_EQ(ordered("address.desc,name"), (QStringList{"베타", "알파", "감마"})); // nulls first when descending
    EXPECT_EQ(ordered("address.asc.nullsfirst"), (QStringList{"베타", "감마", "알파"}));
    EXPECT_EQ(ordered("address.desc.nullslast"), (QStringList{"알파", "감마", "베타"}));
    // True sorts above false, so the two active sites come first, and the second key puts 알파
    // before 감마.
    EXPECT_EQ(ordered("is_active.desc,name.desc"), (QStringList{"알파", "감마", "베타"}));

    // Content-Range counts rows from zero and includes both ends: one row after skipping one is
    // 1-1, and the 3 is the number of matches without the limit.
    const HttpResponse page =
        get("/rest/v1/sites?select=name&order=name&limit=1&offset=1", {{"Prefer", "count=exact"}});
    EXPECT_EQ(names(page), QStringList{"베타"});
    EXPECT_EQ(page.header("Content-Range"), "1-1/3");
    // The Range header uses the same counting, so 1-2 means the second and third rows.
    const HttpResponse ranged = get("/rest/v1/sites?select=name&order=name", {{"Range", "1-2"}});
    EXPECT_EQ(names(ranged), (QStringList{"베타", "알파"}));
    // With no rows there is no first or last index to name, so a star stands in for the span.
    const HttpResponse none = get("/rest/v1/sites?select=name&name=eq.x", {{"Prefer", "count=exact"}});
    EXPECT_EQ(none.header("Content-Range"), "*/0");
    EXPECT_EQ(none.body, "[]");
    // HEAD carries the count in its header alone. Two sites are active, hence rows 0 to 1 of 2.
    const HttpResponse head =
        call("HEAD", "/rest/v1/sites?select=*&is_active=is.true", {}, {{"Prefer", "count=exact"}});
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(head.header("Content-Range"), "0-1/2");
}

// A head count answers without building rows; its span and total must still be the list's.
TEST_F(EmbeddedRest, HeadAnswersTheSameRangeAsTheList)
{
    // The list request is the reference, so no header values are spelled out. The cases cover the
    // edges: a limit beyond the last row, an offset exactly at the end (3) and past it (7), a
    // limit of zero, no match, a Range header, and a request that asks for no count.
    const QList<std::pair<QByteArray, HttpHeaders>> cases = {
        {"select=id", {{"Prefer", "count=exact"}}},
        {"select=id&is_active=is.true", {{"Prefer", "count=exact"}}},
        {"select=id&limit=2", {{"Prefer", "count=exact"}}},
        {"select=id&limit=5&offset=1", {{"Prefer", "count=exact"}}},
        {"select=id&offset=3", {{"Prefer", "count=exact"}}},
        {"select=id&offset=7&limit=2", {{"Prefer", "count=exact"}}},
        {"select=id&limit=0", {{"Prefer", "count=exact"}}},
        {"select=id&name=eq.x", {{"Prefer", "count=exact"}}},
        {"select=id&order=name", {{"Range", "1-2"}, {"Prefer", "count=exact"}}},
        {"select=id&limit=2", {}},
    };
    for (const auto& [query, headers] : cases) {
        const HttpResponse list = get("/rest/v1/sites?" + query, headers);
        const HttpResponse head = call("HEAD", "/rest/v1/sites?" + query, {}, headers);
        EXPECT_EQ(head.status, 200) << query.constData();
        EXPECT_TRUE(head.body.isEmpty()) << query.constData();
        EXPECT_EQ(head.header("Content-Range"), list.header("Content-Range")) << query.constData();
    }
    // Skipping the rows must not skip the checks: unknown columns in the select list or the order
    // are still refused.
    EXPECT_EQ(call("HEAD", "/rest/v1/sites?select=nope", {}, {{"Prefer", "count=exact"}}).status, 400);
    EXPECT_EQ(call("HEAD", "/rest/v1/sites?select=id&order=nope", {}, {{"Prefer", "count=exact"}}).status, 400);
}

TEST_F(EmbeddedRest, SingleObjectRequestsNeedExactlyOneRow)
{
    // This Accept value asks for a bare object instead of an array, so any row count other than
    // one is an error.
    const HttpHeaders single{{"Accept", "application/vnd.pgrst.object+json"}};
    const HttpResponse one = get("/rest/v1/sites?select=name&name=eq." + enc("알파"), single);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(json(one).toObject().value("name").toString(), "알파");
    EXPECT_TRUE(one.header("Content-Type").startsWith("application/vnd.pgrst.object+json"));
    // Both filters match nothing. In the second, 베타 is the one site without an address, but it is
    // inactive.
    for (const QByteArray& filter :
         {QByteArray("name=eq.none"), QByteArray("address=is.null&name=neq.x&limit=5&is_active=is.true")}) {
        const HttpResponse response = get("/rest/v1/sites?select=name&" + filter, single);
        EXPECT_EQ(response.status, 406) << filter.constData();
        EXPECT_EQ(json(response).toObject().value("code").toString(), "PGRST116");
    }
    // Too many rows is refused as well, and the details state how many were found.
    const HttpResponse many = get("/rest/v1/sites?select=name", single);
    EXPECT_EQ(json(many).toObject().value("details").toString(), "The result contains 3 rows");
}

TEST_F(EmbeddedRest, WritesAnswerAsAskedAndChangeOnlyMatchingRows)
{
    // Without a Prefer header an insert confirms by status alone and sends no row back.
    const HttpResponse minimal = post("/rest/v1/home_memos", QJsonObject{{"category", "daily"}, {"content", "메모"}});
    EXPECT_EQ(minimal.status, 201);
    EXPECT_TRUE(minimal.body.isEmpty());

    // The select list applies to the returned row too, and the Accept header turns the one-row
    // array into an object.
    const HttpResponse single =
        post("/rest/v1/home_memos?select=id,content,is_favorite",
             QJsonObject{{"category", "important"}, {"content", "중요"}},
             {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    ASSERT_EQ(single.status, 201);
    const QJsonObject memo = json(single).toObject();
    EXPECT_EQ(memo.keys(), (QStringList{"content", "id", "is_favorite"}));
    EXPECT_FALSE(memo.value("is_favorite").toBool());

    // The same id filter serves the update and both deletions below, so they can touch only this
    // memo.
    const QByteArray byId = "/rest/v1/home_memos?id=eq." + memo.value("id").toString().toUtf8();
    const HttpResponse updated =
        call("PATCH", byId + "&select=content,is_favorite", toBytes(QJsonObject{{"is_favorite", true}}),
             {{"Prefer", "return=representation"}});
    EXPECT_EQ(updated.status, 200);
    EXPECT_TRUE(json(updated).toArray()[0].toObject().value("is_favorite").toBool());
    // An update that matches no row is a success with an empty list, not an error.
    EXPECT_EQ(call("PATCH", "/rest/v1/home_memos?id=eq.00000000-0000-0000-0000-000000000000",
                   toBytes(QJsonObject{{"content", "x"}}), {{"Prefer", "return=representation"}})
                  .body,
              "[]");

    // A deletion can return what it removed. Repeating it finds nothing and still answers 204.
    const HttpResponse removed = call("DELETE", byId, {}, {{"Prefer", "return=representation"}});
    EXPECT_EQ(json(removed).toArray().size(), 1);
    EXPECT_EQ(call("DELETE", byId).status, 204);
    // The memo from the first insert must have survived the update and the deletions.
    EXPECT_EQ(names(get("/rest/v1/home_memos?select=content"), "content"), QStringList{"메모"});
}

TEST_F(EmbeddedRest, ArrayInsertFillsMissingKeysWithNullOrDefaults)
{
    // The second row lacks the caption key, and the two inserts below differ in how they fill that
    // gap.
    const QJsonArray rows{QJsonObject{{"owner_type", "tbm"}, {"owner_id", "1"}, {"caption", "a"}},
                          QJsonObject{{"owner_type", "tbm"}, {"owner_id", "2"}}};
    // The columns parameter fixes the columns for the whole batch, so a key missing from one row
    // is written as null.
    const HttpResponse nulls =
        post("/rest/v1/photo_sheet_items?columns=" + enc("\"owner_type\",\"owner_id\",\"caption\""), rows,
             {{"Prefer", "return=representation"}});
    EXPECT_TRUE(json(nulls).toArray()[1].toObject().value("caption").isNull());
    // With missing=default the gap takes the column's own default instead.
    const HttpResponse defaults =
        post("/rest/v1/photo_sheet_items", rows, {{"Prefer", "return=representation,missing=default"}});
    EXPECT_EQ(json(defaults).toArray()[1].toObject().value("caption").toString(), "");
    // The fallback of -1 keeps an absent or null sort_order from passing as the default 0.
    EXPECT_EQ(json(defaults).toArray()[1].toObject().value("sort_order").toInt(-1), 0);
}

TEST_F(EmbeddedRest, UpsertsOnATwoColumnConflictTarget)
{
    // The two columns identify a row only together: the same site may appear once for each
    // document type.
    const QByteArray path = "/rest/v1/site_auto_log?on_conflict=site_id,doc_type";
    const HttpHeaders merge{{"Prefer", "resolution=merge-duplicates,return=representation"}};
    const QString docType = "안전업무일지";
    const HttpResponse first =
        post(path, QJsonObject{{"site_id", siteIds[0]}, {"doc_type", docType}, {"enabled", true}}, merge);
    ASSERT_EQ(first.status, 201) << first.body.constData();
    // The id is kept to tell an update of this row from a deletion followed by a new insert.
    const QString id = json(first).toArray()[0].toObject().value("id").toString();
    // The same pair again with enabled turned off. The row is changed in place, and the answer is
    // 201 as for a new one.
    const HttpResponse second =
        post(path, QJsonObject{{"site_id", siteIds[0]}, {"doc_type", docType}, {"enabled", false}}, merge);
    ASSERT_EQ(second.status, 201) << second.body.constData();
    const QJsonObject row = json(second).toArray()[0].toObject();
    EXPECT_EQ(row.value("id").toString(), id);
    EXPECT_FALSE(row.value("enabled").toBool());
    // The same site with another document type does not conflict, so the table now holds two rows.
    post(path, QJsonObject{{"site_id", siteIds[0]}, {"doc_type", "일일안전·순회점검"}, {"enabled", true}}, merge);
    EXPECT_EQ(json(get("/rest/v1/site_auto_log?select=id")).toArray().size(), 2);

    // Ignoring a duplicate writes nothing and returns nothing. The stored value stays false from
    // the second upsert, although this request sent true.
    const HttpResponse ignored =
        post(path, QJsonObject{{"site_id", siteIds[0]}, {"doc_type", docType}, {"enabled", true}},
             {{"Prefer", "resolution=ignore-duplicates,return=representation"}});
    EXPECT_EQ(ignored.body, "[]");
    EXPECT_FALSE(json(get("/rest/v1/site_auto_log?select=enabled&doc_type=eq." + enc(docType)))
                     .toArray()[0]
                     .toObject()
                     .value("enabled")
                     .toBool());

    // doc_type alone has no unique key, so it cannot serve as a conflict target.
    const HttpResponse noKey = post("/rest/v1/site_auto_log?on_conflict=doc_type",
                                    QJsonObject{{"site_id", siteIds[1]}, {"doc_type", "x"}}, merge);
    EXPECT_EQ(noKey.status, 400);
    EXPECT_EQ(json(noKey).toObject().value("code").toString(), "42P10");
}

TEST_F(EmbeddedRest, ErrorsHaveTheDialectsStatusAndCode)
{
    // Names are checked against the schema and values against the column's type. For the same
    // integer column, "three" is not a number at all (22P02), while 99999999999 is one but exceeds
    // the 32-bit maximum of 2147483647 (22003). The internal _auth_users table gets the same
    // answer as a table that does not exist.
    const struct {
        QByteArray method;
        QByteArray path;
        QByteArray body;
        int status;
        QString code;
    } cases[] = {
        {"GET", "/rest/v1/nope?select=*", {}, 404, "PGRST205"},
        {"GET", "/rest/v1/sites?select=nope", {}, 400, "42703"},
        {"GET", "/rest/v1/sites?nope=eq.1", {}, 400, "42703"},
        {"GET", "/rest/v1/sites?order=nope", {}, 400, "42703"},
        {"GET", "/rest/v1/sites?name=nope.1", {}, 400, "PGRST100"},
        {"GET", "/rest/v1/sites?or=(name.eq.1", {}, 400, "PGRST100"},
        {"GET", "/rest/v1/sites?daily_work_hours=gt.abc", {}, 400, "22P02"},
        {"GET", "/rest/v1/sites?id=eq.not-a-uuid", {}, 400, "22P02"},
        {"GET", "/rest/v1/sites?construction_start=eq.2024", {}, 400, "22P02"},
        {"GET", "/rest/v1/sites?construction_start=eq.2024-03-01x", {}, 400, "22P02"},
        {"GET", "/rest/v1/_auth_users?select=*", {}, 404, "PGRST205"},
        {"POST", "/rest/v1/sites", R"({"nope":1})", 400, "PGRST204"},
        {"POST", "/rest/v1/sites", R"({"address":"x"})", 400, "23502"},
        {"POST", "/rest/v1/sites", "not json", 400, "PGRST102"},
        {"POST", "/rest/v1/tbm_workers", R"({"name":"x","site_id":"00000000-0000-0000-0000-000000000001"})", 409,
         "23503"},
        {"POST", "/rest/v1/worker_profiles", R"({"doc_no":"three"})", 400, "22P02"},
        {"POST", "/rest/v1/worker_profiles", R"({"doc_no":99999999999})", 400, "22003"},
        {"PATCH", "/rest/v1/sites?name=eq.x", R"({"nope":1})", 400, "PGRST204"},
        // A function is found by its arguments' names; their values are read as its types.
        {"POST", "/rest/v1/rpc/heat_index_day", R"({"p_site_id":"00000000-0000-0000-0000-000000000001"})", 404,
         "PGRST202"},
        {"POST", "/rest/v1/rpc/heat_index_day",
         R"({"p_site_id":"00000000-0000-0000-0000-000000000001","p_log_date":"2025-07-01","p_more":1})", 404,
         "PGRST202"},
        {"POST", "/rest/v1/rpc/heat_index_day", R"({"p_site_id":"x","p_log_date":"2025-07-01"})", 400, "22P02"},
        {"POST", "/rest/v1/rpc/heat_index_day",
         R"({"p_site_id":"00000000-0000-0000-0000-000000000001","p_log_date":"7월 1일"})", 400, "22P02"},
        {"POST", "/rest/v1/rpc/heat_index_day", "not json", 400, "PGRST102"},
        {"POST", "/rest/v1/rpc/no_such_function", "{}", 404, "PGRST202"},
    };
    for (const auto& c : cases) {
        const HttpResponse response = call(c.method, c.path, c.body);
        EXPECT_EQ(response.status, c.status) << c.path.constData() << " " << response.body.constData();
        const QJsonObject body = json(response).toObject();
        EXPECT_EQ(body.value("code").toString(), c.code) << c.path.constData();
        EXPECT_FALSE(body.value("message").toString().isEmpty());
        // Both keys must be present even when they have nothing to say, so a client can rely on
        // the shape of an error.
        EXPECT_TRUE(body.contains("details") && body.contains("hint"));
    }
    // The first row would be valid alone; the second breaks the one-row-per-site rule. Finding no
    // rows afterwards proves that the batch is undone as a whole.
    const HttpResponse duplicate =
        post("/rest/v1/site_approval_settings",
             QJsonArray{QJsonObject{{"site_id", siteIds[0]}}, QJsonObject{{"site_id", siteIds[0]}}});
    EXPECT_EQ(duplicate.status, 409);
    EXPECT_EQ(json(duplicate).toObject().value("code").toString(), "23505");
    EXPECT_EQ(json(get("/rest/v1/site_approval_settings?select=id")).toArray().size(), 0)
        << "a failed batch writes nothing";
}

TEST_F(EmbeddedRest, DataAndSchemaSurviveReopening)
{
    // The old project is released before the directory is opened again, so the rows below can come
    // only from the files on disk.
    project.reset();
    project = open();
    EXPECT_TRUE(project->hasAccounts());
    // Signing in with the original password shows that the account was kept along with the rows.
    token = signIn(kAdminEmail, kAdminPassword).value("access_token").toString().toUtf8();
    EXPECT_EQ(names(get("/rest/v1/sites?select=name&order=name")), (QStringList{"감마", "베타", "알파"}));
}

TEST_F(EmbeddedRest, LaterMigrationsApplyOnceOverExistingData)
{
    // This folder has to outlive the loop below, because both openings read their migrations from
    // it.
    TempDir migrations;
    // Only the first statement tolerates being repeated. Adding the constraint or the second
    // column again would fail, which is how the second pass of the loop would expose a migration
    // applied twice.
    writeMigrations(migrations,
                    "alter table public.sites add column if not exists code text;\n"
                    "alter table public.sites add constraint sites_code_key unique (code);\n"
                    "alter table public.tbm_workers add column leader_site_id uuid references public.sites (id);\n");
    for (int run = 0; run < 2; ++run) { // the second opening must not apply the later one again
        project.reset();
        project = open(migrations.path());
    }
    token = signIn(kAdminEmail, kAdminPassword).value("access_token").toString().toUtf8();
    EXPECT_EQ(names(get("/rest/v1/sites?select=name&order=name")), (QStringList{"감마", "베타", "알파"}));

    const HttpHeaders merge{{"Prefer", "resolution=merge-duplicates,return=representation"}};
    // Merging on code works only if the migration's unique constraint exists. The second post then
    // renames the row instead of adding another.
    post("/rest/v1/sites?on_conflict=code", QJsonObject{{"name", "코드"}, {"code", "C1"}}, merge);
    const HttpResponse again =
        post("/rest/v1/sites?on_conflict=code", QJsonObject{{"name", "코드2"}, {"code", "C1"}}, merge);
    EXPECT_EQ(again.status, 201) << again.body.constData();
    EXPECT_EQ(names(get("/rest/v1/sites?select=name&code=eq.C1")), QStringList{"코드2"});

    // The worker now points to sites through two columns, with a different site in each, so a
    // mix-up of the two would show in the names.
    insert("tbm_workers",
           QJsonArray{QJsonObject{{"site_id", siteIds[0]}, {"leader_site_id", siteIds[1]}, {"name", "반장"}}});
    // With two foreign keys to the same table, a plain sites(...) no longer says which one to
    // follow, and the request is refused instead of guessing.
    const HttpResponse ambiguous = get("/rest/v1/tbm_workers?select=name,sites(name)");
    EXPECT_EQ(ambiguous.status, 300);
    EXPECT_EQ(json(ambiguous).toObject().value("code").toString(), "PGRST201");
    // Naming the column settles it, and the aliases let both sites appear in one row.
    const HttpResponse hinted =
        get("/rest/v1/tbm_workers?select=name,leader:sites!leader_site_id(name),site:sites!site_id(name)");
    ASSERT_EQ(hinted.status, 200) << hinted.body.constData();
    const QJsonObject row = json(hinted).toArray()[0].toObject();
    EXPECT_EQ(row.value("leader").toObject().value("name").toString(), "베타");
    EXPECT_EQ(row.value("site").toObject().value("name").toString(), "알파");
    // The added reference is enforced as well: no site has this id.
    const HttpResponse badReference = post(
        "/rest/v1/tbm_workers", QJsonObject{{"name", "x"}, {"leader_site_id", "00000000-0000-0000-0000-000000000009"}});
    EXPECT_EQ(badReference.status, 409);
}

// What the parser lets through must run, even all limits at once; one step beyond answers
// 400 in the dialect's form instead of a database failure.
TEST_F(EmbeddedRest, LargeRequestsRunUpToTheLimitsAndAreRefusedBeyondThem)
{
    // This worker is the one row in the table, so each accepted query must return exactly that
    // name.
    insert("tbm_workers", QJsonArray{QJsonObject{{"site_id", siteIds[0]}, {"name", "홍길동"}}});
    using P = embedded::RestQueryParser;
    // Builds exactly count conditions. For 3 the result is name.not.eq.n1,name.not.eq.n2 followed
    // by the last one.
    auto terms = [](int count, const QString& last) {
        QStringList list;
        for (int i = 1; i < count; ++i)
            list << QString("name.not.eq.n%1").arg(i);
        return list.join(',') + "," + last;
    };
    // Negated and paged at every level: the deepest SQL each limit allows.
    auto nested = [](int depth, const QString& inner) {
        // The outer brackets count as the first level. Depth 3 gives (not.and(not.or(inner))),
        // which holds two negations, so the inner part keeps its truth value. Depth 4 holds three,
        // and the inner part must then be false for the whole tree to be true.
        QString tree = inner;
        for (int level = 2; level <= depth; ++level)
            tree = (level % 2 ? "not.and(" : "not.or(") + tree + ")";
        return "(" + tree + ")";
    };
    // The prefix that addresses one embedded level, starting below tbm_workers: depth 3 gives
    // sites.tbm_workers.sites.
    auto embedPath = [](int depth) { // tbm_workers -> sites -> tbm_workers -> ...
        QStringList path;
        for (int level = 1; level <= depth; ++level)
            path << (level % 2 ? "sites" : "tbm_workers");
        return path.join('.');
    };
    // The select list is built from the inside out. Depth 2 gives
    // name,sites(name,tbm_workers(name,name)), with an order and a limit for both levels and the
    // filter on the innermost one.
    auto embeds = [&](int depth, const QString& deepestFilter) {
        QString select = "name";
        QString options;
        for (int level = depth; level > 0; --level) {
            select = QString(level % 2 ? "sites" : "tbm_workers") + "(name," + select + ")";
            options += "&" + embedPath(level) + ".order=name.desc&" + embedPath(level) + ".limit=5";
        }
        return "select=name," + select + options + "&" + embedPath(depth) + ".or=" + deepestFilter;
    };
    auto repeated = [](const QString& item, int count) { return QStringList(count, item).join(','); };
    // True for the one row under an odd or an even number of "not"s.
    const QString holds = (P::kMaxLogicDepth - 1) % 2 ? "name.eq.x,name.in.(a,b)" : "name.eq.홍길동,name.eq.x";
    // This goes on the innermost embedded rows, so whether it is true or false does not affect
    // which workers are returned.
    const QString deepest = nested(P::kMaxLogicDepth, "name.eq.x,name.not.in.(a,b)");

    // The limits come from the parser's constants, so accepted cases sit exactly on them and
    // refused ones start one step above; larger fixed sizes follow the same path. The accepted
    // pattern is 50,000 characters long including its star. Too many select entries answer 54011,
    // also inside an embedded relation, while the other limits answer 54001.
    const struct {
        QString query;
        int status;
        QString code;
    } cases[] = {
        {"or=(" + terms(P::kMaxConditions, "name.eq.홍길동") + ")", 200, {}},
        {"or=" + nested(P::kMaxLogicDepth, holds), 200, {}},
        {embeds(P::kMaxEmbedDepth, deepest) + "&or=" + nested(P::kMaxLogicDepth, holds), 200, {}},
        {embeds(P::kMaxEmbedDepth, "(" + terms(P::kMaxConditions, "name.eq.x") + ")"), 200, {}},
        {"select=" + repeated("name", P::kMaxSelectEntries), 200, {}},
        {"name=not.like.*" + QString(49999, 'a'), 200, {}},
        {"or=(" + terms(P::kMaxConditions + 1, "name.eq.홍길동") + ")", 400, "54001"},
        {"or=(" + terms(999, "name.eq.홍길동") + ")", 400, "54001"},
        {"or=" + nested(P::kMaxLogicDepth + 1, "name.eq.x"), 400, "54001"},
        {"or=" + nested(88, "name.eq.x"), 400, "54001"},
        {embeds(P::kMaxEmbedDepth + 1, "(name.eq.x)"), 400, "54001"},
        {"select=" + repeated("name", P::kMaxSelectEntries + 1), 400, "54011"},
        {"select=" + repeated("name", 2000), 400, "54011"},
        {"name=like.*" + QString(100000, 'a'), 400, "54001"},
        {"select=sites(" + repeated("*", 200) + ")", 400, "54011"},
        {"order=" + repeated("name", P::kMaxSelectEntries + 1), 400, "54001"},
    };
    for (const auto& c : cases) {
        const HttpResponse response = get("/rest/v1/tbm_workers?" + c.query.toUtf8());
        // Query and body are shortened here because some of them run to many thousands of
        // characters.
        EXPECT_EQ(response.status, c.status)
            << c.query.left(150).toStdString() << " " << response.body.left(300).constData();
        if (c.status == 200)
            EXPECT_EQ(names(response), QStringList{"홍길동"}) << c.query.left(150).toStdString();
        else
            EXPECT_EQ(json(response).toObject().value("code").toString(), c.code) << c.query.left(150).toStdString();
    }
}

TEST_F(EmbeddedRest, AWriteWaitsForAnotherProcessesLockWithoutHoldingUpReads)
{
    // The promise tells this thread that the write has really met the lock, so the test needs no
    // sleep.
    std::promise<void> waiting;
    // A promise may be set only once and throws on a second attempt, so repeated reports of
    // waiting must not reach it.
    std::once_flag first;
    EmbeddedOptions options;
    options.passwordCost = embedded::PasswordCost::Minimal;
    // Two minutes, so that the wait does not run out before the lock is released, even on a slow
    // machine.
    options.busyTimeoutMs = 120'000;
    // The hook refers to locals of this test, so the write has to finish before they go out of
    // scope. The get() at the end makes sure of that.
    options.onWaitingForLock = [&] { std::call_once(first, [&] { waiting.set_value(); }); };
    project.reset();
    project = EmbeddedProject::open(dir.path(), options);

    // Taken after the project is open, so that the lock meets the write and not the opening.
    LockedDatabase lock(dir.file(EmbeddedProject::kDatabaseFile));
    // The async policy is essential. A deferred task would start only at get(), and the wait for
    // the hook below would never end.
    auto write = std::async(std::launch::async, [this] {
        return post("/rest/v1/sites", QJsonObject{{"name", "기다림"}});
    });
    waiting.get_future().wait();
    // Runs while the write is known to be waiting: the read must return at once, without the new
    // row.
    EXPECT_EQ(names(get("/rest/v1/sites?select=name&order=name")), (QStringList{"감마", "베타", "알파"}));
    // A wait of zero seconds only asks for the state, and timeout means that the task is still
    // running.
    EXPECT_EQ(write.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the write cannot be done yet";
    // This must come before get(), which would otherwise block until the write gave up waiting.
    lock.release();
    EXPECT_EQ(write.get().status, 201) << "the write goes through once the lock is freed";
}

TEST_F(EmbeddedRest, ALockHeldPastTheWaitAnswers503WithARetryHintInEachInterfacesForm)
{
    // A short wait lets the three blocked requests give up quickly.
    reopenWithBusyTimeout(30);
    {
        // The inner block bounds the lock's lifetime. It is freed at the closing brace, before the
        // last insert of the test.
        const LockedDatabase lock(dir.file(EmbeddedProject::kDatabaseFile));
        // The requests are sent while this array is being filled, so the lock is already held.
        // Signing in is among them because it too answers 503 under the lock. The value's type
        // matters in the comparison: storage gives the status as the string "503", auth as the
        // number 503.
        const struct {
            HttpResponse response;
            const char* key;
            QJsonValue value;
        } answers[] = {
            {post("/rest/v1/sites", QJsonObject{{"name", "잠김"}}), "code", "55P03"},
            {call("POST", "/storage/v1/object/documents/a.pdf", "x"), "statusCode", "503"},
            {call("POST", "/auth/v1/token?grant_type=password",
                  toBytes(QJsonObject{{"email", kAdminEmail}, {"password", kAdminPassword}}), {}, project->anonKey()),
             "code", 503},
        };
        for (const auto& answer : answers) {
            EXPECT_EQ(answer.response.status, 503) << answer.response.body.constData();
            // The hint asks the client to try again after one second, and it is the same on the
            // three interfaces.
            EXPECT_EQ(answer.response.header("Retry-After"), "1");
            EXPECT_EQ(json(answer.response).toObject().value(answer.key), answer.value)
                << answer.response.body.constData();
        }
    }
    // With the lock gone the same project accepts writes again, so the timeouts left nothing
    // blocked behind them.
    EXPECT_EQ(post("/rest/v1/sites", QJsonObject{{"name", "풀림"}}).status, 201);
}
