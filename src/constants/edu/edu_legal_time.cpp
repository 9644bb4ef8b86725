/*
 * Looks up the required minutes of an education kind in a fixed table.
 */
#include "constants/edu/edu_legal_time.h"

#include <QList>

namespace veltaro {

const EduLegalTime* EduLegalTime::of(const QString& kindCode)
{
    // Minutes are hours times 60, so 12 hours give 720; label and number must be changed together.
    static const QList<EduLegalTime> table{
        {QStringLiteral("hire"), 480, QStringLiteral("8시간")},
        {QStringLiteral("change"), 120, QStringLiteral("2시간")},
        {QStringLiteral("special"), 960, QStringLiteral("16시간")},
        {QStringLiteral("regular_worker"), 720, QStringLiteral("12시간/반기")},
        {QStringLiteral("regular_manager"), 960, QStringLiteral("16시간/연")},
        {QStringLiteral("supervisor"), 960, QStringLiteral("16시간/연")},
        {QStringLiteral("stw"), 120, QStringLiteral("2시간")},
    };
    // Older codes find nothing here, so resolve them with EduKind::byCode first.
    for (const EduLegalTime& entry : table)
        if (entry.code == kindCode)
            return &entry;
    return nullptr;
}

} // namespace veltaro
