/*
 * Exercises the round trip of a work plan's stored JSON. WorkPlanLog::fromMap takes the sections
 * object out of a row, WpSectionsDoc::read turns it into typed sections by following the recipe in
 * a WorkPlanType, and write gives JSON back. The tests compare that output with the recipe's
 * defaults or with literal objects, so a change in stored keys, trimming or fallback values shows
 * up here. SignRecord, the signature held by persons and approval seats, is tested by itself
 * first.
 */
#include "constants/workplan/work_plan_type.h"
#include "models/workplan/work_plan.h"
#include "models/workplan/wp_sections_doc.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace veltaro;

namespace {
// The key is read as Latin-1, so it must not hold Korean text. The result refers to the recipe
// that byKey returns and is not a copy, so pointers firstSection takes from it point into that
// same recipe.
const WorkPlanType& kindOf(const char* key)
{
    const WorkPlanType* kind = WorkPlanType::byKey(QString::fromLatin1(key));
    EXPECT_NE(kind, nullptr) << key;
    return *kind;
}

// The pointer leads into kind.sections and must not outlive the kind. A recipe without such a
// block gives nullptr, which the lift test uses as its search condition and other tests assert
// against.
const WpSection* firstSection(const WorkPlanType& kind, WpBlock block)
{
    for (const WpSection& s : kind.sections)
        if (s.block == block)
            return &s;
    return nullptr;
}

} // namespace

TEST(WorkPlanRecord, SectionsReadFromAnObjectOrFromTextHoldingOne)
{
    const QJsonObject sections{{"equip", QJsonObject{{"a", "b"}}}};
    EXPECT_EQ(WorkPlanLog::fromMap({{"sections", sections}}).sections, sections);
    EXPECT_EQ(WorkPlanLog::fromMap({{"sections", R"({"equip":{"a":"b"}})"}}).sections, sections);
    // Empty text, broken text, text holding null or a list, and plain non-object values all end as
    // an empty object without throwing, so a row with damaged sections can still be loaded.
    for (const QJsonValue& odd : {QJsonValue(""), QJsonValue("null"), QJsonValue("[1,2]"), QJsonValue("{broken"),
                                  QJsonValue(QJsonArray{1}), QJsonValue(), QJsonValue(3)})
        EXPECT_TRUE(WorkPlanLog::fromMap({{"sections", odd}}).sections.isEmpty())
            << odd.toVariant().toString().toStdString();
}

