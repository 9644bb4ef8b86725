// The work of one call is bounded: rows per write and writes per save_document. A call past a
// bound is refused whole with 400 54000 and changes nothing; one at the bound goes through.
#include "embedded_fixture.h"

#include "platform/embedded/write_bounds.h"

#include <QRegularExpression>

using namespace veltaro;
using namespace veltaro::test;

namespace {

using embedded::WriteBounds;

class EmbeddedWriteBounds : public EmbeddedFixture {
protected:
    // Opens the same folder again with other bounds, so rows written earlier stay. The old project
    // is released first to keep two from being open on it at once.
    void reopen(const WriteBounds& bounds)
    {
        EmbeddedOptions options;
        options.passwordCost = embedded::PasswordCost::Minimal;
        options.writeBounds = bounds;
        project.reset();
        project = EmbeddedProject::open(dir.path(), options);
    }

    // What the calls below may change, as stored.
    QByteArray stored()
    {
        // Sorting by id gives unchanged tables the same bytes each time, so two results can be
        // compared as a whole.
        return get("/rest/v1/tbm_logs?select=id,work_name&order=id").body + "\n"
               + get("/rest/v1/tbm_pairs?select=id,tbm_log_id,cause&order=id").body;
    }

    // The rows carry no id, so each one counts as new, even in an upsert on id.
    static QJsonArray pairs(int count, const QString& logId)
    {
        QJsonArray rows;
        for (int i = 0; i < count; ++i)
            rows.append(QJsonObject{{"tbm_log_id", logId}, {"cause", QString("새%1").arg(i)}});
        return rows;
    }

    // One operation that writes one row, which is how the cases below count it.
    static QJsonObject put(const QString& logId, const QString& name)
    {
        return {{"op", "put"}, {"table", "tbm_logs"}, {"id", logId}, {"values", QJsonObject{{"work_name", name}}}};
    }

    // One operation however many rows it brings. The rows leave out tbm_log_id because the parent
    // object supplies it.
    static QJsonObject replace(const QString& logId, int rows)
    {
        QJsonArray fresh;
        for (int i = 0; i < rows; ++i)
            fresh.append(QJsonObject{{"cause", QString("교체%1").arg(i)}, {"sort_order", i}});
        return {
            {"op", "replace"}, {"table", "tbm_pairs"}, {"parent", QJsonObject{{"tbm_log_id", logId}}}, {"rows", fresh}};
    }
};

} // namespace

