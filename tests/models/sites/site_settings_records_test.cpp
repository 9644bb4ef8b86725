/*
 * Checks how rows of site approval settings, attendance defaults and equipment turn into records,
 * and which texts equipment then shows. A row written as a JSON literal passes through obj() into
 * a fromMap() call, and the resulting fields are compared. The two display tests build their
 * record directly with equipment(), so a failure there points at displayName() or summary() and
 * not at reading. The tests share no state and can run in any order.
 */
#include "models/kit/json_fields.h"
#include "models/sites/site_approval_settings.h"
#include "models/sites/site_attendance_defaults.h"
#include "models/sites/site_equipment.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace veltaro;

namespace {
// A literal that does not parse gives an empty object here, not an error, so a typo in a row shows
// up as missing fields.
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

SiteEquipment equipment(const QStringList& fields, const QMap<QString, QString>& values, const QString& name = {})
{
    SiteEquipment e;
    e.equipLabel = QStringLiteral("굴착기");
    e.name = name;
    e.fields = fields;
    e.values = values;
    return e;
}
} // namespace

TEST(SiteApprovalSettingsTest, ReadsNamesAsTextAndRefusesImagesOfAnotherType)
{
    // The number 42 is accepted for a name and becomes text, while a number in an image column
    // makes the whole row fail.
    const SiteApprovalSettings s =
        SiteApprovalSettings::fromMap(obj(R"({"site_id":"s1","safety_name":42,"safety_seal":"QUJD"})"));
    EXPECT_EQ(s.safetyName, QStringLiteral("42"));
    EXPECT_EQ(s.managerName, QString());
    EXPECT_EQ(s.safetySeal, QStringLiteral("QUJD"));
    EXPECT_FALSE(s.managerSign.has_value());
    // value() gives Undefined for a missing key, and isNull() is false for that, so this proves
    // the unset image is written as an explicit null.
    EXPECT_TRUE(s.toMap().value(QStringLiteral("manager_sign")).isNull());
    EXPECT_THROW(SiteApprovalSettings::fromMap(obj(R"({"safety_sign":12})")), json::RowFormatError);
}