TEST(WorkPlanRecord, ABareDateIsLocalMidnightAndAnotherShapeNoDate)
{
    // The second date could mean 5 March or 3 May; it gives no date instead of a guess.
    const WorkPlanLog log = WorkPlanLog::fromMap({{"write_date", "2026-03-05"}, {"consult_date", "03/05/2026"}});
    ASSERT_TRUE(log.writeDate);
    EXPECT_EQ(*log.writeDate, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    // Checked separately because QDateTime equality compares moments: on a machine running in UTC,
    // a UTC midnight would pass the comparison above.
    EXPECT_EQ(log.writeDate->timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(log.consultDate);
    // Missing ids read as empty strings here, whereas the child rows of a permit throw when the
    // permit id is absent.
    const WorkPlanLog bare = WorkPlanLog::fromMap({});
    EXPECT_TRUE(bare.id.isEmpty() && bare.siteId.isEmpty() && bare.planType.isEmpty());
}

TEST(SignRecord, ReadsNumbersOrNumericTextAndKeepsARecordWithoutImage)
{
    // Text is trimmed before it is parsed, so " 1.5 " counts as 1.5. Words, null and booleans fall
    // back to a scale of 1.
    const struct {
        QJsonValue scale;
        double expected;
    } scales[] = {{1.5, 1.5}, {" 1.5 ", 1.5}, {"abc", 1}, {QJsonValue(), 1}, {true, 1}, {"2", 2}};
    for (const auto& c : scales)
        EXPECT_DOUBLE_EQ(SignRecord::fromMap({{"scale", c.scale}}).scale, c.expected);
    // Offsets fall back to 0 where the scale falls back to 1, so each field needs its own default.
    EXPECT_DOUBLE_EQ(SignRecord::fromMap({{"dx", " -3 "}, {"dy", "x"}}).dx, -3);
    EXPECT_DOUBLE_EQ(SignRecord::fromMap({{"dx", " -3 "}, {"dy", "x"}}).dy, 0);

    // Only the image is lost when it cannot be decoded: scale 2 and dx 4 survive, and img is
    // written back as "".
    const SignRecord broken = SignRecord::fromMap({{"img", "@@not base64@@"}, {"scale", 2}, {"dx", 4}});
    EXPECT_FALSE(broken.hasImage());
    EXPECT_EQ(broken.toMap(), (QJsonObject{{"img", ""}, {"scale", 2}, {"dx", 4}, {"dy", 0}}));
    EXPECT_FALSE(SignRecord::fromMap({{"img", "한글"}}).hasImage());

    // The record holds raw bytes and the JSON holds base64, so fromMap decodes and toMap encodes
    // again. The last check fails if either side skips its half.
    const SignRecord png = SignRecord::fromMap({{"img", QString::fromLatin1(QByteArray("PNGDATA").toBase64())}});
    EXPECT_EQ(png.img, QByteArray("PNGDATA"));
    EXPECT_EQ(SignRecord::fromMap(png.toMap()), png);
}

TEST(WpSectionsDoc, EveryKindsDefaultsSurviveWriteReadWrite)
{
    for (const WorkPlanType& kind : WorkPlanType::all()) {
        // The first write is the reference. If read trimmed, replaced or lost one of the defaults,
        // the second write would differ from it.
        const QJsonObject first = WpSectionsDoc::defaults(kind).write(kind);
        EXPECT_EQ(WpSectionsDoc::read(kind, first).write(kind), first) << kind.key.toStdString();
        EXPECT_EQ(first.size(), kind.sections.size() + 1) << kind.key.toStdString(); // the sections and "_headcount"
        EXPECT_FALSE(first.contains("_approval"));
    }
}

TEST(WpSectionsDoc, AFirstSaveWritesOneGoodRowPerDefaultCheck)
{
    const WorkPlanType& kind = kindOf("excavator");
    const WpSection* checks = firstSection(kind, WpBlock::checkList);
    ASSERT_NE(checks, nullptr);
    // A check list is stored under its section key as an object with an "items" array, hence the
    // two steps down.
    const QJsonArray items =
        WpSectionsDoc::defaults(kind).write(kind).value(checks->key).toObject().value("items").toArray();
    ASSERT_EQ(items.size(), checks->defaults.size());
    // A default check starts as "good" with an empty note, and both keys are written even though
    // nobody has touched the row.
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].toObject(), (QJsonObject{{"item", checks->defaults[i]}, {"result", "good"}, {"note", ""}}));
}

TEST(WpSectionsDoc, PersonsKeepASignatureOnlyWhenOneIsStored)
{
    const WorkPlanType& kind = kindOf("excavator");
    const WpSection* persons = firstSection(kind, WpBlock::personCharge);
    ASSERT_NE(persons, nullptr);
    const QString img = QString::fromLatin1(QByteArray("SIGN").toBase64());
    // The keys c1 to c3 become persons 0 to 2. The first has a scale but an empty sign, the second
    // has its scale as text, and the third is not an object and has to read as a blank person
    // without shifting the others.
    const QJsonObject saved{
        {persons->key, QJsonObject{{"c1", QJsonObject{{"name", " 김철수 "}, {"sign", ""}, {"signScale", 2}}},
                                   {"c2", QJsonObject{{"sign", img}, {"signScale", "1.5"}}},
                                   {"c3", "not an object"}}}};
    const WpSectionsDoc doc = WpSectionsDoc::read(kind, saved);
    const auto& people = doc.section(persons->key).persons;
    EXPECT_FALSE(people[0].sign);
    ASSERT_TRUE(people[1].sign);
    EXPECT_DOUBLE_EQ(people[1].sign->scale, 1.5);
    EXPECT_EQ(people[1].sign->img, QByteArray("SIGN"));
    EXPECT_EQ(people[2], WpPerson{});

    // Without a signature the stored scale of 2 is not carried over: c1 goes out with sign "" and
    // scale 1. The name loses its outer spaces and the missing fields are filled with empty text.
    const QJsonObject written = doc.write(kind).value(persons->key).toObject();
    EXPECT_EQ(written.value("c1").toObject(),
              (QJsonObject{
                  {"name", "김철수"}, {"qual", ""}, {"affil", ""}, {"contact", ""}, {"sign", ""}, {"signScale", 1}}));
    // The image comes back as the same base64, and the scale that was read from the text "1.5" is
    // written as a number.
    EXPECT_EQ(written.value("c2").toObject().value("sign"), img);
    EXPECT_EQ(written.value("c2").toObject().value("signScale"), 1.5);
}

