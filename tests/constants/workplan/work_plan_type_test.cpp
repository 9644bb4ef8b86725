/*
 * Pins the catalogue of work plan kinds and the sections each one is built from. The tests go from
 * the whole catalogue to single recipes: key uniqueness, section counts, equipment fields, lookup
 * and display text, then default lines and numbering. Many checks reach a section by its position,
 * so inserting or moving a section in a recipe shifts what they look at.
 */
#include "constants/workplan/work_plan_type.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace veltaro;

namespace {
// Turns a list of kinds into their keys, keeping the order, so that a test can search it by key.
QStringList keysOf(const QList<const WorkPlanType*>& kinds)
{
    QStringList keys;
    for (const WorkPlanType* kind : kinds)
        keys << kind->key;
    return keys;
}
} // namespace

TEST(WorkPlanTypeTest, CatalogueHoldsTwentyFiveKindsWithUniqueKeysAndSectionKeys)
{
    const QList<WorkPlanType>& all = WorkPlanType::all();
    ASSERT_EQ(all.size(), 25);
    EXPECT_EQ(all.first().key, QStringLiteral("excavator"));
    EXPECT_EQ(all.last().key, QStringLiteral("crane_pile_driver"));
    QSet<QString> keys;
    for (const WorkPlanType& kind : all) {
        keys.insert(kind.key);
        // A new set for each kind: section keys must be unique within one kind, while two kinds
        // may use the same ones.
        QSet<QString> sectionKeys;
        for (const WpSection& s : kind.sections)
            sectionKeys.insert(s.key);
        EXPECT_EQ(sectionKeys.size(), kind.sections.size()) << kind.key.toStdString();
    }
    EXPECT_EQ(keys.size(), 25);
}

TEST(WorkPlanTypeTest, SectionCountsFollowEachRecipe)
{
    const QList<std::pair<const char*, int>> cases = {
        {"excavator", 6},   {"cargo_truck", 6},       {"drilling_machine", 7}, {"pile_driver", 7}, {"mobile_crane", 7},
        {"tower_crane", 7}, {"crane_pile_driver", 8}, {"drilling_rig", 6},     {"scaffold", 5},    {"gondola", 5},
    };
    for (const auto& [key, count] : cases) {
        const WorkPlanType* kind = WorkPlanType::byKey(QString::fromLatin1(key));
        // Stops the test on an unknown key, since the next line reads through the pointer.
        ASSERT_NE(kind, nullptr) << key;
        EXPECT_EQ(kind->sections.size(), count) << key;
    }
    // Every vehicle kind has six sections, every assembly kind five.
    for (const WorkPlanType& kind : WorkPlanType::all()) {
        // The first section's person kind tells the families apart. "drilling_machine" is left out
        // because the table above gives it seven sections, not six.
        if (kind.sections.at(0).personKind == WpPersonKind::operatorGuide
            && kind.key != QStringLiteral("drilling_machine")) {
            EXPECT_EQ(kind.sections.size(), 6) << kind.key.toStdString();
        }
        if (kind.sections.at(0).personKind == WpPersonKind::leader) {
            EXPECT_EQ(kind.sections.size(), 5) << kind.key.toStdString();
        }
    }
}

TEST(WorkPlanTypeTest, EquipTypesAreTheTwentyMachineKinds)
{
    const QList<const WorkPlanType*> kinds = WorkPlanType::equipTypes();
    // The 25 kinds less the five assembly kinds named below leave 20.
    ASSERT_EQ(kinds.size(), 20);
    EXPECT_EQ(kinds.first()->key, QStringLiteral("excavator"));
    for (const char* assembly : {"scaffold", "formwork_shoring", "gang_form", "construction_lift", "gondola"}) {
        EXPECT_FALSE(keysOf(kinds).contains(QString::fromLatin1(assembly))) << assembly;
        // An assembly kind can still be asked for its equipment fields; it answers with an empty
        // list.
        EXPECT_TRUE(WorkPlanType::byKey(QString::fromLatin1(assembly))->equipFields().isEmpty()) << assembly;
    }
    for (const WorkPlanType* kind : kinds)
        EXPECT_EQ(kind->equipFields().size(), 16) << kind->key.toStdString();
}