TEST_F(EmbeddedWriteBounds, ACallPastABoundIsRefusedWholeAndOneAtTheBoundGoesThrough)
{
    // Small bounds let a few rows reach them. The setup below has to respect them too, which is
    // why the four pairs are inserted in two calls.
    reopen(WriteBounds{.rowsPerWrite = 3, .opsPerSave = 2});
    const QString site =
        insert("sites", QJsonArray{QJsonObject{{"name", "현장"}}})[0].toObject().value("id").toString();
    const QJsonArray logs = insert("tbm_logs", QJsonArray{QJsonObject{{"site_id", site}, {"work_name", "L"}},
                                                          QJsonObject{{"site_id", site}, {"work_name", "M"}}});
    const QString l = logs[0].toObject().value("id").toString();
    const QString m = logs[1].toObject().value("id").toString();
    const QJsonArray storedPairs = insert("tbm_pairs", pairs(3, l));
    insert("tbm_pairs", pairs(1, m));
    // Two new rows and two with stored ids make 4, so overwritten rows count towards the bound
    // like new ones.
    QJsonArray upsert = pairs(2, l);
    upsert.append(QJsonObject{{"id", storedPairs[0].toObject().value("id")}, {"tbm_log_id", l}, {"cause", "덮음"}});
    upsert.append(QJsonObject{{"id", storedPairs[1].toObject().value("id")}, {"tbm_log_id", l}, {"cause", "덮음"}});
    const auto saveOf = [](const QJsonArray& ops) { return QJsonObject{{"ops", ops}}; };
    // The filter reaches the 3 pairs of L and the 1 of M, 4 in all, one past the bound.
    const QByteArray both = "/rest/v1/tbm_pairs?tbm_log_id=in.(" + l.toUtf8() + "," + m.toUtf8() + ")";

    // The order matters, because accepted cases change what later ones reach, so all refused ones
    // come first. The save of 3 puts writes 3 rows and breaks only the bound on operations; the
    // next has 2 operations but 1 + 3 = 4 rows. The accepted save counts 1 + 2 = 3 although it
    // also drops L's 3 old pairs, so removed rows are not counted. The final insert takes M from 3
    // pairs to 6, which shows that the bound is per call and not per parent.
    const struct {
        const char* what;
        QByteArray method;
        QByteArray path;
        QJsonValue body;
        HttpHeaders headers;
        int status; // 400: refused with 54000, nothing changed
    } cases[] = {
        {"an insert of 4 rows", "POST", "/rest/v1/tbm_pairs", pairs(4, l), {}, 400},
        {"an upsert of 4 rows, 2 of them stored",
         "POST",
         "/rest/v1/tbm_pairs?on_conflict=id",
         upsert,
         {{"Prefer", "resolution=merge-duplicates"}},
         400},
        {"an update reaching 4 rows", "PATCH", both, QJsonObject{{"cause", "바뀜"}}, {}, 400},
        {"a child replace of 4 rows",
         "POST",
         "/rest/v1/rpc/replace_children",
         QJsonObject{
             {"child_table", "tbm_pairs"}, {"parent_key", QJsonObject{{"tbm_log_id", l}}}, {"new_rows", pairs(4, l)}},
         {},
         400},
        {"a save of 3 writes",
         "POST",
         "/rest/v1/rpc/save_document",
         saveOf({put(l, "1"), put(l, "2"), put(m, "3")}),
         {},
         400},
        {"a save of 2 writes and 4 rows",
         "POST",
         "/rest/v1/rpc/save_document",
         saveOf({put(l, "넷"), replace(l, 3)}),
         {},
         400},
        // L keeps 2 lines, M 1: the update reaches 3.
        {"a save of 2 writes and 3 rows",
         "POST",
         "/rest/v1/rpc/save_document",
         saveOf({put(l, "셋"), replace(l, 2)}),
         {},
         200},
        {"an update reaching 3 rows", "PATCH", both, QJsonObject{{"cause", "바뀜"}}, {}, 204},
        {"a child replace of 3 rows",
         "POST",
         "/rest/v1/rpc/replace_children",
         QJsonObject{
             {"child_table", "tbm_pairs"}, {"parent_key", QJsonObject{{"tbm_log_id", m}}}, {"new_rows", pairs(3, m)}},
         {},
         200},
        {"an insert of 3 rows", "POST", "/rest/v1/tbm_pairs", pairs(3, m), {}, 201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, since an accepted one leaves other data behind.
        const QByteArray before = stored();
        const HttpResponse response = call(c.method, c.path, toBytes(c.body), c.headers);
        EXPECT_EQ(response.status, c.status) << response.body.constData();
        // For accepted calls only the status is checked.
        if (c.status != 400)
            continue;
        EXPECT_EQ(json(response).toObject().value("code").toString(), "54000") << response.body.constData();
        EXPECT_EQ(stored(), before) << "nothing of a refused call is written";
    }
}

// The reproduction: a worker's save of far more writes than any document makes is refused
// before one of them is tried, as is a child list past the bound.
TEST_F(EmbeddedWriteBounds, TheProgramsBoundsRefuseAFloodBeforeWritingAnything)
{
    const QString site =
        insert("sites", QJsonArray{QJsonObject{{"name", "현장"}}})[0].toObject().value("id").toString();
    const QString log =
        insert("tbm_logs", QJsonArray{QJsonObject{{"site_id", site}}})[0].toObject().value("id").toString();
    // The flood comes from an ordinary worker of the log's own site, and the child list from the
    // administrator, so the bounds are seen to hold for both roles.
    project->createAccount("worker@veltaro.test", "근로자", "worker", site, "worker-pw");
    const QByteArray worker = signIn("worker@veltaro.test", "worker-pw").value("access_token").toString().toUtf8();

    QJsonArray flood;
    // The inclusive end gives one operation more than allowed, the smallest flood that must be
    // refused. With a bound of 2 it would make 3. The row loop below works the same way.
    for (int i = 0; i <= WriteBounds::kOpsPerSave; ++i)
        flood.append(put(log, QString::number(i)));
    QJsonArray manyRows;
    for (int i = 0; i <= WriteBounds::kRowsPerWrite; ++i)
        manyRows.append(QJsonObject{{"cause", "x"}});
    const struct {
        const char* what;
        QJsonObject body;
        QByteArray function;
        QByteArray bearer;
    } cases[] = {
        {"a worker's save of one write too many", {{"ops", flood}}, "save_document", worker},
        {"the administrator's child replace of one row too many",
         {{"child_table", "tbm_pairs"}, {"parent_key", QJsonObject{{"tbm_log_id", log}}}, {"new_rows", manyRows}},
         "replace_children",
         token},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = stored();
        // The bearer differs per case, while the snapshots around the call use the fixture's
        // default one.
        const HttpResponse response = call("POST", "/rest/v1/rpc/" + c.function, toBytes(c.body), {}, c.bearer);
        EXPECT_EQ(response.status, 400);
        EXPECT_EQ(json(response).toObject().value("code").toString(), "54000") << response.body.left(300).constData();
        EXPECT_EQ(stored(), before);
    }
}

// The hosted project refuses at the same numbers: the migration that declares its bounds
// names these and no others.
TEST(WriteBoundsOnBothTransports, TheHostedMigrationHoldsTheSameNumbers)
{
    // The path starts with a colon, so the migration is read from the Qt resources built into the
    // test program and not from the disk.
    QFile migration(":/migrations/0310_write_bounds.sql");
    ASSERT_TRUE(migration.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(migration.readAll());
    // The last field is how many times the declaration must occur: three times for max_rows and
    // once for max_ops. A function that gains or loses the check needs this number changed along
    // with the migration.
    const struct {
        const char* name;
        int expected;
        int declarations; // the functions that check it
    } bounds[] = {{"max_rows", WriteBounds::kRowsPerWrite, 3}, {"max_ops", WriteBounds::kOpsPerSave, 1}};
    for (const auto& bound : bounds) {
        SCOPED_TRACE(bound.name);
        // The pattern follows the exact spelling and spacing: "max_ops constant integer := 7;"
        // would capture 7. A declaration written differently is not matched and shows up as a
        // wrong count.
        const QRegularExpression declared(QString("%1 constant integer := (\\d+);").arg(bound.name));
        int found = 0;
        for (auto it = declared.globalMatch(sql); it.hasNext(); ++found)
            EXPECT_EQ(it.next().captured(1).toInt(), bound.expected);
        // Without this count a migration with no matching line would pass, as the loop would
        // compare nothing.
        EXPECT_EQ(found, bound.declarations);
    }
}