TEST(WpSectionsDoc, EquipReadsEachLayoutAndWritesFieldsAndValues)
{
    const WorkPlanType& kind = kindOf("excavator");
    const QStringList recipe = kind.equipFields();
    // The loop below looks at the second row and its name, so the recipe must offer at least two
    // fields.
    ASSERT_GE(recipe.size(), 2);
    struct Case {
        const char* name;
        QJsonObject entry;
        QStringList names;
        QString valueOfSecond;
    };
    // An entry without "fields" takes its row names from the recipe, and the flat layout keeps
    // each value directly under its field name. An entry with "fields" uses its own list, even
    // where that differs from the recipe. The flat case relies on "제조사" being the recipe's second
    // field.
    const Case cases[] = {
        {"flat", {{"제조사", "X"}}, recipe, "X"},
        {"empty", {}, recipe, ""},
        {"fields and values",
         {{"fields", QJsonArray{"a", "제조사"}}, {"values", QJsonObject{{"제조사", " Y "}}}},
         {"a", "제조사"},
         " Y "},
        {"values not an object", {{"fields", QJsonArray{"a", "b"}}, {"values", 3}}, {"a", "b"}, ""},
    };
    for (const Case& c : cases) {
        const WpSectionsDoc doc = WpSectionsDoc::read(kind, {{"equip", c.entry}});
        const QList<WpSpecRow>& rows = doc.section("equip").specRows;
        QStringList names;
        for (const WpSpecRow& r : rows)
            names.append(r.name);
        EXPECT_EQ(names, c.names) << c.name;
        // Reading leaves the spaces in place: " Y " stays " Y " in the row and becomes "Y" only
        // when it is written.
        EXPECT_EQ(rows.value(1).value, c.valueOfSecond) << c.name;
        const QJsonObject written = doc.write(kind).value("equip").toObject();
        // Old flat entries are also rewritten in this layout. QJsonObject::keys() is sorted, so
        // the expected order is alphabetical.
        EXPECT_EQ(written.keys(), (QStringList{"fields", "values"})) << c.name;
        EXPECT_EQ(written.value("values").toObject().value(c.names[1]).toString(), c.valueOfSecond.trimmed()) << c.name;
    }
}

TEST(WpSectionsDoc, SeatsComeFromObjectsAndOnlyHeldSeatsAreWritten)
{
    const WorkPlanType& kind = kindOf("excavator");
    WpSectionsDoc doc = WpSectionsDoc::read(kind, {});
    for (WpSeat s : wpSeats)
        EXPECT_FALSE(doc.seat(s));
    // The raw bytes "IMG" are written as base64 "SU1H", with scale 1 and no offset. The seats left
    // empty get no key at all, not even a null.
    doc.seat(WpSeat::manager) = SignRecord::fromImage("IMG");
    EXPECT_EQ(doc.write(kind).value("_approval").toObject(),
              (QJsonObject{{"manager", QJsonObject{{"img", "SU1H"}, {"scale", 1}, {"dx", 0}, {"dy", 0}}}}));

    // A seat counts as held when its entry is an object, even if the image is empty, while text
    // leaves it free. This differs from persons, where an empty sign means no signature.
    const WpSectionsDoc read = WpSectionsDoc::read(
        kind, {{"_approval", QJsonObject{{"writer", "text"}, {"supervisor", QJsonObject{{"img", ""}, {"scale", 2}}}}}});
    EXPECT_FALSE(read.seat(WpSeat::writer));
    ASSERT_TRUE(read.seat(WpSeat::supervisor));
    EXPECT_EQ(read.write(kind).value("_approval").toObject().value("supervisor").toObject().value("img"), "");
}

TEST(WpSectionsDoc, ListsOfTheWrongTypeOrEmptyReadAsTheRecipesDefaults)
{
    for (const WorkPlanType& kind : WorkPlanType::all()) {
        const QJsonObject defaults = WpSectionsDoc::defaults(kind).write(kind);
        QJsonObject odd;
        // One object carries wrong types for the list keys of several blocks at once, so the same
        // entry can be given to each section whatever its block.
        for (const WpSection& s : kind.sections)
            odd.insert(s.key, QJsonObject{{"items", 5},
                                          {"rows", "x"},
                                          {"images", QJsonObject()},
                                          {"install", 1},
                                          {"dismantle", QJsonArray()},
                                          {"route", 3}});
        // A stored empty list must give the same output as the defaults, so for the compared
        // blocks a list that was saved empty comes back with the recipe's rows.
        const QJsonObject emptied = [&] {
            QJsonObject out;
            for (const WpSection& s : kind.sections)
                out.insert(s.key, QJsonObject{{"items", QJsonArray()}, {"rows", QJsonArray()}});
            return out;
        }();
        for (const WpSection& s : kind.sections) {
            if (s.block == WpBlock::inputTable || s.block == WpBlock::personCharge || s.block == WpBlock::imageBox)
                continue;
            EXPECT_EQ(WpSectionsDoc::read(kind, odd).write(kind).value(s.key), defaults.value(s.key))
                << kind.key.toStdString() << " " << s.key.toStdString();
            EXPECT_EQ(WpSectionsDoc::read(kind, emptied).write(kind).value(s.key), defaults.value(s.key))
                << kind.key.toStdString() << " " << s.key.toStdString();
        }
    }
}

