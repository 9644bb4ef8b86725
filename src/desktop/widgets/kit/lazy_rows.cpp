/*
 * Stacks a column of rows by hand and makes each row's widget late. Every place has an entry in
 * rows_ that is null until rowAt() makes its widget, and place() sums the heights, positions the
 * made rows and reports the total through height_ and the size hints. The parent layout answers a
 * new total with a resize, and resizeEvent() then places again and lets makeShown() fill what came
 * near the view. A row's own layout requests reach the same two steps through the event filter and
 * placeSoon(), merged into one pass.
 */
#include "desktop/widgets/kit/lazy_rows.h"

#include <QEvent>
#include <QTimer>

namespace veltaro {

LazyRows::LazyRows(Make make, int placeHeight, QWidget* parent)
    : QWidget(parent), make_(std::move(make)), placeHeight_(placeHeight)
{
    // Fixed height makes a layout hand out exactly sizeHint(), so height() settles on height_, the
    // equality makeShown() waits for.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LazyRows::append()
{
    rows_.append(nullptr);
    place();
}

void LazyRows::removeAt(int index)
{
    if (index < 0 || index >= rows_.size())
        return;
    // takeAt() drops the place even when no row was made; only a made row needs taking down.
    if (QWidget* row = rows_.takeAt(index)) {
        row->removeEventFilter(this);
        row->hide();
        row->deleteLater();
    }
    // The rows below move up and may come into view. When the total changed, makeShown() returns
    // at once here and the resize that follows makes them.
    place();
    makeShown();
}

void LazyRows::clear()
{
    for (const QPointer<QWidget>& row : std::as_const(rows_))
        if (row)
            row->deleteLater();
    rows_.clear();
    place();
}

QWidget* LazyRows::madeAt(int index) const
{
    return index >= 0 && index < rows_.size() ? rows_.at(index).data() : nullptr;
}

QWidget* LazyRows::rowAt(int index)
{
    if (index < 0 || index >= rows_.size())
        return nullptr;
    // The entry is a QPointer, so a row destroyed elsewhere reads as null and is made again.
    if (QWidget* row = rows_.at(index))
        return row;
    QWidget* row = make_(index);
    if (!row)
        return nullptr;
    // Takes ownership. setParent() also hides a widget, hence the show() below.
    row->setParent(this);
    // Stored before the steps below, since chainFocus() and place() both find the row through
    // rows_.
    rows_[index] = row;
    row->installEventFilter(this);
    chainFocus(index);
    row->show();
    place();
    return row;
}

void LazyRows::makeShown()
{
    // Not before the layout has given the column its height: what shows before that says
    // nothing about what the page will show.
    if (!isVisible() || rows_.isEmpty() || height() != height_)
        return;
    // The part not clipped by the widgets around the column, in the column's own coordinates.
    const QRect shown = visibleRegion().boundingRect();
    if (shown.isEmpty())
        return;
    // At least 600 pixels are prepared on both sides. With 0 to 399 shown, rows whose top is at
    // most 399 + 600 = 999 are made: at 50 pixels each, the first 20.
    const int reach = qMax(shown.height(), 600);
    int top = 0;
    for (int i = 0; i < rows_.size() && top <= shown.bottom() + reach; ++i) {
        if (top + heightAt(i) >= shown.top() - reach)
            rowAt(i);
        // Measured after rowAt(), so a row just made counts with its real height.
        top += heightAt(i);
    }
}

void LazyRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
    makeShown();
}

void LazyRows::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    makeShown();
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event)
{
    // A row whose texts grew or shrank asks its layout again: the rows under it move.
    if (event->type() == QEvent::LayoutRequest)
        placeSoon();
    return QWidget::eventFilter(watched, event);
}

int LazyRows::heightAt(int index) const
{
    const QWidget* row = rows_.at(index);
    return row ? qMax(row->sizeHint().height(), row->minimumHeight()) : placeHeight_;
}

void LazyRows::place()
{
    int top = 0;
    for (int i = 0; i < rows_.size(); ++i) {
        const int h = heightAt(i);
        if (QWidget* row = rows_.at(i))
            row->setGeometry(0, top, width(), h);
        top += h;
    }
    // Asking only on a changed total ends the cycle of resize, place() and new layout.
    if (top != height_) {
        height_ = top;
        updateGeometry();
    }
}

void LazyRows::placeSoon()
{
    if (placing_)
        return;
    placing_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before placing, so a request raised by this very pass queues another one.
        placing_ = false;
        place();
        makeShown();
    });
}

// Tab goes through the rows in their order, whenever each was made.
void LazyRows::chainFocus(int index)
{
    // A choice's list pops up in a window of its own: not a stop on the row's way.
    const auto focusables = [](QWidget* row) {
        QList<QWidget*> widgets;
        for (QWidget* w : row->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->window() == row->window())
                widgets << w;
        return widgets;
    };
    const auto link = [](QWidget* after, const QList<QWidget*>& widgets) {
        for (QWidget* w : widgets) {
            QWidget::setTabOrder(after, w);
            after = w;
        }
    };
    const QList<QWidget*> own = focusables(rows_.at(index));
    if (own.isEmpty())
        return;
    // Joins the new row to the nearest made row on either side. With rows 0 and 5 made, making row
    // 3 links the end of 0 to 3, and the end of 3 to 5.
    for (int i = index - 1; i >= 0; --i)
        if (QWidget* before = rows_.at(i)) {
            if (const QList<QWidget*> theirs = focusables(before); !theirs.isEmpty())
                link(theirs.last(), own);
            break;
        }
    for (qsizetype i = index + 1; i < rows_.size(); ++i)
        if (QWidget* after = rows_.at(i)) {
            link(own.last(), focusables(after));
            break;
        }
}

} // namespace veltaro
