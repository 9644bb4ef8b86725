// References stay in their site and text is bounded column by column on the embedded project,
// as tests/schema/links_and_text_bounds.sql plays them on PostgreSQL.
#include "embedded_fixture.h"

#include "platform/embedded/sqlite_db.h"

using namespace veltaro;
using namespace veltaro::test;

namespace {

// Given to createAccount and to signIn alike in account(), so the two can't drift apart.
const QString kLinksPassword = "links-pw-1";

// Sites A and B, their managers and a worker of A; each site a folder, a work type, a regular
// and an ad-hoc assessment with a line, and a TBM log; site A a heat-index day.
class LinksAndTextBounds : public EmbeddedFixture {
protected:
    // The base SetUp has to run first, since it makes the project that account() uses. The sites
    // come next because the accounts and rows below carry their ids.
    void SetUp() override
    {
        EmbeddedFixture::SetUp();
        const QJsonArray sites = insert("sites", {QJsonObject{{"name", "현장 A"}}, QJsonObject{{"name", "현장 B"}}});
        // Sites are told apart by position alone: this relies on insert answering the rows in the
        // order they were given.
        siteA = idOf(sites[0]);
        siteB = idOf(sites[1]);
        managerA = account("a@site", "site_manager", siteA);
        managerB = account("b@site", "site_manager", siteB);
        workerA = account("worker@site", "worker", siteA);
        folderA = one("doc_folders", {{"site_id", siteA}, {"doc_type", "기타"}, {"name", "A"}});
        folderB = one("doc_folders", {{"site_id", siteB}, {"doc_type", "기타"}, {"name", "B"}});
        typeA = one("ra_work_types", {{"site_id", siteA}, {"name", "A공종"}});
        typeB = one("ra_work_types", {{"site_id", siteB}, {"name", "B공종"}});
        regularA = one("ra_regular", {{"site_id", siteA}});
        susiA = one("ra_susi", {{"site_id", siteA}});
        // The line has no site_id of its own. Its site is that of the assessment susi_id names, so
        // a check of links to it has to look through the parent.
        susiItemA = one("ra_susi_items", {{"susi_id", susiA}, {"hazard", "A"}});
        susiItemB = one("ra_susi_items", {{"susi_id", one("ra_susi", {{"site_id", siteB}})}, {"hazard", "B"}});
        tbmA = one("tbm_logs", {{"site_id", siteA}});
        tbmB = one("tbm_logs", {{"site_id", siteB}});
        heatA = one("heat_index_logs", {{"site_id", siteA}, {"log_date", "2025-07-01"}});
    }

    // Makes the account, signs it in at once and returns the access token as bytes, the form
    // call() takes as its last argument. An answer without an access_token gives empty bytes.
    QByteArray account(const QString& email, const QString& role, const QString& site)
    {
        project->createAccount(email, email, role, site, kLinksPassword);
        return signIn(email, kLinksPassword).value("access_token").toString().toUtf8();
    }

    // Gives an empty string for a value that is no object or has no string id.
    static QString idOf(const QJsonValue& row) { return row.toObject().value("id").toString(); }
    QString one(const QByteArray& table, const QJsonObject& row) { return idOf(insert(table, {row}).first()); }

    // Reads the SQLSTATE out of an error body; the result is empty where the body has no code.
    static QString code(const HttpResponse& answer) { return json(answer).toObject().value("code").toString(); }

    // A row written past every check, as rows stored before the checks were.
    void storeBefore(const QString& table, const QString& id, const QString& column, const QString& value)
    {
        // A connection of its own to the project's database file, so the value never passes the
        // REST layer where links and lengths are checked.
        embedded::SqliteDb db(dir.file(EmbeddedProject::kDatabaseFile));
        // SQL can't bind a table or column name, so these two are joined into the text; only the
        // value and the id are bound. The row must exist already, as an UPDATE that matches
        // nothing stores nothing and reports no error.
        auto stored = db.prepare("UPDATE " + table.toUtf8() + " SET " + column.toUtf8() + " = ? WHERE id = ?");
        stored->bindAll({value, id});
        stored->step();
    }

    QJsonObject row(const QByteArray& table, const QString& id)
    {
        // Reads with the fixture's default token, not a site manager's. When no row matches,
        // first() of the empty array is undefined and the result is an empty object, so a
        // comparison of its id fails.
        return json(get("/rest/v1/" + table + "?id=eq." + id.toUtf8())).toArray().first().toObject();
    }

