/*
 * Turns a risk grade into a colour or a style role by exact text match, with a neutral result for
 * any other text, and shows the grade as a label.
 */
#include "desktop/widgets/risk/ra_level_chip.h"

#include "models/risk/ra_grade.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"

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

const char* raLevelRole(const QString& level)
{
    if (level == RaGrade::high)
        return "raLevelHigh";
    if (level == RaGrade::medium)
        return "raLevelMedium";
    if (level == RaGrade::low)
        return "raLevelLow";
    return "raLevelNone";
}

RaLevelChip::RaLevelChip(const QString& level, QWidget* parent) : QLabel(level, parent)
{
    setObjectName(QStringLiteral("raLevelChip"));
    setAlignment(Qt::AlignCenter);
    // The role is chosen once, from the constructor's text; a later setText() alone would keep the
    // old grade's look.
    setRole(this, raLevelRole(level));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace veltaro

#include "moc_ra_level_chip.cpp"
