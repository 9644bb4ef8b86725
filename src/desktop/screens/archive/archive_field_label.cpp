/*
 * Builds a caption label in the archive's field style, with 6 pixels of space below it.
 */
#include "desktop/screens/archive/archive_field_label.h"

#include "theme/theme_roles.h"

#include <QLabel>

namespace veltaro {

QLabel* archiveFieldLabel(const QString& text)
{
    QLabel* label = styledLabel(text, "archiveFieldLabel");
    label->setContentsMargins(0, 0, 0, 6);
    return label;
}

} // namespace veltaro
