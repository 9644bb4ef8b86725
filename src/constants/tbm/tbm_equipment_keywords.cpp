/*
 * Holds the fixed table of machine names and derives a longest-first copy from it for matching.
 */
#include "constants/tbm/tbm_equipment_keywords.h"

#include <algorithm>

namespace veltaro {

const QStringList& TbmEquipmentKeywords::all()
{
    static const QStringList keywords{
        QStringLiteral("굴착기"),     QStringLiteral("크레인"), QStringLiteral("이동식크레인"),
        QStringLiteral("타워크레인"), QStringLiteral("덤프"),   QStringLiteral("카고트럭"),
        QStringLiteral("카고"),       QStringLiteral("지게차"), QStringLiteral("항타기"),
        QStringLiteral("천공기"),     QStringLiteral("롤러"),   QStringLiteral("살수차"),
        QStringLiteral("고소작업대"), QStringLiteral("스카이"),
    };
    return keywords;
}

QStringList TbmEquipmentKeywords::bySpecificity()
{
    QStringList sorted = all();
    // Sorts the copy, as the table itself is shared and const. The stable sort keeps 굴착기 ahead of
    // 크레인, both three characters long.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return sorted;
}

} // namespace veltaro
