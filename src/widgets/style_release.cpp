#include "widgets/style_release.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmapCache>
#include <QStyle>

namespace veltaro {

namespace {
bool styledByContainer(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent); area && area->viewport() == widget)
        return true;
    return qobject_cast<const QLineEdit*>(widget)
           && (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent));
}
} // namespace

void releaseStylePixmaps() { QPixmapCache::clear(); }

void releaseStyleEntries(QWidget* part)
{
    for (QWidget* widget : part->findChildren<QWidget*>()) {
        if (!styledByContainer(widget) || widget->testAttribute(Qt::WA_StyleSheet)
            || !widget->style()->inherits("QStyleSheetStyle"))
            continue;
        // A sheet of its own makes the style take the widget as one it styles, and so forget
        // it when it is destroyed.
        widget->setStyleSheet(QStringLiteral("/**/"));
    }
    releaseStylePixmaps();
}

} // namespace veltaro
