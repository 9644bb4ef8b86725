/*
 * Exercises ChildRowSpec, which ties the columns of a child table to struct members and uses that
 * one list both to read rows and to write them. A small sample struct serves as the row, and
 * spec() describes it in either the strict or the lenient reading. The first test feeds the same
 * JSON to both readings, and the second follows one line through insertMap and childColumns and
 * back through read.
 */
#include "models/kit/child_row.h"
#include "models/kit/json_fields.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace veltaro {
namespace {

// A child row with one column of each kind, declared strict and lenient.
struct Line {
    QString id;
    QString logId;
    std::optional<QString> note;
    std::optional<QString> sign;
    QString hazard;
    // Equals the fallback given to C::number in spec(), so a default Line is what a row without a
    // frequency reads as.
    int frequency = 1;
    bool opinion = false;
    int sortOrder = 0;

    // Compares whole lines, so an expected value also checks the members it does not name.
    bool operator==(const Line&) const = default;
};

ChildRowSpec<Line> spec(RowReading reading)
{
    using C = ChildRowSpec<Line>;
    // note can be absent and keeps null, while hazard is plain text and reads null as empty. The
    // extra true on sign leaves that column out of an insert when it has no value; the 1 on
    // frequency is used for a missing or unreadable number.
    return {QStringLiteral("lines"),
            reading,
            {C::id(&Line::id), C::parent("log_id", &Line::logId), C::text("note", &Line::note),
             C::text("sign", &Line::sign, true), C::text("hazard", &Line::hazard),
             C::number("frequency", &Line::frequency, 1), C::flag("opinion", &Line::opinion),
             C::order(&Line::sortOrder)}};
}

QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

TEST(ChildRowSpec, ReadsStrictlyOrLenientlyAsDeclared)
{
    struct Case {
        const char* row;
        bool strictThrows;
        Line lenient; // what the lenient reader gives (and the strict one when it does not throw)
    };
    // Both readings cut 2.9 to 2 and -1.5 to -1, and hold 1e300 to the largest int. They part only
    // on a value of the wrong kind, where the strict one throws: leniently, 7 becomes "7" and the
    // text "2" becomes 2, but "x" falls back to 1 and the text "true" to false.
    const Case cases[] = {
        {R"({"id":"a","log_id":"l"})", false, {.id = "a", .logId = "l"}},
        {R"({"id":"a","log_id":"l","note":null,"hazard":null,"frequency":null,"sort_order":null})",
         false,
         {.id = "a", .logId = "l"}},
        {R"({"id":"a","log_id":"l","note":"n","frequency":2.9,"opinion":true,"sort_order":-1.5})",
         false,
         {.id = "a", .logId = "l", .note = "n", .frequency = 2, .opinion = true, .sortOrder = -1}},
        {R"({"id":"a","log_id":"l","frequency":1e300})", false, {.id = "a", .logId = "l", .frequency = 2147483647}},
        {R"({"id":"a","log_id":"l","note":7})", true, {.id = "a", .logId = "l", .note = "7"}},
        {R"({"id":"a","log_id":"l","hazard":7})", true, {.id = "a", .logId = "l", .hazard = "7"}},
        {R"({"id":"a","log_id":"l","sort_order":"2"})", true, {.id = "a", .logId = "l", .sortOrder = 2}},
        {R"({"id":"a","log_id":"l","frequency":"x"})", true, {.id = "a", .logId = "l"}},
        {R"({"id":"a","log_id":"l","opinion":"true"})", true, {.id = "a", .logId = "l"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spec(RowReading::lenient).read(obj(c.row)), c.lenient) << c.row;
        if (c.strictThrows)
            EXPECT_THROW(spec(RowReading::strict).read(obj(c.row)), json::RowFormatError) << c.row;
        else
            EXPECT_EQ(spec(RowReading::strict).read(obj(c.row)), c.lenient) << c.row;
    }
    // Leniency stops at the id and the parent key: absent, null or a number, they make both
    // readings throw.
    for (const char* row :
         {R"({"log_id":"l"})", R"({"id":"a"})", R"({"id":1,"log_id":"l"})", R"({"id":"a","log_id":null})"})
        for (RowReading reading : {RowReading::strict, RowReading::lenient})
            EXPECT_THROW(spec(reading).read(obj(row)), json::RowFormatError) << row << " requires id and parent";
}

TEST(ChildRowSpec, InsertMapsLeaveOutTheIdAndChildColumnsWhatTheReplaceFillsIn)
{
    const auto lines = spec(RowReading::strict);
    EXPECT_EQ(lines.table(), "lines");
    EXPECT_EQ(lines.parentKey(), "log_id");
    EXPECT_TRUE(lines.numbered());

    Line line{.id = "a", .logId = "l", .hazard = "추락", .frequency = 3, .sortOrder = 4};
    QJsonObject insert = lines.insertMap(line);
    EXPECT_EQ(insert.keys(), (QStringList{"frequency", "hazard", "log_id", "note", "opinion", "sort_order"}))
        << "no id; a missing note is null, a missing sign is left out";
    EXPECT_TRUE(insert.value("note").isNull());
    // The parent key and the sort order are gone here too, leaving what belongs to the line
    // itself.
    EXPECT_EQ(lines.childColumns(line).keys(), (QStringList{"frequency", "hazard", "note", "opinion"}));

    line.sign = QStringLiteral("iVBOR");
    insert = lines.insertMap(line);
    EXPECT_EQ(insert.value("sign").toString(), "iVBOR");
    // The insert carries no id, and read would throw without one, so it is put back before the
    // round trip.
    insert.insert("id", "a");
    EXPECT_EQ(lines.read(insert), line) << "what is written reads back the same";
}

} // namespace
} // namespace veltaro
