#pragma once

#include <QFrame>
#include <QMouseEvent>
#include <QString>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace veltaro::HomeCards {

// The pieces of the site manager's dashboard cards, shared by its work and memo parts.

// A row that reacts to clicks and double clicks anywhere on it.
class ClickRow : public QFrame {
public:
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;

    ClickRow() { setObjectName(QStringLiteral("homeRow")); }

protected:
    // Taken, or the scaled canvas (a graphics view) never sends the release here.
    void mousePressEvent(QMouseEvent* event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (onDoubleClick)
            onDoubleClick();
    }
};

QLabel* greyText(const QString& text);

struct Card {
    QFrame* frame;
    QVBoxLayout* body;
};

// The frame every dashboard card shares: emoji, bold title, grey tag, optional control.
Card makeCard(const QString& emoji, const QString& title, const QString& tag = {}, QWidget* control = nullptr);

// A bordered, scrolling list box; returns the layout rows go into.
QVBoxLayout* addListBox(QVBoxLayout* into);

void clearRows(QVBoxLayout* rows);

// Rows added to a shown list are otherwise shown and placed only on a later pass of the event
// loop, sitting unplaced at a default size until then; placing them now keeps the page whole
// by the time it says it is loaded.
void placeRows(QVBoxLayout* rows);

void showEmpty(QVBoxLayout* rows, const QString& text);

} // namespace veltaro::HomeCards
