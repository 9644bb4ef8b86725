/*
 * Shows a heat level's name on a label and sets the matching "level" property for the style sheet;
 * no level gives empty text and an empty key.
 */
#include "desktop/screens/heat/heat_level_style.h"

#include "models/heat/heat_index.h"

#include <QLabel>
#include <QStyle>

namespace veltaro {

void setHeatLevel(QLabel* label, const std::optional<QString>& level)
{
    const QString name = level.value_or(QString());
    const char* key = name == HeatLevel::caution   ? "caution"
                      : name == HeatLevel::warning ? "warning"
                      : name == HeatLevel::danger  ? "danger"
                                                   : "";
    label->setText(name);
    label->setProperty("level", QString::fromLatin1(key));
    // Qt does not re-evaluate property selectors when a property changes, so without this the
    // label would keep its former colour.
    label->style()->unpolish(label);
    label->style()->polish(label);
}

} // namespace veltaro