TEST(WorkPlanTypeTest, EquipFieldsComeFromTheFirstEquipSection)
{
    const WorkPlanType* cranePile = WorkPlanType::byKey(QStringLiteral("crane_pile_driver"));
    const WorkPlanType* mobile = WorkPlanType::byKey(QStringLiteral("mobile_crane"));
    // This kind has a second equipment section, "equip2", with 8 fields. Equality with the mobile
    // crane, which has 16, shows that those 8 are not added to make 24.
    EXPECT_EQ(cranePile->equipFields(), mobile->equipFields());
    EXPECT_EQ(cranePile->sections.at(2).key, QStringLiteral("equip2"));
    EXPECT_EQ(cranePile->sections.at(2).fields.size(), 8);

    const QStringList rig = WorkPlanType::byKey(QStringLiteral("drilling_rig"))->equipFields();
    EXPECT_EQ(rig.first(), QStringLiteral("장비명(모델명)"));
    // Takes the last two fields counted from the end, so fields added in the middle do not disturb
    // the check.
    EXPECT_EQ(rig.mid(rig.size() - 2), (QStringList{QStringLiteral("작업능력"), QStringLiteral("기타")}));
    EXPECT_EQ(WorkPlanType::byKey(QStringLiteral("excavator"))->equipFields().mid(0, 4),
              (QStringList{QStringLiteral("장비명(모델명)"), QStringLiteral("제조사"), QStringLiteral("등록번호"),
                           QStringLiteral("제작연도")}));
}

TEST(WorkPlanTypeTest, ByKeyAndTypeText)
{
    EXPECT_EQ(WorkPlanType::byKey(QString()), nullptr);
    // This is a category, as the next line shows, and a category does not work as a key.
    EXPECT_EQ(WorkPlanType::byKey(QStringLiteral("양중기")), nullptr);
    EXPECT_EQ(WorkPlanType::byKey(QStringLiteral("drilling_rig"))->category, QStringLiteral("양중기"));
    EXPECT_EQ(WorkPlanType::byKey(QStringLiteral("drilling_machine"))->category, QStringLiteral("차량계 건설기계"));
    EXPECT_EQ(WorkPlanType::byKey(QStringLiteral("excavator"))->typeText(), QStringLiteral("차량계 건설기계 · 굴착기"));
    // The " · " that joins the parts also occurs inside them: this text falls into three pieces
    // and the excavator's into two. It is for display and cannot be split back reliably.
    EXPECT_EQ(WorkPlanType::byKey(QStringLiteral("pile_driver"))->typeText(),
              QStringLiteral("기초공사용 기계 · 항타기 · 항발기"));
    EXPECT_EQ(WorkPlanType::byKey(QStringLiteral("crane_pile_driver"))->typeText(),
              QStringLiteral("양중 · 항타 병행작업 · 크레인 + 항타기"));
}

TEST(WorkPlanTypeTest, RecipesCarryTheirDefaultsAndNumbering)
{
    const WorkPlanType* rig = WorkPlanType::byKey(QStringLiteral("drilling_rig"));
    // The kind has six sections, so positions 4 and 5 are the last two. One has circled numbering
    // and the other does not, which shows that numbering is set for each section and not for the
    // whole kind.
    const WpSection& rule = rig->sections.at(4);
    EXPECT_EQ(rule.key, QStringLiteral("rule"));
    EXPECT_TRUE(rule.circledNumbering);
    EXPECT_EQ(rule.defaults.size(), 6);
    EXPECT_FALSE(rig->sections.at(5).circledNumbering);
    EXPECT_EQ(rig->sections.at(5).defaults.size(), 3);

    const WorkPlanType* scaffold = WorkPlanType::byKey(QStringLiteral("scaffold"));
    const WpSection& steps = scaffold->sections.at(4);
    // In this block both lists carry work steps: the check reads the first step from defaults and
    // the last from fields.
    EXPECT_EQ(steps.block, WpBlock::installDismantle);
    EXPECT_EQ(steps.defaults.first(), QStringLiteral("자재 검수 · 기초 정리, 조립도 숙지 · 작업구획 통제"));
    EXPECT_EQ(steps.fields.last(), QStringLiteral("잔재 반출 · 정리 · 최종 점검"));

    const WorkPlanType* excavator = WorkPlanType::byKey(QStringLiteral("excavator"));
    EXPECT_EQ(excavator->sections.at(4).defaults.size(), 9);
    EXPECT_EQ(excavator->sections.at(5).defaults.size(), 4);
    // The blanks between the syllables are part of the titles, so a search for the closed-up word
    // would not match.
    EXPECT_EQ(personTitles(excavator->sections.at(0).personKind),
              (QStringList{QStringLiteral("운 전 원"), QStringLiteral("유 도 자"), QStringLiteral("작업지휘자")}));
}
