#include "widgets/reading_order.h"

#include <QApplication>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace veltaro {

namespace {

// The widget that takes the focus when `widget` is given it.
QWidget* focusTaker(QWidget* widget)
{
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

bool takesTab(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
}

// Children in the order they are read: grouped into lines (a child that starts above the
// bottom of the line so far joins it), the lines top to bottom, a line left to right.
QList<QWidget*> inReadingOrder(QList<QWidget*> children)
{
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    QList<QWidget*> ordered;
    QList<QWidget*> line;
    int lineBottom = 0;
    const auto closeLine = [&] {
        std::stable_sort(line.begin(), line.end(), [](const QWidget* a, const QWidget* b) {
            return a->geometry().left() < b->geometry().left();
        });
        ordered += line;
        line.clear();
    };
    for (QWidget* child : children) {
        if (!line.isEmpty() && child->geometry().top() >= lineBottom)
            closeLine();
        lineBottom = line.isEmpty() ? child->geometry().bottom() : qMax(lineBottom, child->geometry().bottom());
        line.append(child);
    }
    closeLine();
    return ordered;
}

void collectStops(QWidget* parent, QList<QWidget*>& stops)
{
    QList<QWidget*> children;
    for (QObject* object : parent->children())
        if (auto* child = qobject_cast<QWidget*>(object); child && !child->isWindow() && child->isVisible())
            children.append(child);
    for (QWidget* child : inReadingOrder(children)) {
        QWidget* taker = focusTaker(child);
        if (takesTab(child) && takesTab(taker) && taker->window() == parent->window() && !stops.contains(taker))
            stops.append(taker);
        collectStops(child, stops);
    }
}

void scrollIntoView(QWidget* widget)
{
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isAncestorOf(widget))
            area->ensureWidgetVisible(widget);
}

} // namespace

QList<QWidget*> readingOrderStops(QWidget* scope)
{
    QList<QWidget*> stops;
    if (scope && scope->isVisible())
        collectStops(scope, stops);
    return stops;
}

bool focusInReadingOrder(QWidget* scope, bool next)
{
    QWidget* current = QApplication::focusWidget();
    if (!scope || !current || !scope->isAncestorOf(current))
        return false;
    const QList<QWidget*> stops = readingOrderStops(scope);
    qsizetype at = stops.indexOf(current);
    for (qsizetype i = 0; at < 0 && i < stops.size(); ++i)
        if (stops.at(i)->isAncestorOf(current))
            at = i;
    if (at < 0)
        return false;
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const qsizetype to = at + (next ? 1 : -1);
    if (to >= 0 && to < stops.size()) {
        stops.at(to)->setFocus(reason);
        scrollIntoView(stops.at(to));
        return true;
    }
    // Past its last or first control: the window's next control outside the scope, in the
    // window's own order; the scope's other end when there is none.
    QWidget* w = current;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        QWidget* taker = focusTaker(w);
        if (w != scope && !scope->isAncestorOf(w) && takesTab(w) && takesTab(taker)
            && taker->window() == scope->window() && !scope->isAncestorOf(taker)) {
            taker->setFocus(reason);
            return true;
        }
    } while (w && w != current);
    QWidget* wrapped = next ? stops.first() : stops.last();
    wrapped->setFocus(reason);
    scrollIntoView(wrapped);
    return true;
}

} // namespace veltaro
