/*
 * Pins the catalogue of work permit kinds: its size, numbering and labels, and how a set of chosen
 * keys is turned back into catalogue entries. Numbers follow the position in the catalogue, so
 * reordering it changes them.
 */
#include "constants/workplan/work_permit_type.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace veltaro;

TEST(WorkPermitTypeTest, SixteenKindsNumberedInCatalogueOrder)
{
    const QList<WorkPermitType>& all = WorkPermitType::all();
    ASSERT_EQ(all.size(), 16);
    QSet<QString> keys;
    for (const WorkPermitType& kind : all)
        keys.insert(kind.key);
    // The set drops repeats, so 16 here means that no key occurs twice.
    EXPECT_EQ(keys.size(), 16);
    EXPECT_EQ(all.last().label, QStringLiteral("기타 (") + QString(8, QLatin1Char(' ')) + QStringLiteral(")"));

    // Numbers start at 1, which leaves 0 free to mean an unknown key. Keys are case-sensitive.
    const struct {
        const char* key;
        int number;
        const char* label;
    } cases[] = {{"hot_work", 1, "화기작업"},
                 {"excavation", 4, "굴착·토공작업 (굴착면 2m 이상)"},
                 {"etc", 16, "기타 (        )"},
                 {"spaceship", 0, ""},
                 {"", 0, ""},
                 {"HOT_WORK", 0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(WorkPermitType::numberOf(c.key), c.number) << c.key;
        EXPECT_EQ(WorkPermitType::labelOf(c.key), QString::fromUtf8(c.label)) << c.key;
    }
}

TEST(WorkPermitTypeTest, ChosenKindsFollowTheCatalogueOnceEach)
{
    QStringList keys;
    // Four keys go in and two come out: "nope" is dropped, the repeated "confined" counts once,
    // and "hot_work" moves to the front.
    for (const WorkPermitType& kind : WorkPermitType::chosenInOrder({"confined", "nope", "hot_work", "confined"}))
        keys << kind.key;
    EXPECT_EQ(keys, (QStringList{"hot_work", "confined"}));
    EXPECT_TRUE(WorkPermitType::chosenInOrder({}).isEmpty());
    EXPECT_EQ(WorkPermitType::checkLabels().size(), 9);
    EXPECT_EQ(WorkPermitType::checkLabels().last(), "소화기 등 소방·화재예방 설비 비치 여부 ※ 화기작업 시");
}
