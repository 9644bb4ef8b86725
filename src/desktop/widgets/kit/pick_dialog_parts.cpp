/*
 * Makes the parts of a picking dialog: rows with a check box, its two buttons and the scrolling
 * list. The buttons come back unconnected, so the dialog wires them itself.
 */
#include "desktop/widgets/kit/pick_dialog_parts.h"

#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro::pickdialog {

// The row is returned without a parent; the box and labels become its children through the
// layouts.
QWidget* checkRow(QCheckBox* box, const QString& title, const QString& subtitle)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("tbmCheckRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    // Top alignment keeps the box beside the first line when a long title wraps.
    layout->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* heading = styledLabel(title, "tbmCheckTitle");
    heading->setWordWrap(true);
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QLabel* sub = styledLabel(subtitle, "tbmCheckSubtitle");
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    return row;
}

QPushButton* confirmButton(const QString& label)
{
    auto* button = new QPushButton(label);
    button->setObjectName(QStringLiteral("actionButton"));
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "tbmDialogConfirm");
    return button;
}

QPushButton* cancelButton(const QString& label)
{
    auto* button = new QPushButton(label);
    button->setObjectName(QStringLiteral("cancelButton"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QScrollArea* scrollOf(QVBoxLayout*& rows)
{
    auto* host = new QWidget;
    rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    return plainScrollArea(host);
}

void clearRows(QVBoxLayout* rows)
{
    // takeAt(0) shifts the rest down and returns null once the layout is empty, which ends the
    // loop.
    while (QLayoutItem* item = rows->takeAt(0)) {
        // Deferred deletion lets a row's own signal handler empty the list. The layout item does
        // not own its widget, so it is deleted separately.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

// For example "A", "" and "B" give "A · B"; nothing but empty parts gives an empty string, for
// which checkRow() adds no subtitle.
QString joinFilled(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(QStringLiteral(" · "));
}

} // namespace veltaro::pickdialog
