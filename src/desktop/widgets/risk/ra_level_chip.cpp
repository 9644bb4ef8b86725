#include "desktop/widgets/risk/ra_level_chip.h"

#include "models/risk/risk_assessment.h"
#include "theme/app_colors.h"

namespace veltaro {

QColor raLevelColor(const QString& level)
{
    if (level == RaGrade::high)
        return AppColors::gradeHigh;
    if (level == RaGrade::medium)
        return AppColors::gradeMedium;
    if (level == RaGrade::low)
        return AppColors::gradeLow;
    return AppColors::secondaryText;
}

RaLevelChip::RaLevelChip(const QString& level, QWidget* parent) : QLabel(level, parent)
{
    setObjectName(QStringLiteral("raLevelChip"));
    const QColor color = raLevelColor(level);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel#raLevelChip { color: %1; background: rgba(%2, %3, %4, 31); border-radius: 4px; padding: 2px 6px;"
                                 " font-size: 11px; font-weight: 600; }")
                      .arg(color.name())
                      .arg(color.red())
                      .arg(color.green())
                      .arg(color.blue()));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace veltaro