TEST(WpSectionsDoc, RewritingKeepsRowsInOrderAndOtherResultsAndDropsForeignEntries)
{
    const WorkPlanType& kind = kindOf("excavator");
    const WpSection* checks = firstSection(kind, WpBlock::checkList);
    const WpSection* items = firstSection(kind, WpBlock::itemList);
    ASSERT_TRUE(checks && items);
    // The middle row is blank and must keep its place between "a" and "c", gaining only the result
    // "good". The unknown result "x" must survive and not be reset.
    const QJsonArray checkRows{QJsonObject{{"item", "a"}, {"result", "bad"}}, QJsonObject{{"item", ""}, {"note", ""}},
                               QJsonObject{{"item", "c"}, {"result", "x"}}};
    // Plain items are trimmed and turned into text, so " one ", "" and 3 become "one", "" and "3";
    // the blank one keeps its position here too.
    const QJsonObject saved{{checks->key, QJsonObject{{"items", checkRows}}},
                            {items->key, QJsonObject{{"items", QJsonArray{" one ", "", 3}}}},
                            {"foreign_section", QJsonObject{{"x", 1}}},
                            {"_headcount", 12}};
    const QJsonObject written = WpSectionsDoc::read(kind, saved).write(kind);
    EXPECT_EQ(written.value(checks->key).toObject().value("items").toArray(),
              (QJsonArray{QJsonObject{{"item", "a"}, {"result", "bad"}, {"note", ""}},
                          QJsonObject{{"item", ""}, {"result", "good"}, {"note", ""}},
                          QJsonObject{{"item", "c"}, {"result", "x"}, {"note", ""}}}));
    EXPECT_EQ(written.value(items->key).toObject().value("items").toArray(), (QJsonArray{"one", "", "3"}));
    // Sections that the recipe does not name are lost on rewriting, so a saved document does not
    // carry over data from elsewhere.
    EXPECT_FALSE(written.contains("foreign_section"));
    // The head count is held as text: the stored number 12 comes back as "12".
    EXPECT_EQ(written.value("_headcount"), "12");
}

TEST(WpSectionsDoc, LiftRowsDefaultToTheThreeRiggingLines)
{
    const WorkPlanType* crane = nullptr;
    // Finds the kind by its block, so no key is fixed here. The loop has no break, so the last
    // kind with a lift capacity block is the one used.
    for (const WorkPlanType& kind : WorkPlanType::all())
        if (firstSection(kind, WpBlock::liftCapacity))
            crane = &kind;
    ASSERT_NE(crane, nullptr);
    const QString key = firstSection(*crane, WpBlock::liftCapacity)->key;
    // The lift data is copied out because the document is a temporary that ends with this
    // statement.
    const WpLiftData lift = WpSectionsDoc::defaults(*crane).section(key).lift;
    ASSERT_EQ(lift.rows.size(), 3);
    EXPECT_EQ(lift.rows[0], (WpLiftRow{true, "와이어로프", "20mm / 6배 / 4가닥", "2", "3500"}));
    EXPECT_EQ(lift.rows[2].load, "16000");
    // Stored rows replace the three default ones instead of being merged with them, so two entries
    // give two rows. The entry "x" becomes a blank row, and the text "true" does not select a row,
    // while the numbers 5000 and 7 turn into text.
    const WpLiftData stored =
        WpSectionsDoc::read(
            *crane, {{key, QJsonObject{{"ratedLoad", 5000},
                                       {"rows", QJsonArray{"x", QJsonObject{{"selected", "true"}, {"load", 7}}}}}}})
            .section(key)
            .lift;
    EXPECT_EQ(stored.ratedLoad, "5000");
    ASSERT_EQ(stored.rows.size(), 2);
    EXPECT_EQ(stored.rows[0], WpLiftRow{});
    EXPECT_FALSE(stored.rows[1].selected);
    EXPECT_EQ(stored.rows[1].load, "7");
}