    QString siteA, siteB, folderA, folderB, typeA, typeB, regularA, susiA, susiItemA, susiItemB, tbmA, tbmB, heatA;
    QByteArray managerA, managerB, workerA;
};

// Whoever writes, the administrator too, a row of site A names no row of site B, also where
// one side takes its site from a parent; within the site, and an id whose row is gone where a
// link may keep one, go through.
TEST_F(LinksAndTextBounds, ARowOfOneSiteNamesOnlyRowsOfThatSite)
{
    // The file starts without a folder and the line below without a work type, so a link found on
    // them later was set by one of the cases.
    const QString fileA = one("doc_files", {{"site_id", siteA}, {"doc_type", "기타"}, {"name", "A 파일"}});
    const QString regularItemA = one("ra_regular_items", {{"regular_id", regularA}});
    const QByteArray admin = token;
    const QByteArray file = "PATCH doc_files?id=eq." + fileA.toUtf8();
    // Serves for files and folders both; each case adds the one link it tries.
    const QJsonObject newFile{{"site_id", siteA}, {"doc_type", "기타"}, {"name", "x"}};
    const QJsonObject regularLine{{"regular_id", regularA}}, susiLine{{"susi_id", susiA}};
    const QJsonObject pair{{"tbm_log_id", tbmA}}, check{{"site_id", siteA}};
    const QByteArray regularLineA = "PATCH ra_regular_items?id=eq." + regularItemA.toUtf8();
    // A well-formed id that no row here has, so the answer depends on the link's rule and not on
    // the id's form: parent_id refuses it with 409, while susi_item_id and tbm_log_id take it with
    // 201.
    const QString gone = "7a000000-0000-4000-8000-0000000000ff";
    // Takes the row by value, so the shared bodies above stay unchanged from case to case.
    auto with = [](QJsonObject row, const QString& key, const QString& value) {
        row.insert(key, value);
        return row;
    };
    const struct {
        const char* what;
        QByteArray as;
        QByteArray request; // method and path
        QJsonObject body;
        int status;
    } cases[] = {
        {"a file into B's folder", managerA, "POST doc_files", with(newFile, "folder_id", folderB), 409},
        {"a file moved into B's folder", managerA, file, {{"folder_id", folderB}}, 409},
        {"the administrator moves it there", admin, file, {{"folder_id", folderB}}, 409},
        {"a folder under B's folder", managerA, "POST doc_folders", with(newFile, "parent_id", folderB), 409},
        {"a regular line, B's work type", managerA, "POST ra_regular_items", with(regularLine, "work_type_id", typeB),
         409},
        {"a regular line moved to B's work type", managerA, regularLineA, {{"work_type_id", typeB}}, 409},
        {"an ad-hoc line, B's work type", managerA, "POST ra_susi_items", with(susiLine, "work_type_id", typeB), 409},
        {"a TBM line from B's assessment", managerA, "POST tbm_pairs", with(pair, "susi_item_id", susiItemB), 409},
        {"a TBM hazard from B's assessment", managerA, "POST tbm_potentials", with(pair, "susi_item_id", susiItemB),
         409},
        {"a daily check with B's TBM log", managerA, "POST daily_check_logs", with(check, "tbm_log_id", tbmB), 409},
        {"a folder under a gone folder", managerA, "POST doc_folders", with(newFile, "parent_id", gone), 409},
        {"a file into A's folder", managerA, file, {{"folder_id", folderA}}, 204},
        {"an ad-hoc line, A's work type", managerA, "POST ra_susi_items", with(susiLine, "work_type_id", typeA), 201},
        {"a TBM line from A's assessment", managerA, "POST tbm_pairs", with(pair, "susi_item_id", susiItemA), 201},
        {"a TBM line from a gone line", managerA, "POST tbm_pairs", with(pair, "susi_item_id", gone), 201},
        {"a daily check with a gone TBM log", managerA, "POST daily_check_logs", with(check, "tbm_log_id", gone), 201},
    };
    // The cases share their rows and run in order. The refused moves of fileA come before the one
    // that is allowed, so each of them starts from a file without a folder.
    for (const auto& c : cases) {
        // Splits at the first blank: in "PATCH doc_files?id=eq.1" it stands at 5, so left(5) is
        // the method and mid(6) the path with its query.
        const qsizetype space = c.request.indexOf(' ');
        const HttpResponse answer =
            call(c.request.left(space), "/rest/v1/" + c.request.mid(space + 1), toBytes(c.body), {}, c.as);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.constData();
        // 23503 is PostgreSQL's foreign key violation. The status alone wouldn't do, since a
        // duplicate answers 409 as well, with 23505.
        if (c.status == 409)
            EXPECT_EQ(code(answer), "23503") << c.what;
    }
    EXPECT_EQ(row("doc_files", fileA).value("folder_id").toString(), folderA);
    // A refused insert must leave no row behind; the pair naming site B's line is looked for by
    // that link.
    EXPECT_TRUE(json(get("/rest/v1/tbm_pairs?select=id&susi_item_id=eq." + susiItemB.toUtf8())).toArray().isEmpty());
}

// Site B deleting its folder would rewrite site A's file that names it (stored before the
// links were checked): the deletion is refused and both stay. Within a site a deletion still
// clears what names the row.
TEST_F(LinksAndTextBounds, ASiteDeletingItsRowLeavesAnotherSitesRowsAsTheyWere)
{
    // Made without a folder and linked afterwards in the database, because a request naming
    // folderB would be refused here.
    const QString oldFile = one("doc_files", {{"site_id", siteA}, {"doc_type", "기타"}, {"name", "옛 파일"}});
    storeBefore("doc_files", oldFile, "folder_id", folderB);
    const QString oldLine = one("ra_regular_items", {{"regular_id", regularA}});
    storeBefore("ra_regular_items", oldLine, "work_type_id", typeB);
    const QString fileA =
        one("doc_files", {{"site_id", siteA}, {"doc_type", "기타"}, {"name", "A 파일"}, {"folder_id", folderA}});

    // Manager B deletes rows of their own site, so the refusal comes from the rows of site A that
    // name them and not from a missing right. Both links are tried, the file's own and that of a
    // line whose site comes from its parent.
    for (const auto& [table, id] : {std::pair{"doc_folders", folderB}, {"ra_work_types", typeB}}) {
        const HttpResponse refused =
            call("DELETE", "/rest/v1/" + QByteArray(table) + "?id=eq." + id.toUtf8(), {}, {}, managerB);
        EXPECT_EQ(refused.status, 409) << table << ": " << refused.body.constData();
        EXPECT_EQ(code(refused), "23503") << table;
        // A deleted row would read back as an empty id and fail here.
        EXPECT_EQ(row(table, id).value("id").toString(), id) << table << " stays";
    }
    EXPECT_EQ(row("doc_files", oldFile).value("folder_id").toString(), folderB) << "site A's file as it was";
    EXPECT_EQ(row("ra_regular_items", oldLine).value("work_type_id").toString(), typeB);
    // The body names folderB, which gets 409 when fileA is moved there in the test above. It
    // passes here because the file already holds that value: only a changed link is checked.
    EXPECT_EQ(call("PATCH", "/rest/v1/doc_files?id=eq." + oldFile.toUtf8(),
                   toBytes(QJsonObject{{"name", "새 이름"}, {"folder_id", folderB}}), {}, managerA)
                  .status,
              204)
        << "the old row stays editable, its link sent back as it was too (a row saved whole)";

    // The counterpart to the refusals: no row names this folder, so the same manager can delete
    // it.
    const QString otherB = one("doc_folders", {{"site_id", siteB}, {"doc_type", "기타"}, {"name", "B2"}});
    EXPECT_EQ(call("DELETE", "/rest/v1/doc_folders?id=eq." + otherB.toUtf8(), {}, {}, managerB).status, 204);
    EXPECT_EQ(call("DELETE", "/rest/v1/doc_folders?id=eq." + folderA.toUtf8(), {}, {}, managerA).status, 204);
    // isNull() is false for a key that is absent, so this also shows that the file itself outlived
    // its folder.
    EXPECT_TRUE(row("doc_files", fileA).value("folder_id").isNull()) << "site A's own file left at the top";
}

// Each column has its bound, the table's or its own: at the bound a value goes in, one past
// it is refused with the column's constraint, inside a jsonb value too.
TEST_F(LinksAndTextBounds, TextIsBoundedColumnByColumn)
{
    // Bounds count characters, not bytes: '가' takes three bytes in UTF-8, so 32767 of them are
    // 98301 bytes and must still go in.
    const struct {
        const char* table;
        const char* column;
        int bound;
        // Wraps the text as [{"text": ...}]. The JSON around it adds 13 characters, so a 201 at
        // the bound shows that the string inside is measured and not the whole value.
        bool inJson;
        QJsonObject row;
    } cases[] = {
        {"photo_sheet_items", "caption", 10000, false, {{"owner_type", "heat_index"}, {"owner_id", heatA}}},
        {"photo_sheet_items", "storage_path", 1024, false, {{"owner_type", "heat_index"}, {"owner_id", heatA}}},
        {"tbm_logs", "notice", 32767, false, {{"site_id", siteA}}},
        {"tbm_logs", "leader_sign", 2796204, false, {{"site_id", siteA}}},
        {"doc_files", "path", 1024, false, {{"site_id", siteA}, {"doc_type", "기타"}}},
        {"work_plan_logs", "sections", 2796204, true, {{"site_id", siteA}}},
        {"education_logs", "contents", 32767, true, {{"site_id", siteA}}},
    };
    for (const auto& c : cases) {
        // Both sides of the edge: a caption of 10000 answers 201, one of 10001 answers 400.
        for (const int length : {c.bound, c.bound + 1}) {
            QJsonObject row = c.row;
            const QString text(length, QChar(u'가'));
            row.insert(c.column, c.inJson ? QJsonValue(QJsonArray{QJsonObject{{"text", text}}}) : QJsonValue(text));
            const HttpResponse answer = post("/rest/v1/" + QByteArray(c.table), row);
            const bool within = length == c.bound;
            EXPECT_EQ(answer.status, within ? 201 : 400) << c.table << "." << c.column << " of " << length;
            if (!within) {
                // 23514 is PostgreSQL's check violation.
                EXPECT_EQ(code(answer), "23514") << c.column;
                // The constraint's name is built from table and column: for tbm_logs and notice it
                // is "tbm_logs_notice_text". %1 stands twice and one arg() call fills both places.
                EXPECT_EQ(json(answer).toObject().value("message").toString(),
                          QString("new row for relation \"%1\" violates check constraint \"%1_%2_text\"")
                              .arg(c.table, c.column));
            }
        }
    }
}

// A worker's 1.7-million-character caption is refused; a caption stored long before the bound
// keeps its photo movable and deletable, and is refused only when written again.
TEST_F(LinksAndTextBounds, AWorkersCaptionIsBoundedAndAnOlderLongOneStaysDeletable)
{
    const QByteArray photos = "/rest/v1/photo_sheet_items";
    const QJsonObject photo{{"owner_type", "heat_index"}, {"owner_id", heatA}};
    QJsonObject huge = photo;
    // That is 170 times the caption's bound, yet less than the 2796204 characters leader_sign
    // takes, so one bound of that size for all columns would let it through.
    huge.insert("caption", QString(1700000, QChar(u'가')));
    const HttpResponse refused = call("POST", photos, toBytes(huge), {}, workerA);
    // Only the first 300 bytes of the body go into the failure message, in case it repeats the
    // text.
    EXPECT_EQ(refused.status, 400) << refused.body.left(300).constData();
    EXPECT_EQ(code(refused), "23514");
    QJsonObject typed = photo;
    // 11 characters of date and bar and 400 of text make 411, well within 10000.
    typed.insert("caption", "2025-07-01|" + QString(400, QChar(u'가')));
    EXPECT_EQ(call("POST", photos, toBytes(typed), {}, workerA).status, 201)
        << "what the desktop's caption field takes";

    const QString old = one("photo_sheet_items", photo);
    // Twice the bound, so it can only get there past the checks.
    storeBefore("photo_sheet_items", old, "caption", QString(20000, QChar(u'가')));
    const QByteArray oldRow = photos + "?id=eq." + old.toUtf8();
    // The body doesn't name the caption, so its length must not matter. Checking the whole row on
    // each update would refuse this.
    EXPECT_EQ(call("PATCH", oldRow, toBytes(QJsonObject{{"sort_order", 3}}), {}, workerA).status, 204);
    EXPECT_EQ(call("PATCH", oldRow, toBytes(QJsonObject{{"sort_order", 4}, {"caption", QString(20000, QChar(u'가'))}}),
                   {}, workerA)
                  .status,
              204)
        << "its caption sent back as it was";
    // As long as the stored caption but of another letter: what lets the request before this one
    // through is the equal text, not an equal length.
    EXPECT_EQ(code(call("PATCH", oldRow, toBytes(QJsonObject{{"caption", QString(20000, QChar(u'나'))}}), {}, workerA)),
              "23514");
    EXPECT_EQ(call("DELETE", oldRow, {}, {}, managerA).status, 204);
}

} // namespace
