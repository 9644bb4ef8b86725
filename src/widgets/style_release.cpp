#include "widgets/style_release.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPixmapCache>
#include <QStyle>

namespace veltaro {

namespace {
// The widgets the style sheet's style leaves to their container: a scroll area's viewport, a
// combo or spin box's line edit, a combo's popup frame.
bool styledByContainer(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent); area && area->viewport() == widget)
        return true;
    if (qobject_cast<const QComboBox*>(parent) && qobject_cast<const QFrame*>(widget))
        return true;
    return qobject_cast<const QLineEdit*>(widget)
           && (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent));
}

bool holdsWidgets(const QWidget* widget)
{
    return widget->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void release(QWidget* part, bool keepHoldingViewports)
{
    // Innermost first: a sheet set on a widget styles what it holds again, which would make
    // new entries for the widgets below it not yet given one.
    const QList<QWidget*> widgets = part->findChildren<QWidget*>();
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
        QWidget* widget = *it;
        if (!styledByContainer(widget) || widget->testAttribute(Qt::WA_StyleSheet)
            || !widget->style()->inherits("QStyleSheetStyle"))
            continue;
        if (keepHoldingViewports && qobject_cast<const QAbstractScrollArea*>(widget->parentWidget())
            && holdsWidgets(widget))
            continue;
        // A sheet of its own makes the style take the widget as one it styles, and so forget
        // it when it is destroyed.
        widget->setStyleSheet(QStringLiteral("/**/"));
    }
    QPixmapCache::clear();
}
} // namespace

void releaseStyleEntries(QWidget* part) { release(part, false); }

void releasePageStyleEntries(QWidget* page) { release(page, true); }

void discardPart(QWidget* part)
{
    part->hide();
    releaseStyleEntries(part);
    part->deleteLater();
}

} // namespace veltaro