TEST(SiteAttendanceDefaultsTest, ListsReadFromArraysOrJsonTextAndToleratePoorElements)
{
    // The companies list arrives as JSON text and the equipment list as a real array; both must
    // end as the same item type.
    const SiteAttendanceDefaults d = SiteAttendanceDefaults::fromMap(obj(
        R"({"site_id":"s1","staff_count":12,"companies":"[{\"name\":\"가나건설\",\"count\":3}]","equipment":[{"name":"굴착기"},7]})"));
    EXPECT_EQ(d.staffCount, QStringLiteral("12"));
    EXPECT_EQ(d.companies, (QList<AttItem>{{QStringLiteral("가나건설"), QStringLiteral("3")}}));
    // The stray 7 becomes an empty item instead of being dropped, so the list keeps its length of
    // two.
    EXPECT_EQ(d.equipment, (QList<AttItem>{{QStringLiteral("굴착기"), QString()}, {}}));

    for (const char* poor : {R"({"companies":"not json"})", R"({"companies":{"a":1}})", R"({"companies":5})", "{}"})
        EXPECT_TRUE(SiteAttendanceDefaults::fromMap(obj(poor)).companies.isEmpty()) << poor;
}

TEST(SiteEquipmentTest, SpecsAreReadFromObjectsTextOrFlatForm)
{
    const SiteEquipment fromText = SiteEquipment::fromMap(obj(
        R"({"id":"e1","equip_type":"excavator","equip_label":"굴착기","specs":"{\"name\":\"1호\",\"fields\":[\"제조사\"],\"values\":{\"제조사\":\"현대\",\"x\":null}}"})"));
    EXPECT_EQ(fromText.name, QStringLiteral("1호"));
    EXPECT_EQ(fromText.fields, QStringList{QStringLiteral("제조사")});
    EXPECT_EQ(fromText.values.value(QStringLiteral("제조사")), QStringLiteral("현대"));
    // The fallback "absent" would come back if the null value had been dropped, so an empty result
    // shows that the key x is kept.
    EXPECT_EQ(fromText.values.value(QStringLiteral("x"), QStringLiteral("absent")), QString());

    // Without "fields" and "values", the name is taken out and the remaining key serves as both a
    // field title and the key of its value.
    const SiteEquipment flat = SiteEquipment::fromMap(obj(R"({"id":"e2","specs":{"name":"2호","제조사":"두산"}})"));
    EXPECT_EQ(flat.name, QStringLiteral("2호"));
    EXPECT_EQ(flat.fields, QStringList{QStringLiteral("제조사")});
    EXPECT_EQ(flat.values.value(QStringLiteral("제조사")), QStringLiteral("두산"));

    // Broken text, an array and a missing column leave the specs empty without failing the row, so
    // the label L is what remains to show.
    for (const char* poor : {R"({"id":"e","equip_label":"L","specs":"{oops"})",
                             R"({"id":"e","equip_label":"L","specs":[1]})", R"({"id":"e","equip_label":"L"})"}) {
        const SiteEquipment e = SiteEquipment::fromMap(obj(poor));
        EXPECT_TRUE(e.name.isEmpty() && e.fields.isEmpty() && e.values.isEmpty()) << poor;
        EXPECT_EQ(e.displayName(), QStringLiteral("L")) << poor;
    }
}

TEST(SiteEquipmentTest, DisplayNameFallsBackToModelThenNameTitleThenLabel)
{
    struct Case {
        QString name;
        QMap<QString, QString> values;
        QString expected;
    };
    const QString model = QStringLiteral("장비명(모델명)");
    const QString plain = QStringLiteral("장비명");
    // The first non-blank source wins. A name of two spaces counts as blank, so the second case
    // moves on to the model title and gives DX140.
    const QList<Case> cases = {
        {QStringLiteral("1호 굴착기"), {{model, QStringLiteral("DX140")}}, QStringLiteral("1호 굴착기")},
        {QStringLiteral("  "), {{model, QStringLiteral("DX140")}}, QStringLiteral("DX140")},
        {QString(), {{plain, QStringLiteral("SK200")}}, QStringLiteral("SK200")},
        // A present but blank model title hides the plain one.
        {QString(), {{model, QStringLiteral(" ")}, {plain, QStringLiteral("SK200")}}, QStringLiteral("굴착기")},
        {QString(), {}, QStringLiteral("굴착기")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(equipment({}, c.values, c.name).displayName(), c.expected) << c.expected.toStdString();
}

TEST(SiteEquipmentTest, SummaryShowsAtMostTwoExtraTitles)
{
    const QStringList fields = {
        QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"),      QStringLiteral("등록번호"),
        QStringLiteral("제작연도"),       QStringLiteral("장비중량"),    QStringLiteral("선회반경"),
        QStringLiteral("정격하중"),       QStringLiteral("암 길이"),     QStringLiteral("기타"),
        QStringLiteral("정기검사일"),     QStringLiteral("검사유효기간")};
    QMap<QString, QString> values;
    // Every value repeats its own title, so the expected text shows which field each part came
    // from.
    for (const QString& f : fields)
        values.insert(f, f + QStringLiteral("값"));
    // A blank value must not use up one of the two extra places: 선회반경 is skipped and 정격하중 follows
    // 장비중량 instead.
    values[QStringLiteral("선회반경")] = QStringLiteral("  ");
    EXPECT_EQ(equipment(fields, values).summary(),
              QStringLiteral(
                  "제조사값 · 등록 등록번호값 · 장비중량 장비중량값 · 정격하중 정격하중값 · 검사 ~검사유효기간값"));

    // The inspection date stands in when there is no 검사유효기간; above, where both are held, only the
    // latter appears.
    EXPECT_EQ(equipment({QStringLiteral("정기검사일")}, {{QStringLiteral("정기검사일"), QStringLiteral("2026-05-01")}})
                  .summary(),
              QStringLiteral("검사 ~2026-05-01"));
    // 제작연도 gives nothing even when it stands alone, so its absence above is not caused by the
    // limit of two.
    EXPECT_EQ(equipment({QStringLiteral("제작연도")}, {{QStringLiteral("제작연도"), QStringLiteral("2020")}}).summary(),
              QString());
}
