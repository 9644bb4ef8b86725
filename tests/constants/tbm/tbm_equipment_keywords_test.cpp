/*
 * Checks that equipment keywords come longest first and that none is lost in the sorting.
 */
#include "constants/tbm/tbm_equipment_keywords.h"

#include <gtest/gtest.h>

using namespace veltaro;

TEST(TbmEquipmentKeywordsTest, MostSpecificFirstWithTableOrderForEqualLengths)
{
    // "이동식크레인" has six characters and "크레인", which it contains, three; with the short word first,
    // a first-match search would stop there.
    const QStringList expected{
        QStringLiteral("이동식크레인"), QStringLiteral("타워크레인"), QStringLiteral("고소작업대"),
        QStringLiteral("카고트럭"),     QStringLiteral("굴착기"),     QStringLiteral("크레인"),
        QStringLiteral("지게차"),       QStringLiteral("항타기"),     QStringLiteral("천공기"),
        QStringLiteral("살수차"),       QStringLiteral("스카이"),     QStringLiteral("덤프"),
        QStringLiteral("카고"),         QStringLiteral("롤러"),
    };
    EXPECT_EQ(TbmEquipmentKeywords::bySpecificity(), expected);
    EXPECT_EQ(TbmEquipmentKeywords::all().size(), 14);
}
