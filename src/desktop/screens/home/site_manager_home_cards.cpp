/*
 * Supplies the building blocks of the dashboard cards: a framed card with a title row, a scrolling
 * list box, and helpers that empty, fill and lay out its rows. A list is handled through the row
 * layout that addListBox returns. A refresh calls clearRows, adds rows or showEmpty, and then
 * placeRows so that new rows appear at once.
 */
#include "desktop/screens/home/site_manager_home_cards.h"

#include "theme/theme_roles.h"
#include "widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro::HomeCards {

QLabel* greyText(const QString& text)
{
    auto* label = styledLabel(text, "homeHint");
    label->setAlignment(Qt::AlignCenter);
    return label;
}

Card makeCard(const QString& emoji, const QString& title, const QString& tag, QWidget* control)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("homeCard"));
    // A border in place of a shadow: graphics effects do not render inside the scaled canvas.

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(styledLabel(emoji, "homeEmoji"));
    titleRow->addWidget(styledLabel(title, "homeCardHeading"));
    // Either the tag or a stretch takes the spare width, so the control stays at the right edge in
    // both cases.
    if (!tag.isEmpty()) {
        auto* tagLabel = new ElidedLabel(tag);
        tagLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setRole(tagLabel, "homeHint");
        titleRow->addWidget(tagLabel, 1);
    } else {
        titleRow->addStretch(1);
    }
    if (control)
        titleRow->addWidget(control);

    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    column->addLayout(titleRow);
    auto* body = new QVBoxLayout;
    body->setSpacing(6);
    column->addLayout(body, 1);
    return {frame, body};
}

QVBoxLayout* addListBox(QVBoxLayout* into)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("homeListBox"));
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("homeListRows"));
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the width of the box, so rows elide or wrap instead of scrolling
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    boxLayout->addWidget(scroll);
    into->addWidget(box, 1);
    return rows;
}

void clearRows(QVBoxLayout* rows)
{
    // takeAt only detaches an item, so the item and its widget are freed separately; stretches
    // have no widget. deleteLater lets a row be cleared while one of its own handlers is still
    // running.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

void placeRows(QVBoxLayout* rows)
{
    QWidget* list = rows->parentWidget();
    // A hidden list needs no help: its rows are shown along with it.
    if (!list || !list->isVisible())
        return;
    for (int i = 0; i < rows->count(); ++i) {
        QWidget* row = rows->itemAt(i)->widget();
        // Rows that were shown or hidden on purpose keep that state.
        if (row && !row->isVisible() && !row->testAttribute(Qt::WA_WState_ExplicitShowHide))
            row->show();
    }
    rows->activate();
}

void showEmpty(QVBoxLayout* rows, const QString& text)
{
    rows->addStretch();
    rows->addWidget(greyText(text));
    rows->addStretch();
}

} // namespace veltaro::HomeCards
